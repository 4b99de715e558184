// The tool's arguments and standard streams, the same on every platform: arguments arrive as
// UTF-8 text, and what the tool prints is UTF-8 with LF line ends, byte for byte.
#pragma once

#include <string>
#include <vector>

namespace dergi {

// The arguments after the program's name, as UTF-8. On Windows they are taken from the wide
// command line (argv holds them in the ANSI code page, which loses Turkish letters), and
// standard output and error are switched to binary, so that no LF becomes CR LF; a console
// is told to show UTF-8.
std::vector<std::string> utf8Arguments(int argc, char** argv);

}  // namespace dergi
