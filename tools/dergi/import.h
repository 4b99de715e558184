// Importing records into an issue database from CSV.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/records.h"

namespace dergi {

// Why a text cannot be stored as a field as it stands, or nothing when it can: empty,
// invalid or overlong UTF-8, a lone surrogate, a NUL byte, a control character other than
// tab, CR and LF (CR and LF only where `lineBreaks`), more than 255 characters. Input is
// refused, never mended into something else.
std::optional<std::string> textProblem(std::string_view utf8, bool lineBreaks);

// The record of a program name and description, refused with jet::Error(InvalidArgument)
// naming `where` when either is no storable field (progad may hold no line break).
catalogue::Record checkedRecord(const std::string& progad, const std::string& aciklama,
                                const std::string& where);

// Appends one record to tbldata of `database` as one atomic change, without reading the
// table's rows (its cost does not grow with the table), with the record model's checks
// (catalogue::appendRecords).
void addRecord(const std::filesystem::path& database, const catalogue::Record& record);

// Reads `csv` (UTF-8, RFC 4180, a header row naming progad and aciklama in either order,
// then rows of the two fields) and appends every row to tbldata of `database` as one atomic
// change (catalogue::appendRecords). The input is read as a stream with bounded memory. The
// whole import is refused, with InvalidArgument naming the line of the first bad row, when the
// header is not that, a row does not have two fields, a field is not storable (see textProblem), a
// quote is not closed or text follows a closing quote, or the file would pass Jet's 2 GB
// limit; nothing is written then. Returns the number of records imported.
// `progress`, when given, is told now and then how many bytes of the CSV file's size have
// been read.
using ImportProgress = std::function<void(std::uintmax_t bytesRead, std::uintmax_t fileSize)>;
std::size_t importCsv(const std::filesystem::path& database, const std::filesystem::path& csv,
                      const ImportProgress& progress = {});

}  // namespace dergi
