#include "jet/check.h"

#include <algorithm>
#include <map>
#include <set>

#include "jet/bytes.h"
#include "jet/database.h"
#include "jet/datapage.h"
#include "jet/error.h"
#include "jet/indexkey.h"
#include "jet/pagebuild.h"
#include "jet/rowdecode.h"
#include "jet/tablescan.h"
#include "jet/usagemap.h"

namespace jet {

namespace {

class Checker {
public:
    explicit Checker(Database& db) : db_(db), file_(db.file()) {}

    CheckReport run() {
        pageCount_ = file_.pageCount();
        claim(0, "the header");
        claim(format::kGlobalMapPage, "the global usage map");
        std::vector<TableDef> defs;
        defs.push_back(db_.catalogDef());
        for (const CatalogEntry& e : db_.tables()) {
            if (e.kind == TableKind::Linked || e.tdefPage() == format::kCatalogTdefPage) continue;
            try {
                defs.push_back(readTableDef(file_, e.tdefPage()));
                defs.back().name = e.name;
            } catch (const Error& err) {
                problem(std::string("table ") + narrow(e.name) + ": " + err.detail());
            }
        }
        for (const TableDef& def : defs) checkTable(def);
        checkGlobalMap();
        return report_;
    }

private:
    void problem(std::string text) { report_.problems.push_back(std::move(text)); }
    void note(std::string text) { report_.notes.push_back(std::move(text)); }

    void claim(std::uint32_t page, const std::string& owner, bool shared = false) {
        if (page >= pageCount_) {
            problem(owner + " names page " + std::to_string(page) + " past the end of the file");
            return;
        }
        auto [it, fresh] = owners_.emplace(page, owner);
        if (!fresh && !(shared && sharedPages_.count(page)))
            problem("page " + std::to_string(page) + " belongs to both " + it->second + " and " + owner);
        if (shared) sharedPages_.insert(page);
    }

    std::vector<std::uint32_t> mapPages(RowPointer map, const std::string& what) {
        claim(map.page, "usage maps", true);
        try {
            // A reference map's bitmap pages belong to the map.
            std::vector<std::uint8_t> row = readRowBytes(file_, map, what.c_str());
            if (!row.empty() && row[0] == format::kMapReference)
                for (std::size_t e = 1; e + 4 <= row.size(); e += 4)
                    if (std::uint32_t p = readU32(row.data() + e)) claim(p, what + " bitmap");
            return readUsageMap(file_, map, what.c_str());
        } catch (const Error& err) {
            problem(err.detail());
            return {};
        }
    }

    void checkDataPage(const TableDef& def, std::uint32_t page, std::size_t& visible) {
        const std::string where = "table " + narrow(def.name) + " data page " + std::to_string(page);
        try {
            PageRef p = tableDataPage(file_, def, page);
            std::uint16_t n = slotCount(p.get(), where);
            std::uint16_t lowest = std::uint16_t(format::kPageSize);
            for (std::uint16_t i = 0; i < n; ++i) {
                RowSlot s = readSlot(p.get(), i, where);
                lowest = std::min(lowest, s.start);
                if (!s.visible()) continue;
                ++visible;
                RowView row(p.get() + s.start, std::size_t(s.end - s.start), def, where);
                for (const ColumnDef& c : def.columns) decodeValue(file_, row, c);
            }
            std::size_t gap = lowest - (format::kDataRowTableOffset + 2u * n);
            if (readU16(p.get() + format::kDataFreeSpaceOffset) != gap)
                problem(where + ": free space is " + std::to_string(readU16(p.get() + format::kDataFreeSpaceOffset)) +
                        ", the gap is " + std::to_string(gap));
        } catch (const Error& err) {
            problem(err.detail());
        }
    }

    void checkTable(const TableDef& def) {
        const std::string name = "table " + narrow(def.name);
        for (std::uint32_t p : def.pages) claim(p, name + " definition");
        std::vector<std::uint32_t> owned = mapPages(def.ownedMap, name + " usage map");
        std::vector<std::uint32_t> free = mapPages(def.freeMap, name + " free-space map");
        std::size_t visible = 0;
        for (std::uint32_t p : owned) {
            claim(p, name + " data");
            checkDataPage(def, p, visible);
        }
        for (std::uint32_t p : free)
            if (!std::binary_search(owned.begin(), owned.end(), p))
                problem(name + ": free-space map lists page " + std::to_string(p) + " that the table does not own");
        if (visible != def.rowCount)
            problem(name + ": the definition counts " + std::to_string(def.rowCount) + " rows, the pages hold " +
                    std::to_string(visible));
        for (const LongValueMaps& lv : def.longValueMaps) {
            for (std::uint32_t p : mapPages(lv.owned, name + " long values")) claim(p, name + " long values", true);
            mapPages(lv.free, name + " long-value free map");
        }
        for (std::size_t i = 0; i < def.realIndexes.size(); ++i) {
            const RealIndexDef& idx = def.realIndexes[i];
            for (std::uint32_t p : mapPages(idx.usageMap, name + " index")) claim(p, name + " index " + std::to_string(i));
            checkIndex(def, idx, i);
        }
    }

    // Compares a one-page index with the entries its table's rows call for.
    void checkIndex(const TableDef& def, const RealIndexDef& idx, std::size_t number) {
        const std::string name = "table " + narrow(def.name) + " index " + std::to_string(number);
        if (idx.rootPage >= pageCount_) {
            problem(name + ": root page past the end of the file");
            return;
        }
        PageRef root = file_.page(idx.rootPage);
        if (root[0] != format::kPageIndexLeaf || readU32(root.get() + format::kIdxNextPageOffset) != 0) {
            note(name + ": spans several pages, entries not compared");
            return;
        }
        std::vector<const ColumnDef*> cols;
        for (const IndexColumn& ic : idx.columns) {
            const ColumnDef* c = nullptr;
            for (const ColumnDef& d : def.columns)
                if (d.number == ic.column) c = &d;
            if (!c || !ic.ascending || (c->type != format::kTypeLong && c->type != format::kTypeText)) {
                note(name + ": key columns of other kinds, entries not compared");
                return;
            }
            cols.push_back(c);
        }
        std::vector<std::vector<std::uint8_t>> want;
        try {
            TableScan scan(file_, def);
            while (scan.next()) {
                std::vector<std::uint8_t> key;
                for (const ColumnDef* c : cols) {
                    Value v = decodeValue(file_, scan.row(), *c);
                    if (v.isNull) appendNullKey(key);
                    else if (c->type == format::kTypeLong) appendLongKey(key, std::int32_t(v.integer));
                    else appendTextKey(key, v.text);
                }
                want.push_back(indexLeafEntry(key, scan.position().page, scan.position().row));
            }
        } catch (const Error& err) {
            if (err.code() == ErrorCode::Unsupported) {
                note(name + ": " + err.detail() + ", entries not compared");
                return;
            }
            problem(name + ": " + err.detail());
            return;
        }
        std::sort(want.begin(), want.end());
        std::vector<std::vector<std::uint8_t>> have;
        try {
            Page copy;
            std::copy(root.get(), root.get() + format::kPageSize, copy.begin());
            have = indexLeafEntries(copy);
        } catch (const Error& err) {
            problem(name + ": " + err.detail());
            return;
        }
        if (have != want)
            problem(name + ": holds " + std::to_string(have.size()) + " entries that do not match the table's " +
                    std::to_string(want.size()) + " rows");
    }

    void checkGlobalMap() {
        std::vector<std::uint8_t> row;
        try {
            row = readRowBytes(file_, {format::kGlobalMapPage, 0}, "global usage map");
        } catch (const Error& err) {
            problem(err.detail());
            return;
        }
        if (row.empty() || row[0] != format::kMapInline || row.size() < format::kMapInlineBitmapOffset) {
            note("the global usage map is not an inline map, not checked");
            return;
        }
        std::uint32_t start = readU32(row.data() + format::kMapInlineStartOffset);
        for (std::uint32_t page = 0; page < pageCount_; ++page) {
            bool inMap = page >= start && (page - start) / 8 + format::kMapInlineBitmapOffset < row.size();
            bool free = inMap ? (row[format::kMapInlineBitmapOffset + (page - start) / 8] >> ((page - start) % 8)) & 1 : true;
            bool used = owners_.count(page) > 0;
            if (used && free) problem("page " + std::to_string(page) + " is in use but the global map marks it free");
            if (!used && !free) problem("page " + std::to_string(page) + " is marked in use but nothing refers to it");
        }
    }

    Database& db_;
    PageFile& file_;
    std::uint32_t pageCount_ = 0;
    std::map<std::uint32_t, std::string> owners_;
    std::set<std::uint32_t> sharedPages_;
    CheckReport report_;
};

}  // namespace

CheckReport checkDatabase(Database& db) {
    auto lock = db.beginRead();
    return Checker(db).run();
}

}  // namespace jet
