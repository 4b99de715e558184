// A structural check of a whole database file: every page accounted for once, usage maps,
// free-space fields and indexes consistent, every row readable. What Jet itself leaves in
// sound files (row counts out of step, pages marked in use that nothing refers to, an
// index whose key encoding this engine does not know exactly) is a note, not a problem:
// a problem is damage.
#pragma once

#include <string>
#include <vector>

namespace jet {

class Database;

struct CheckReport {
    std::vector<std::string> problems;  // one line each; empty when the file is sound
    std::vector<std::string> notes;     // what could not be checked, and Jet's harmless habits
    bool ok() const { return problems.empty(); }
};

CheckReport checkDatabase(Database& db);

}  // namespace jet
