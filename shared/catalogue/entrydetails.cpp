#include "catalogue/entrydetails.h"

namespace catalogue {

std::optional<Record> lookUpRecord(const std::filesystem::path& file,
                                   const std::u16string& progad) {
    IssueDatabase db(file);
    // The stored name itself is the key: leading blanks of a stored name are kept, so such a
    // record is found, and trailing ones the engine's comparison disregards.
    return db.findByName(progad);
}

}  // namespace catalogue
