// dergi: the command-line tool over the catalogue's Jet engine (`dergi --help` lists its
// commands). Errors go to standard error as one line naming the file and the reason; exit
// status 1 for a failure (a failed write of the output too), 2 for wrong use.
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "dergi/commands.h"
#include "dergi/output.h"
#include "dergi/progress.h"
#include "dergi/utf8main.h"

int main(int argc, char** argv) {
    std::vector<std::string> args = dergi::utf8Arguments(argc, argv);
    dergi::OutputBuffer buffer(1);
    std::ostream out(&buffer);
    return dergi::runCommand(args, out, std::cerr, dergi::stderrIsTerminal());
}
