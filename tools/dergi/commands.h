// The dergi tool's commands, callable from tests without starting a process.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace dergi {

// Runs one command line (without the program name). Returns the exit status: 0 on success
// (also for --help, COMMAND --help and --version, which print on `out`), 1 when the command
// failed (the reason on `err`), 2 for wrong use (the reason and the usage on `err`).
// `progress`: long work shows a progress line on `err` (for a terminal only).
int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               bool progress = false);

}  // namespace dergi
