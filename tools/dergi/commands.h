// The dergi tool's commands, callable from tests without starting a process.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace dergi {

// Runs one command line (without the program name). Returns the exit status: 0 on success,
// 1 when the command failed (one line on `err`), 2 for a usage error.
int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace dergi
