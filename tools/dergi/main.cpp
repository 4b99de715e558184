// dergi: the command-line tool over the catalogue's Jet engine.
//   dergi tables [--all] FILE     the tables of FILE, one a line (--all: system and linked too)
//   dergi dump FILE [TABLE]       the whole database, or one table, as JSON
//   dergi export FILE TABLE       one table as CSV with a header row
// Errors go to standard error as one line naming the file and the reason; exit status 1.
#include <iostream>
#include <string>
#include <vector>

#include "dergi/commands.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return dergi::runCommand(args, std::cout, std::cerr);
}
