// The dergi tool's command line: which commands there are, what each takes, their help texts,
// and the reading of one command line into a command, its words and its options.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace dergi {

struct CommandInfo {
    std::string_view name;
    std::string_view synopsis;  // the arguments, as the usage line shows them
    std::string_view summary;   // one line on what the command does
    std::string_view details;   // the command's help below its usage line (may be empty)
    std::vector<std::string_view> options;
    std::size_t minWords;  // positional arguments after the command's name
    std::size_t maxWords;
};

// Every command, in the order the usage shows them.
const std::vector<CommandInfo>& commands();
const CommandInfo* findCommand(std::string_view name);

// The whole tool's help (--help) and the one-line list of usages (for wrong use).
std::string toolHelp();
std::string toolUsage();
// One command's help (COMMAND --help) and usage line (for its wrong use).
std::string commandHelp(const CommandInfo& command);
std::string commandUsage(const CommandInfo& command);

std::string_view toolVersion();
// What --version prints: the version, the copyright and licence line and the home page.
std::string versionText();

// One command line after the program's name. `--` ends the options; every later argument is
// a word, even one that starts with "-".
struct CommandLine {
    const CommandInfo* command = nullptr;  // null for an unknown command
    std::vector<std::string> words;        // the command's name, then its positional arguments
    std::set<std::string, std::less<>> options;
    bool help = false;      // COMMAND --help
    bool toolHelp = false;  // --help alone
    bool version = false;   // --version alone
    std::string error;      // why the line is wrong use, empty when it is not
};
CommandLine parseCommandLine(const std::vector<std::string>& args);

}  // namespace dergi
