// Reading and changing an issue database's records in tests as the editor does: through the
// record model's lists (RecordList) and the record an entry shows (ShownRecord), never by a
// name alone. Header only, for tests that link the record model (GoogleTest or Qt Test).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalogue/error.h"
#include "catalogue/records.h"

namespace testsupport {

// Every record in storage order (NULL fields as empty text): the list of the whole table, and
// the record each of its entries shows.
inline std::vector<catalogue::Record> recordsOf(catalogue::IssueDatabase& db) {
    const catalogue::RecordList list = db.records();
    const std::size_t count = list.names().size();
    std::vector<catalogue::Record> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::optional<catalogue::ShownRecord> shown = db.show(list, i);
        if (!shown)
            catalogue::fail(catalogue::ErrorCode::NotFound,
                            "the entry at " + std::to_string(i) + " of the list shows no record");
        out.push_back(shown->record());
    }
    return out;
}
inline std::vector<catalogue::Record> recordsOf(catalogue::IssueDatabase&& db) {
    return recordsOf(db);
}

// The record a list entry of that text shows, as selecting it in the editor shows it; NotFound
// when there is none.
inline catalogue::ShownRecord shownRecord(catalogue::IssueDatabase& db,
                                          const std::u16string& entry) {
    std::optional<catalogue::ShownRecord> shown = db.show(entry);
    if (!shown) catalogue::fail(catalogue::ErrorCode::NotFound, "no record shown for the entry");
    return std::move(*shown);
}

// Stores `now` into the record the entry shows, as the editor's Kaydet does.
inline void changeRecord(catalogue::IssueDatabase& db, const std::u16string& entry,
                         const catalogue::Record& now) {
    shownRecord(db, entry).change(now);
}
inline void changeRecord(catalogue::IssueDatabase&& db, const std::u16string& entry,
                         const catalogue::Record& now) {
    changeRecord(db, entry, now);
}

// Deletes the record the entry shows, as the editor's Kaydı Sil does.
inline void removeRecord(catalogue::IssueDatabase& db, const std::u16string& entry) {
    shownRecord(db, entry).remove();
}
inline void removeRecord(catalogue::IssueDatabase&& db, const std::u16string& entry) {
    removeRecord(db, entry);
}

}  // namespace testsupport
