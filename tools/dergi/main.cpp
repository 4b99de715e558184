// dergi: the command-line tool over the catalogue's Jet engine (`dergi --help` lists its
// commands). Errors go to standard error as one line naming the file and the reason; exit
// status 1 for a failure, 2 for wrong use.
#include <iostream>
#include <string>
#include <vector>

#include "dergi/commands.h"
#include "dergi/progress.h"
#include "dergi/utf8main.h"

int main(int argc, char** argv) {
    std::vector<std::string> args = dergi::utf8Arguments(argc, argv);
    return dergi::runCommand(args, std::cout, std::cerr, dergi::stderrIsTerminal());
}
