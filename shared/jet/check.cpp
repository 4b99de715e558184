#include "jet/check.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "jet/bytes.h"
#include "jet/collation.h"
#include "jet/database.h"
#include "jet/datapage.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/indexkey.h"
#include "jet/indexpage.h"
#include "jet/journal.h"
#include "jet/longvaluecheck.h"
#include "jet/pagebuild.h"
#include "jet/pagefile.h"
#include "jet/rowdecode.h"
#include "jet/tabledefread.h"
#include "jet/tablerules.h"
#include "jet/tablescan.h"
#include "jet/usagemap.h"
#include "text/path.h"
#include "text/utf.h"

namespace jet {

// Every long value stored outside its row: its LVAL rows exist, lie on LVAL pages of the
// table's long-value maps (`mapped`), hold the value's length, and belong to that value alone.
std::vector<std::string> longValueProblems(PageFile& file, const TableDef& def,
                                           const std::set<std::uint32_t>& mapped,
                                           std::size_t limit) {
    std::vector<std::string> out;
    const std::string name = "table " + text::utf16ToUtf8(def.name);
    std::vector<const ColumnDef*> longColumns;
    for (const ColumnDef& c : def.columns)
        if (c.isLongValue()) longColumns.push_back(&c);
    if (longColumns.empty()) return out;
    std::set<std::uint32_t> used;
    std::size_t reported = 0;
    auto bad = [&](const std::string& text) {
        if (reported++ < limit) out.push_back(text);
    };
    try {
        TableScan scan(file, def);
        while (scan.next()) {
            for (const ColumnDef* c : longColumns) {
                const std::uint8_t* p;
                std::size_t n;
                if (!scan.row().bytes(*c, &p, &n)) continue;
                const std::string where =
                    name + " row at page " + std::to_string(scan.position().page) + " slot " +
                    std::to_string(scan.position().row) + " column " + text::utf16ToUtf8(c->name);
                if (n < format::kLongValueHeader) {
                    bad(where + ": a long-value header of " + std::to_string(n) + " bytes");
                    continue;
                }
                std::uint8_t kind = p[format::kLongValueTypeByte] & format::kLongValueTypeMask;
                if (kind == format::kLongValueInline) continue;
                std::size_t total = readU32(p) & format::kLongValueLengthMask;
                RowPointer at = RowPointer::decode(readU32(p + format::kLongValuePointerOffset));
                std::size_t have = 0;
                for (std::size_t hop = 0;; ++hop) {
                    if (hop > file.pageCount()) {
                        bad(where + ": its chain loops");
                        break;
                    }
                    if (!mapped.count(at.page))
                        bad(where + ": names page " + std::to_string(at.page) +
                            ", which no long-value map of the table lists");
                    if (at.page >= file.pageCount()) break;
                    PageRef page = file.page(at.page);
                    if (page[0] != format::kPageData ||
                        readU32(page.get() + format::kDataOwnerOffset) != format::kLvalOwner) {
                        bad(where + ": page " + std::to_string(at.page) +
                            " is not a long-value page");
                        break;
                    }
                    const std::string pw = "long-value page " + std::to_string(at.page);
                    if (at.row >= slotCount(page.get(), pw)) {
                        bad(where + ": page " + std::to_string(at.page) + " has no row " +
                            std::to_string(at.row));
                        break;
                    }
                    RowSlot s = readSlot(page.get(), at.row, pw);
                    if (s.deleted()) {
                        bad(where + ": its row " + std::to_string(at.row) + " on page " +
                            std::to_string(at.page) + " is deleted");
                        break;
                    }
                    if (!used.insert(at.encode()).second)
                        bad(where + ": shares a long-value row with another value");
                    std::size_t length = s.end - s.start;
                    if (kind == format::kLongValueSingle) {
                        have = length;
                        break;
                    }
                    if (length < 4) {
                        bad(where + ": a chain row of " + std::to_string(length) + " bytes");
                        break;
                    }
                    have += length - 4;
                    std::uint32_t next = readU32(page.get() + s.start);
                    if (next == 0) break;
                    at = RowPointer::decode(next);
                }
                if (have < total)
                    bad(where + ": holds " + std::to_string(have) + " of its " +
                        std::to_string(total) + " bytes");
            }
        }
    } catch (const Error& err) {
        out.push_back(name + ": " + err.detail());
    }
    if (reported > limit)
        out.push_back(name + ": " + std::to_string(reported - limit) + " more long-value problems");
    return out;
}

namespace {

class Checker {
  public:
    explicit Checker(Database& db) : db_(db), file_(db.file()) {}

    CheckReport run() {
        pageCount_ = file_.pageCount();
        claim(0, "the header");
        {
            // The change mark as the file holds it now (after any rollback of this read).
            PageImage page0{};
            if (file_.readRaw(0, page0.data(), page0.size()) == page0.size()) {
                const ChangeMark mark = readChangeMark(page0.data());
                madeHere_ = mark.createdHere;
                if (mark.inProgress)
                    problem(
                        "a change to the file was interrupted and the journal that would "
                        "undo it (" +
                        text::pathText(file_.journalPath()) +
                        ") is missing, damaged or another file's: the file may hold part of "
                        "that change");
            }
            if (journalState(file_.env(), file_.journalPath()) == JournalState::Folder)
                note("a folder named " + text::pathText(file_.journalPath()) +
                     " stands where the file's journal goes: no change can be made to it");
        }
        claim(format::kGlobalMapPage, "the global usage map");
        try {
            globalMap_.emplace(file_);
            for (std::uint32_t p : globalMap_->bitmapPages())
                claim(p, "the global usage map bitmap");
        } catch (const Error& err) {
            problem(err.detail());
        }
        std::vector<TableDef> defs;
        defs.push_back(db_.catalogDef());
        for (const CatalogEntry& e : db_.tables()) {
            if (e.kind == TableKind::Linked || e.tdefPage() == format::kCatalogTdefPage) continue;
            // Jet marks each of its own tables as a system object; without the mark a writer
            // would take it for one of the user's.
            if (e.kind == TableKind::User && e.name.size() >= 4 &&
                textEquals(std::u16string_view(e.name).substr(0, 4), u"MSys"))
                problem("table " + text::utf16ToUtf8(e.name) +
                        " has a name Jet keeps for its own tables but is not marked as a system "
                        "table in MSysObjects");
            try {
                defs.push_back(readTableDef(file_, e.tdefPage()));
                defs.back().name = e.name;
            } catch (const Error& err) {
                problem(std::string("table ") + text::utf16ToUtf8(e.name) + ": " + err.detail());
            }
        }
        for (const TableDef& def : defs) checkTable(def);
        checkGlobalMap();
        try {
            for (std::string& p : referenceProblems(file_, db_.tables())) problem(std::move(p));
        } catch (const Error& err) {
            problem(err.detail());
        }
        return report_;
    }

  private:
    bool madeHere_ = false;  // the change mark says this engine created the file
    void problem(std::string text) { report_.problems.push_back(std::move(text)); }
    void note(std::string text) { report_.notes.push_back(std::move(text)); }

    // Records the page's owner and reports a second one. The first owner stays on record, since
    // emplace does not overwrite. A page past the end is reported but not recorded, so the claims
    // hold only pages that exist.
    void claim(std::uint32_t page, const std::string& owner, bool shared = false) {
        if (page >= pageCount_) {
            problem(owner + " names page " + std::to_string(page) + " past the end of the file");
            return;
        }
        auto [it, fresh] = owners_.emplace(page, owner);
        // Sharing takes both sides: two tables may claim page 7 for "usage maps", but if one of
        // them then claims page 7 as data, that is a problem.
        if (!fresh && !(shared && sharedPages_.count(page)))
            problem("page " + std::to_string(page) + " belongs to both " + it->second + " and " +
                    owner);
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
            PastEnd past;
            std::vector<std::uint32_t> pages = readUsageMap(file_, map, what.c_str(), &past);
            // The file's next page would be taken by two owners at once.
            if (past.count)
                problem(what + " names page " + std::to_string(past.first) +
                        (past.count > 1 ? " and " + std::to_string(past.count - 1) + " more" : "") +
                        " past the end of the file");
            return pages;
        } catch (const Error& err) {
            problem(err.detail());
            return {};
        }
    }

    // `halves`: the moved halves of rows (deleted bit alone), which are rows only where a live
    // pointer slot names them.
    void checkDataPage(const TableDef& def, std::uint32_t page, std::size_t& visible,
                       std::vector<std::uint32_t>& halves) {
        const std::string where =
            "table " + text::utf16ToUtf8(def.name) + " data page " + std::to_string(page);
        try {
            PageRef p = tableDataPage(file_, def, page);
            std::uint16_t n = slotCount(p.get(), where);
            std::uint16_t lowest = std::uint16_t(format::kPageSize);
            for (std::uint16_t i = 0; i < n; ++i) {
                RowSlot s = readSlot(p.get(), i, where);
                lowest = std::min(lowest, s.start);
                if (!s.visible()) continue;
                ++visible;
                if (s.deleted()) halves.push_back(RowPointer{page, std::uint8_t(i)}.encode());
                RowView row(p.get() + s.start, std::size_t(s.end - s.start), def, where);
                for (const ColumnDef& c : def.columns) decodeValue(file_, row, c);
            }
            std::size_t gap = lowest - (format::kDataRowTableOffset + 2u * n);
            if (readU16(p.get() + format::kDataFreeSpaceOffset) != gap)
                problem(where + ": free space is " +
                        std::to_string(readU16(p.get() + format::kDataFreeSpaceOffset)) +
                        ", the gap is " + std::to_string(gap));
        } catch (const Error& err) {
            problem(err.detail());
        }
    }

    void checkTable(const TableDef& def) {
        const std::string name = "table " + text::utf16ToUtf8(def.name);
        for (std::uint32_t p : def.pages) claim(p, name + " definition");
        for (const std::string& why : definitionProblems(def))
            problem(name + " definition at page " + std::to_string(def.page) + ": " + why);
        std::vector<std::uint32_t> owned = mapPages(def.ownedMap, name + " usage map");
        std::vector<std::uint32_t> free = mapPages(def.freeMap, name + " free-space map");
        std::size_t visible = 0;
        std::vector<std::uint32_t> halves;
        for (std::uint32_t p : owned) {
            claim(p, name + " data");
            checkDataPage(def, p, visible, halves);
        }
        if (!halves.empty()) {
            // Jet and Jackcess leave the moved half of a deleted or moved-again row as it was.
            try {
                const std::map<std::uint32_t, RowPointer> homes = rowHomes(def);
                for (std::uint32_t half : halves)
                    if (!homes.count(half)) --visible;
            } catch (const Error&) {
                // The pages' damage is reported where they are read.
            }
        }
        for (std::uint32_t p : free)
            if (!std::binary_search(owned.begin(), owned.end(), p))
                problem(name + ": free-space map lists page " + std::to_string(p) +
                        " that the table does not own");
        // Jet itself leaves row counts stale in sound files (it mends them when it compacts):
        // the rows are the truth, and a count out of step is a note, not damage. This engine
        // keeps its counts exact, so in a file it created (as its change mark on page 0 says)
        // the count and the rows disagree only where rows were lost or half-written.
        if (visible != def.rowCount) {
            const std::string text = name + ": the definition counts " +
                                     std::to_string(def.rowCount) + " rows, the pages hold " +
                                     std::to_string(visible);
            if (madeHere_)
                problem(text + " (in a file this engine created, where counts are kept exact)");
            else
                note(text + " (a stale count)");
        }
        std::set<std::uint32_t> longValuePages;
        for (const LongValueMaps& lv : def.longValueMaps) {
            // A column that never held a long value may have no maps at all.
            if (lv.owned.page != 0)
                for (std::uint32_t p : mapPages(lv.owned, name + " long values")) {
                    claim(p, name + " long values", true);
                    longValuePages.insert(p);
                }
            if (lv.free.page != 0) mapPages(lv.free, name + " long-value free map");
        }
        checkLongValues(def, longValuePages);
        for (std::size_t i = 0; i < def.realIndexes.size(); ++i) {
            const RealIndexDef& idx = def.realIndexes[i];
            std::vector<std::uint32_t> pages = mapPages(idx.usageMap, name + " index");
            // The pages the tree holds are the index's; when the tree cannot be walked, the
            // map's pages are taken for it.
            std::optional<std::set<std::uint32_t>> tree = checkIndex(def, idx, i, pages);
            for (std::uint32_t p :
                 tree ? std::vector<std::uint32_t>(tree->begin(), tree->end()) : pages)
                claim(p, name + " index " + std::to_string(i));
        }
    }

    void checkLongValues(const TableDef& def, const std::set<std::uint32_t>& mapped) {
        for (std::string& text : longValueProblems(file_, def, mapped, 20))
            problem(std::move(text));
    }

    // Where an index entry points for each visible row: the row's first slot, which a row
    // moved by a growing change keeps as a pointer to where it went.
    std::map<std::uint32_t, RowPointer> rowHomes(const TableDef& def) {
        // Keyed by where the row lies now. If slot 3 of page 20 points to row 1 of page 45, the
        // key is the encoded (45, 1) and the value is (20, 3).
        std::map<std::uint32_t, RowPointer> homes;
        for (std::uint32_t page : readUsageMap(file_, def.ownedMap, "table usage map")) {
            PageRef p = tableDataPage(file_, def, page);
            const std::string where = "data page " + std::to_string(page);
            std::uint16_t n = slotCount(p.get(), where);
            for (std::uint16_t i = 0; i < n; ++i) {
                RowSlot s = readSlot(p.get(), i, where);
                // Only a slot marked as overflow holds a pointer in place of a row, and it needs 4
                // bytes to hold one.
                if (s.deleted() || !s.overflow() || s.end - s.start < 4) continue;
                homes[readU32(p.get() + s.start)] = RowPointer{page, std::uint8_t(i)};
            }
        }
        return homes;
    }

    // The index's tree, read from its root: every page once, each of its table, entries in
    // order within the bounds its parent gives, each level chained left to right.
    struct TreeWalk {
        std::vector<IndexEntry> leafEntries;
        std::set<std::uint32_t> pages;
        std::vector<std::vector<std::uint32_t>> levels;
        std::map<std::uint32_t, IndexPage> read;
        std::size_t withoutTail = 0;  // node pages whose last entry names their last child
    };

    bool walkIndex(const TableDef& def, const std::string& name, std::uint32_t page,
                   std::size_t depth, const IndexEntry* low, const IndexEntry* high, TreeWalk& walk,
                   IndexEntry& maxOut) {
        const std::string where = name + " page " + std::to_string(page);
        if (depth > 16) {
            problem(name + ": the tree is deeper than 16 levels");
            return false;
        }
        if (page == 0 || page >= pageCount_) {
            problem(where + ": past the end of the file");
            return false;
        }
        if (!walk.pages.insert(page).second) {
            problem(where + ": reached twice in the tree");
            return false;
        }
        IndexPage ip;
        try {
            PageRef p = file_.page(page);
            ip = readIndexPage(ConstPageSpan(p.get(), format::kPageSize));
        } catch (const Error& err) {
            problem(where + ": " + err.detail());
            return false;
        }
        if (ip.owner != def.page)
            problem(where + ": names table definition " + std::to_string(ip.owner));
        if (walk.levels.size() <= depth) walk.levels.resize(depth + 1);
        walk.levels[depth].push_back(page);
        walk.read[page] = ip;
        std::optional<IndexEntry> previous;
        if (low) previous = *low;
        for (std::size_t i = 0; i < ip.entries.size(); ++i) {
            const IndexEntry bound = ip.leaf ? ip.entries[i] : nodeEntryBound(ip.entries[i]);
            if (previous && !(*previous < bound)) {
                problem(where + ": entry " + std::to_string(i) + " is out of order");
                return false;
            }
            if (high && *high < bound) {
                problem(where + ": entry " + std::to_string(i) + " lies past its parent's bound");
                return false;
            }
            if (ip.leaf) {
                walk.leafEntries.push_back(bound);
            } else {
                IndexEntry childMax;
                std::optional<IndexEntry> childLow = previous;
                if (!walkIndex(def, name, nodeEntryChild(ip.entries[i]), depth + 1,
                               childLow ? &*childLow : nullptr, &bound, walk, childMax))
                    return false;
            }
            previous = bound;
            maxOut = bound;
        }
        if (ip.leaf) {
            if (ip.entries.empty() && depth > 0) problem(where + ": an empty leaf below the root");
            return true;
        }
        if (ip.tail == 0) {
            // Jackcess writes node pages whose last entry names the last child, with no
            // tail: the tree still reaches every entry.
            if (ip.entries.empty()) {
                problem(where + ": a node page without children");
                return false;
            }
            ++walk.withoutTail;
            return true;
        }
        IndexEntry tailMax;
        if (!walkIndex(def, name, ip.tail, depth + 1, previous ? &*previous : nullptr, high, walk,
                       tailMax))
            return false;
        maxOut = tailMax;
        return true;
    }

    // Compares an index, all its pages, with the entries its table's rows call for. Returns
    // the pages of its tree, or nothing when the tree cannot be walked.
    std::optional<std::set<std::uint32_t>> checkIndex(const TableDef& def, const RealIndexDef& idx,
                                                      std::size_t number,
                                                      const std::vector<std::uint32_t>& mapped) {
        const std::string name =
            "table " + text::utf16ToUtf8(def.name) + " index " + std::to_string(number);
        if (idx.rootPage == 0 || idx.rootPage >= pageCount_) {
            problem(name + ": root page past the end of the file");
            return std::nullopt;
        }
        TreeWalk walk;
        IndexEntry max;
        if (!walkIndex(def, name, idx.rootPage, 0, nullptr, nullptr, walk, max))
            return std::nullopt;
        for (std::uint32_t p : walk.pages)
            if (!std::binary_search(mapped.begin(), mapped.end(), p))
                problem(name + ": page " + std::to_string(p) +
                        " is in the tree but not in the index's usage map");
        // Jackcess leaves the pages an index no longer uses in the index's map (it marks
        // them free in the database's map): unused space, not damage.
        std::vector<std::uint32_t> unreached;
        for (std::uint32_t p : mapped)
            if (!walk.pages.count(p)) unreached.push_back(p);
        if (!unreached.empty())
            note(name + ": its usage map lists " + pageList(unreached) +
                 " that the tree no longer uses: unused space, not damage");
        if (walk.withoutTail > 0)
            note(name + ": " + std::to_string(walk.withoutTail) +
                 " node page(s) name their last child in their last entry, not as a tail page");
        // Pages of one level are chained left to right. A link that names the wrong page is
        // damage; Jackcess leaves some links 0 (where two neighbours have different parents),
        // which readers that walk the tree from its root do not need.
        std::size_t unlinked = 0;
        for (std::size_t level = 0; level < walk.levels.size(); ++level) {
            const auto& pages = walk.levels[level];
            for (std::size_t i = 0; i < pages.size(); ++i) {
                const IndexPage& ip = walk.read[pages[i]];
                std::uint32_t wantPrev = i > 0 ? pages[i - 1] : 0;
                std::uint32_t wantNext = i + 1 < pages.size() ? pages[i + 1] : 0;
                if ((ip.prev != wantPrev && ip.prev != 0) || (ip.next != wantNext && ip.next != 0))
                    problem(name + " page " + std::to_string(pages[i]) + ": links to " +
                            std::to_string(ip.prev) + " and " + std::to_string(ip.next) +
                            ", its neighbours at level " + std::to_string(level) + " are " +
                            std::to_string(wantPrev) + " and " + std::to_string(wantNext));
                else if (ip.prev != wantPrev || ip.next != wantNext)
                    ++unlinked;
            }
        }
        if (unlinked > 0)
            note(name + ": " + std::to_string(unlinked) +
                 " page(s) leave the link to a neighbour at their level 0");
        if (std::optional<std::string> why = unkeyableReason(def, idx)) {
            note(name + ": " + *why + "; entries not compared with the rows");
            return walk.pages;
        }
        const bool unique = idx.flags & format::kIdxFlagUnique;
        for (std::size_t i = 1; i < walk.leafEntries.size(); ++i) {
            const IndexEntry& a = walk.leafEntries[i - 1];
            const IndexEntry& b = walk.leafEntries[i];
            if (unique && a.size() == b.size() && std::equal(a.begin(), a.end() - 4, b.begin()) &&
                !std::all_of(a.begin(), a.end() - 4, [](std::uint8_t x) { return x == 0; }))
                problem(name + ": a unique index holds one key twice");
        }
        std::vector<IndexEntry> want;
        // Each row's entry as an older Jet keyed ß, æ and the like, where that differs.
        std::map<IndexEntry, IndexEntry> olderJet;
        try {
            std::map<std::uint32_t, RowPointer> homes = rowHomes(def);
            TableScan scan(file_, def);
            std::vector<Value> values(def.columns.size());
            while (scan.next()) {
                for (std::size_t c = 0; c < def.columns.size(); ++c)
                    values[c] = decodeValue(file_, scan.row(), def.columns[c]);
                std::optional<IndexEntry> key = indexKeyOf(def, idx, values);
                if (!key) continue;
                RowPointer at = scan.position();
                auto home = homes.find(at.encode());
                if (home != homes.end()) at = home->second;
                want.push_back(indexLeafEntry(*key, at.page, at.row));
                std::optional<IndexEntry> older =
                    indexKeyOf(def, idx, values, LetterPositions::OlderJet);
                if (older && *older != *key)
                    olderJet.emplace(want.back(), indexLeafEntry(*older, at.page, at.row));
            }
        } catch (const Error& err) {
            if (err.code() == ErrorCode::Unsupported) {
                note(name + ": " + err.detail() + "; entries not compared with the rows");
                return walk.pages;
            }
            problem(name + ": " + err.detail());
            return walk.pages;
        }
        std::sort(want.begin(), want.end());
        std::vector<IndexEntry> missing, extra;
        std::set_difference(want.begin(), want.end(), walk.leafEntries.begin(),
                            walk.leafEntries.end(), std::back_inserter(missing));
        std::set_difference(walk.leafEntries.begin(), walk.leafEntries.end(), want.begin(),
                            want.end(), std::back_inserter(extra));
        auto rowText = [](const IndexEntry& e) {
            RowPointer r = entryRow(e);
            return "page " + std::to_string(r.page) + " row " + std::to_string(r.row);
        };
        // Entries an older Jet wrote for such rows are sound, though Access 2003 and later
        // look those rows up by the newer key.
        std::vector<IndexEntry> older;
        for (auto it = missing.begin(); it != missing.end();) {
            auto variant = olderJet.find(*it);
            auto found = variant == olderJet.end()
                             ? extra.end()
                             : std::lower_bound(extra.begin(), extra.end(), variant->second);
            if (found == extra.end() || *found != variant->second) {
                ++it;
                continue;
            }
            older.push_back(*it);
            extra.erase(found);
            it = missing.erase(it);
        }
        if (!older.empty())
            note(name + ": " + std::to_string(older.size()) +
                 " entries keep an older Jet's key of a letter that sorts as several (the " +
                 "first at " + rowText(older.front()) + ")");
        if (!missing.empty())
            problem(name + ": " + std::to_string(missing.size()) +
                    " rows have no entry (the first at " + rowText(missing.front()) + ")");
        if (!extra.empty())
            problem(name + ": " + std::to_string(extra.size()) +
                    " entries match no row (the first names " + rowText(extra.front()) + ")");
        return walk.pages;
    }

    void checkGlobalMap() {
        if (!globalMap_) return;
        // Pages that the map marks in use and nothing refers to are space Jet let go of
        // without marking it free (it leaves them in sound files until it compacts): lost
        // space, not lost data, and a note. A page in use that the map calls free is damage:
        // the next change could take it. Pages before an inline map's start are in use for
        // good, whatever they hold.
        std::vector<std::uint32_t> leaked;
        for (std::uint32_t page = 0; page < pageCount_; ++page) {
            const GlobalPageMap::State state = globalMap_->state(page);
            if (state == GlobalPageMap::State::BeforeStart) continue;
            const bool free = state == GlobalPageMap::State::Free;
            const bool used = owners_.count(page) > 0;
            if (used && free)
                problem("page " + std::to_string(page) +
                        " is in use but the global map marks it free");
            if (!used && !free) leaked.push_back(page);
        }
        if (!leaked.empty())
            note(pageList(leaked) + (leaked.size() == 1 ? " is" : " are") +
                 " marked in use but nothing refers to them: unused space, not damage");
    }

    // "3 pages (5, 9, 12)", the first eight named.
    static std::string pageList(const std::vector<std::uint32_t>& pages) {
        std::string list;
        for (std::size_t i = 0; i < pages.size() && i < 8; ++i)
            list += (i ? ", " : "") + std::to_string(pages[i]);
        if (pages.size() > 8) list += ", ...";
        return std::to_string(pages.size()) + (pages.size() == 1 ? " page (" : " pages (") + list +
               ")";
    }

    Database& db_;
    PageFile& file_;
    std::uint32_t pageCount_ = 0;
    std::map<std::uint32_t, std::string> owners_;
    std::set<std::uint32_t> sharedPages_;
    std::optional<GlobalPageMap> globalMap_;
    CheckReport report_;
};

}  // namespace

CheckReport checkDatabase(Database& db) {
    // Held until the run is over, since the page count is read once and the claims are compared
    // with the global map only at the end.
    auto lock = db.beginRead();
    return Checker(db).run();
}

}  // namespace jet
