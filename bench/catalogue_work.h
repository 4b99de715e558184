// The work every catalogue benchmark measures: load the text of one column of one table
// from every issue database of a catalogue folder (1.mdb ... N.mdb), file by file, as the
// catalogue programs do. Each loop returns what it read so that the paths can be compared
// and nothing is optimised away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "jet/dao.h"
#include "jet/database.h"
#include "jet/error.h"
#include "jet/rows.h"
#include "text/utf.h"

namespace bench {

struct Catalogue {
    std::vector<std::filesystem::path> files;  // 1.mdb, 2.mdb, ... in number order
    std::u16string table = u"tbldata";
    std::u16string column = u"progad";
};

struct Loaded {
    std::size_t rows = 0;
    std::size_t units = 0;  // characters (UTF-16 code units) or, for a page loop, pages
};

inline std::u16string widen(const std::string& ascii) {
    return {ascii.begin(), ascii.end()};
}

// The files 1.mdb, 2.mdb, ... of `folder`, up to the first number that is missing.
inline std::vector<std::filesystem::path> catalogueFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (int n = 1;; ++n) {
        std::filesystem::path f = folder / (std::to_string(n) + ".mdb");
        if (!std::filesystem::is_regular_file(f)) break;
        files.push_back(f);
    }
    if (files.empty()) jet::fail(jet::ErrorCode::NotFound, "no 1.mdb in " + folder.string());
    return files;
}

// The DAO path: open each database, open the table's row set, go to the last and back to
// the first row as the catalogue programs do to learn the count, then read the field of
// every row.
inline Loaded loadWithDao(const Catalogue& c) {
    Loaded out;
    std::u16string text;  // one buffer for every value, as the catalogue's readers keep it
    for (const auto& file : c.files) {
        auto db = jet::dao::DBEngine::Workspaces(0).OpenDatabase(file);
        auto rs = db->OpenRecordset(c.table);
        if (rs->RecordCount() == 0) continue;
        rs->MoveLast();
        rs->MoveFirst();
        while (!rs->EOF_()) {
            ++out.rows;
            if (rs->Fields(c.column).valueInto(text)) out.units += text.size();
            rs->MoveNext();
        }
    }
    return out;
}

// The engine's lower layer: a row reader decoding the one column of each row.
inline Loaded loadWithScan(const Catalogue& c) {
    Loaded out;
    std::u16string text;
    for (const auto& file : c.files) {
        jet::Database db(file, jet::Database::Access::ReadOnly);
        const jet::TableDef& def = db.tableDef(c.table);
        const jet::ColumnDef* col = def.findColumn(c.column);
        if (!col)
            jet::fail(jet::ErrorCode::NotFound,
                      file.string() + ": no column " + text::utf16ToUtf8(c.column));
        jet::RowReader rows(db, def);
        while (rows.next()) {
            ++out.rows;
            if (rows.text(*col, text)) out.units += text.size();
        }
    }
    return out;
}

}  // namespace bench
