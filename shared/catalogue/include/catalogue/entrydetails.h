// The details of a list entry: the record an entry stands for, looked up in the issue
// database it came from by the record name it remembers.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "catalogue/records.h"

namespace catalogue {

// The first record (in engine order) of the issue database at `file` whose name equals
// `progad` as the engine compares names: letter case and trailing blanks disregarded.
// Nothing when no record has that name any more (deleted since the list was filled), or when
// `progad` names no record at all. Throws catalogue::Error when the database cannot be read
// (missing, damaged, no tbldata or progad).
std::optional<Record> lookUpRecord(const std::filesystem::path& file, const std::u16string& progad);

}  // namespace catalogue
