// Importing records into an issue database from CSV.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace dergi {

// Reads `csv` (UTF-8, RFC 4180, a header row, then rows of progad,aciklama) and appends
// every row to tbldata of `database` as one atomic change. The whole import is refused,
// with jet::Error(InvalidArgument) naming the line of the first bad row, when a row does
// not have two fields, a field is empty or longer than 255 characters, or a quote is not
// closed; nothing is written then. Returns the number of records imported.
std::size_t importCsv(const std::filesystem::path& database, const std::filesystem::path& csv);

}  // namespace dergi
