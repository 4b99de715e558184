// Inside the engine: reading a table definition (TDEF) from its page chain (jet/tabledef.h
// holds what is read).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "jet/format.h"
#include "jet/tabledef.h"

namespace jet {

class PageFile;

// Bytes a fixed column of this type takes in the row's fixed area (0 for Boolean, whose
// value is its null-mask bit); for fixed-length text and the unknown blob types, `length`,
// the descriptor's length.
std::size_t fixedColumnSize(format::ColumnType type, std::uint16_t length);

// Reads the TDEF whose first page is `page`, following its continuation pages. Throws
// Corrupt, naming the file and page, when the chain or the definition breaks the format.
TableDef readTableDef(PageFile& file, std::uint32_t page);

// What makes a definition that parses unusable for rows: a count of variable columns below
// the number of its variable columns or above its count of columns, a column number used twice or
// not below the definition's column count, a variable column's slot used twice or past that count,
// an index on a column the table lacks, a named index of no stored index. One line each, none for a
// sound definition.
std::vector<std::string> definitionProblems(const TableDef& def);

// The bytes of a TDEF stream, first page whole, continuation pages without their header.
std::vector<std::uint8_t> readTableDefStream(PageFile& file, std::uint32_t page,
                                             std::vector<std::uint32_t>* chain = nullptr);

}  // namespace jet
