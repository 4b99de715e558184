// A structural check of a whole database file: every page accounted for once, usage maps,
// free-space fields, row counts and the catalog's indexes consistent, every row readable.
#pragma once

#include <string>
#include <vector>

namespace jet {

class Database;

struct CheckReport {
    std::vector<std::string> problems;  // one line each; empty when the file is sound
    std::vector<std::string> notes;     // what could not be checked, and why
    bool ok() const { return problems.empty(); }
};

CheckReport checkDatabase(Database& db);

}  // namespace jet
