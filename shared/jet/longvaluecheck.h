// The verification of a table's long values, shared by the structural check and by a change
// that frees or reuses long-value rows.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "jet/tabledef.h"

namespace jet {

class PageFile;

// Every long value of the table's rows stored outside its row: its LVAL rows exist, lie on
// LVAL pages among `mapped` (the pages of the table's long-value maps), hold the value's
// length, are not deleted, and belong to that value alone (so no chain loops). One line per
// problem, at most `limit` of them and a line counting the rest; none for sound values.
std::vector<std::string> longValueProblems(PageFile& file, const TableDef& def,
                                           const std::set<std::uint32_t>& mapped,
                                           std::size_t limit);

}  // namespace jet
