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

// Why a text is no UTF-8 (invalid or overlong, a lone surrogate), or nothing.
std::optional<std::string> utf8Problem(std::string_view utf8);

// Why a text cannot be stored as a field as it stands, or nothing when it can: empty,
// no UTF-8 (utf8Problem), a NUL byte, a control character other than tab, CR and LF (CR and
// LF only where `lineBreaks`), more than `maxChars` characters (UTF-16 units, as a column
// counts them). Input is refused, never mended into something else.
std::optional<std::string> textProblem(std::string_view utf8, bool lineBreaks,
                                       std::size_t maxChars);

// The record of a program name and description, refused with jet::Error(InvalidArgument)
// naming `where` when either is no storable field of its column (progad may hold no line
// break).
catalogue::Record checkedRecord(const std::string& progad, const std::string& aciklama,
                                const std::string& where, const catalogue::FieldLimits& limits);

// Appends the record of `progad` and `aciklama` (checkedRecord, with the limits of the file's
// columns) to tbldata of `database` as one atomic change, without reading the table's rows
// (its cost does not grow with the table), with the record model's checks
// (catalogue::appendRecords).
void addRecord(const std::filesystem::path& database, const std::string& progad,
               const std::string& aciklama, const std::string& where);

// Changes to the record of `progad` and `aciklama` (checkedRecord, naming `where`), or deletes,
// the record the editor shows for the list entry `name`: the first in the table's order whose
// progad equals it as the editor's selection looks it up (catalogue::IssueDatabase::show),
// through the same record model as the editor's Kaydet and Kaydı Sil. NotFound when no record
// has that name; every refusal of the record model (a text longer than its column, a
// duplicate key, a file that cannot be written) passes on, with the file unchanged.
void changeRecord(const std::filesystem::path& database, const std::u16string& name,
                  const std::string& progad, const std::string& aciklama, const std::string& where);
void deleteRecord(const std::filesystem::path& database, const std::u16string& name);

// Reads `csv` (UTF-8, RFC 4180, a header row naming progad and aciklama in either order,
// then rows of the two fields) and appends every row to tbldata of `database` as one atomic
// change (catalogue::appendRecords). The input is read as a stream with bounded memory. The
// whole import is refused, with InvalidArgument naming the line of the first bad row, when the
// header is not that, a row does not have two fields, a field is not storable in its column (see
// textProblem), a quote is not closed or text follows a closing quote, or the file would pass Jet's
// 2 GB limit; nothing is written then. Returns the number of records imported. `progress`, when
// given, is told now and then how many bytes of the CSV file's size have been read.
using ImportProgress = std::function<void(std::uintmax_t bytesRead, std::uintmax_t fileSize)>;
std::size_t importCsv(const std::filesystem::path& database, const std::filesystem::path& csv,
                      const ImportProgress& progress = {});

}  // namespace dergi
