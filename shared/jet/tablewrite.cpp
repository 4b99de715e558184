#include "jet/tablewrite.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <set>

#include "jet/bytes.h"
#include "jet/catalog.h"
#include "jet/collation.h"
#include "jet/database.h"
#include "jet/datapage.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/indexkey.h"
#include "jet/longvaluecheck.h"
#include "jet/pagebuild.h"
#include "jet/pagememo.h"
#include "jet/rowbuild.h"
#include "jet/rowdecode.h"
#include "jet/tabledefread.h"
#include "jet/transaction.h"
#include "jet/usagemap.h"
#include "text/utf.h"

namespace jet {

namespace {

// A slot's 2-byte entry holds the row's offset and these flag bits together, so the mask splits
// them on reading and storeSlots() ORs them back in.
constexpr std::uint16_t kFlagsMask = format::kRowDeletedFlag | format::kRowOverflowFlag;
// Both flags together mean a deleted slot. The deleted flag alone marks the bytes of a moved row
// at its new place, and the overflow flag alone marks a home slot that holds a 4-byte pointer to
// such a row. Tests in this code therefore compare the whole flag value where the difference
// matters.
constexpr std::uint16_t kDeleted = format::kRowDeletedFlag | format::kRowOverflowFlag;

std::string pageWhere(const PageFile& file, std::uint32_t page) {
    return file.name() + ": data page " + std::to_string(page);
}

}  // namespace

std::shared_ptr<const TableDef> keptTableDef(PageFile& file, std::uint32_t page) {
    return keptOverPages<TableDef>(file, kKeptTableDef | page,
                                   [&] { return readTableDef(file, page); });
}

std::shared_ptr<const std::vector<CatalogEntry>> keptCatalogTables(PageFile& file) {
    return keptOverPages<std::vector<CatalogEntry>>(file, kKeptCatalogTables, [&] {
        return readCatalogTables(file, *keptTableDef(file, format::kCatalogTdefPage));
    });
}

// Long values of at most this many bytes take one LVAL row; longer ones a chain of rows,
// each a 4-byte pointer to the next one and at most this many bytes less 4 of the value.
constexpr std::size_t kLongValueRowMax = 4076;

std::string tableLabel(const TableDef& def) {
    return def.name.empty() ? "the table at page " + std::to_string(def.page)
                            : "table '" + text::utf16ToUtf8(def.name) + "'";
}

std::string indexLabel(const TableDef& def, std::size_t real) {
    for (const LogicalIndexDef& l : def.indexes)
        if (l.realIndex == real) return "index '" + text::utf16ToUtf8(l.name) + "'";
    return "index " + std::to_string(real);
}

TableWriter::TableWriter(Transaction& tx, std::uint32_t tdefPage) : TableWriter(tx, tdefPage, {}) {}

TableWriter::TableWriter(Transaction& tx, std::uint32_t tdefPage, std::vector<std::uint32_t> chain)
    : tx_(tx), def_(readTableDef(tx.file(), tdefPage)), chain_(std::move(chain)) {
    // A definition whose columns contradict it would build rows that no reader takes.
    if (std::vector<std::string> why = definitionProblems(def_); !why.empty())
        fail(ErrorCode::Corrupt, tx.file().name() + ": the definition of the table at page " +
                                     std::to_string(tdefPage) + " is damaged: " + why.front());
    // The catalogue and the other tables' definitions as read in an earlier change, where
    // their pages are as they were then (pagememo.h).
    const std::shared_ptr<const TableDef> catalogDef =
        keptTableDef(tx.file(), format::kCatalogTdefPage);
    const TableDef& catalog = *catalogDef;
    const std::shared_ptr<const std::vector<CatalogEntry>> catalogTables =
        keptCatalogTables(tx.file());
    const std::vector<CatalogEntry>& tables = *catalogTables;
    // The database's own tables are the engine's to change, as Jet keeps them read-only to
    // its callers: a system flag, or a name in Jet's reserved "MSys" space, whatever the
    // flags say (the write fuzzer met a file whose damaged flags made MSysRelationships look
    // like a table of the user's, and rows added to it were relationships no reader takes).
    if (tdefPage == format::kCatalogTdefPage) refuseSystemTable(u"MSysObjects");
    for (const CatalogEntry& e : tables)
        if (e.kind != TableKind::Linked && e.tdefPage() == tdefPage &&
            (e.kind == TableKind::System || isReservedSystemName(e.name)))
            refuseSystemTable(e.name);
    cascading_ = !chain_.empty();
    chain_.push_back(tdefPage);
    for (std::size_t i = 0; i < def_.realIndexes.size(); ++i)
        if (std::optional<std::string> why = unkeyableReason(def_, def_.realIndexes[i]))
            fail(ErrorCode::IndexNotKept,
                 tx.file().name() + ": table at page " + std::to_string(tdefPage) + " has " +
                     indexLabel(def_, i) + ", which this engine cannot keep exactly: " + *why);
    // The maps that every change reads must be sound rows on sound pages, whether or not
    // this change rewrites them.
    for (RowPointer map : {def_.ownedMap, def_.freeMap}) {
        std::vector<Slot> slots = loadSlots(map.page, PageUse::Map);
        if (map.row >= slots.size() || slots[map.row].flags != 0)
            fail(ErrorCode::Corrupt, pageWhere(tx.file(), map.page) + ": the table's map row " +
                                         std::to_string(map.row) + " is missing");
    }
    // A map row is the table's own: one that another table's definition also names would
    // change that table too (the write fuzzer found a damaged file so). And no map of any
    // table may mark a page at or past the end of the file: the next page the change appends
    // would then belong to two owners at once (the write fuzzer found a long-value map that
    // marked the page an add then took as a data page).
    std::vector<std::uint32_t> others{format::kCatalogTdefPage};
    for (const CatalogEntry& e : tables)
        if (e.kind != TableKind::Linked) others.push_back(e.tdefPage());
    requireMapsInsideFile(def_);
    requireMapsApart();
    for (std::uint32_t other : others) {
        if (other == def_.page) continue;
        const std::shared_ptr<const TableDef> kept =
            other == format::kCatalogTdefPage ? catalogDef : keptTableDef(tx.file(), other);
        const TableDef& d = *kept;
        // What the check found holds while the pages it read, the definition's among them,
        // are as they were and the file's length has not moved.
        keptOverPages<bool>(tx.file(), kKeptMapsInsideFile | other, [&] {
            requireMapsInsideFile(*keptTableDef(tx.file(), other));
            return true;
        });
        for (RowPointer mine : {def_.ownedMap, def_.freeMap})
            for (RowPointer theirs : {d.ownedMap, d.freeMap})
                if (mine == theirs)
                    fail(ErrorCode::Corrupt, tx.file().name() + ": the table at page " +
                                                 std::to_string(def_.page) +
                                                 " shares a usage map row with the table at page " +
                                                 std::to_string(other));
    }
    loadRules(catalog, tables);
}

bool TableWriter::isReservedSystemName(std::u16string_view name) {
    return name.size() >= 4 && textEquals(name.substr(0, 4), u"MSys");
}

void TableWriter::refuseSystemTable(std::u16string_view name) const {
    fail(ErrorCode::ReadOnly, tx_.file().name() + ": table '" + text::utf16ToUtf8(name) +
                                  "' is one of the database's own tables, which only the "
                                  "database engine changes");
}

void TableWriter::requireMapsInsideFile(const TableDef& def) {
    std::vector<std::pair<RowPointer, const char*>> maps{{def.ownedMap, "usage map"},
                                                         {def.freeMap, "free-space map"}};
    for (const LongValueMaps& lv : def.longValueMaps) {
        if (lv.owned.page != 0) maps.push_back({lv.owned, "long-value usage map"});
        if (lv.free.page != 0) maps.push_back({lv.free, "long-value free-space map"});
    }
    for (const RealIndexDef& idx : def.realIndexes)
        maps.push_back({idx.usageMap, "index usage map"});
    for (const auto& [map, what] : maps) {
        PastEnd past;
        try {
            usageMapPages(tx_.file(), map, what, &past);
        } catch (const Error& e) {
            // Another table's unreadable map is its own damage: this change neither reads
            // nor writes it, and no page of it can be the one appended.
            if (def.page == def_.page || e.code() != ErrorCode::Corrupt) throw;
            continue;
        }
        if (past.count)
            fail(ErrorCode::Corrupt, tx_.file().name() + ": the " + what +
                                         " of the table at page " + std::to_string(def.page) +
                                         " names page " + std::to_string(past.first) +
                                         " past the end of the file");
    }
}

void TableWriter::requireMapsApart() {
    // The lists of pages the check is made of, as the maps' readers share them. Lists of the
    // table's own pages, long values and indexes found apart before, and the very same now
    // (held, so the same address is the same list), are apart still; the free-space map,
    // which most deletes change, is held against the table's pages every time.
    using Pages = std::shared_ptr<const std::vector<std::uint32_t>>;
    auto lists = std::make_shared<std::vector<Pages>>();
    lists->push_back(usageMapPages(tx_.file(), def_.ownedMap, "table usage map"));
    const Pages free = usageMapPages(tx_.file(), def_.freeMap, "free-space map");
    for (const LongValueMaps& lv : def_.longValueMaps)
        if (lv.owned.page != 0)
            lists->push_back(usageMapPages(tx_.file(), lv.owned, "long-value usage map"));
    for (const RealIndexDef& idx : def_.realIndexes)
        lists->push_back(usageMapPages(tx_.file(), idx.usageMap, "index usage map"));
    const std::vector<std::uint32_t>& owned = *(*lists)[0];
    for (std::uint32_t page : *free)
        if (!std::binary_search(owned.begin(), owned.end(), page))
            fail(ErrorCode::Corrupt, tx_.file().name() + ": " + tableLabel(def_) +
                                         ": its free-space map lists page " + std::to_string(page) +
                                         ", which the table does not own");
    const std::uint64_t key = kKeptMapsApart | def_.page;
    if (auto kept = std::static_pointer_cast<const std::vector<Pages>>(tx_.file().kept(key));
        kept && *kept == *lists)
        return;
    // Each page of the table has one use: rows, long values or one index. Each use's pages,
    // sorted and without repeats, are held against those of every use before it. A map's
    // pages come in ascending order, so they are sorted again only when they are not.
    std::vector<std::pair<std::string, std::vector<std::uint32_t>>> uses;
    auto claim = [&](const std::vector<std::uint32_t>& listed, const std::string& what) {
        std::vector<std::uint32_t> pages = listed;
        if (std::adjacent_find(pages.begin(), pages.end(), std::greater_equal<>()) != pages.end()) {
            std::sort(pages.begin(), pages.end());
            pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
        }
        for (auto& [use, theirs] : uses) {
            if (use != what) continue;  // a second map of the same use: its pages join
            std::vector<std::uint32_t> both;
            std::set_union(theirs.begin(), theirs.end(), pages.begin(), pages.end(),
                           std::back_inserter(both));
            pages = std::move(both);
            theirs.clear();
        }
        for (const auto& [use, theirs] : uses) {
            if (use == what) continue;
            auto a = theirs.begin();
            auto b = pages.begin();
            while (a != theirs.end() && b != pages.end()) {
                if (*a < *b) {
                    ++a;
                } else if (*b < *a) {
                    ++b;
                } else {
                    fail(ErrorCode::Corrupt, tx_.file().name() + ": " + tableLabel(def_) +
                                                 ": page " + std::to_string(*a) + " is in its " +
                                                 use + " map and in its " + what + " map");
                }
            }
        }
        uses.emplace_back(what, std::move(pages));
    };
    claim(owned, "usage");
    std::size_t next = 1;
    for (const LongValueMaps& lv : def_.longValueMaps)
        if (lv.owned.page != 0) claim(*(*lists)[next++], "long-value");
    for (std::size_t i = 0; i < def_.realIndexes.size(); ++i)
        claim(*(*lists)[next++], indexLabel(def_, i));
    tx_.file().keep(key, lists);
}

void TableWriter::requireOwned(std::uint32_t page) {
    const std::vector<std::uint32_t>& owned = ownedPages();
    if (!std::binary_search(owned.begin(), owned.end(), page))
        fail(ErrorCode::Corrupt, pageWhere(tx_.file(), page) + " holds a row of " +
                                     tableLabel(def_) + " but is not in its usage map");
}

void TableWriter::requireSoundLongValues() {
    if (longValuesVerified_) return;
    longValuesVerified_ = true;
    std::set<std::uint32_t> mapped;
    for (const LongValueMaps& lv : def_.longValueMaps)
        if (lv.owned.page != 0)
            for (std::uint32_t p : readUsageMap(tx_.file(), lv.owned, "long-value usage map"))
                mapped.insert(p);
    const std::vector<std::string> why = longValueProblems(tx_.file(), def_, mapped, 1);
    if (!why.empty())
        fail(ErrorCode::Corrupt, tx_.file().name() + ": the long values of " + tableLabel(def_) +
                                     " are damaged, so none is freed or added: " + why.front());
}

// New index pages come from the end of the file. The two maps use opposite senses: a set bit in
// the global map means free, while a set bit in the index's map means the page belongs to it.
std::uint32_t TableWriter::allocatePage(RowPointer map) {
    std::uint32_t page = tx_.append();
    globalMapSet(page, false);
    mapSet(map, page, true, "index usage map");
    return page;
}

// Reverses allocatePage(). The page stays in the file, zeroed and marked free, so the numbers of
// the pages after it do not change.
void TableWriter::freePage(std::uint32_t page, RowPointer map) {
    mapSet(map, page, false, "index usage map");
    globalMapSet(page, true);
    std::memset(tx_.modify(page), 0, format::kPageSize);
}

// The result follows the order of def_.columns, so values[i] belongs to def_.columns[i]; keysOf(),
// refuseDuplicates() and update() rely on that. The position is used just for error text, since
// the bytes are passed in separately. Callers decode before freeLongValues() empties the rows that
// the stored row points to.
std::vector<Value> TableWriter::decodeStored(const std::vector<std::uint8_t>& row, RowPointer at) {
    const std::string where = pageWhere(tx_.file(), at.page);
    RowView view(row.data(), row.size(), def_, where);
    std::vector<Value> values;
    values.reserve(def_.columns.size());
    for (const ColumnDef& c : def_.columns) values.push_back(decodeValue(tx_.file(), view, c));
    return values;
}

std::vector<std::optional<std::vector<std::uint8_t>>> TableWriter::keysOf(
    std::span<const Value> values, LetterPositions positions) {
    std::vector<std::optional<std::vector<std::uint8_t>>> keys;
    for (std::size_t i = 0; i < def_.realIndexes.size(); ++i) {
        try {
            keys.push_back(indexKeyOf(def_, def_.realIndexes[i], values, positions));
        } catch (const Error& e) {
            // A value whose key the engine cannot build (a character without a known sort
            // code): the index could not be kept exactly, so nothing is written.
            if (e.code() != ErrorCode::Unsupported) throw;
            fail(ErrorCode::IndexNotKept, tx_.file().name() + ": " + tableLabel(def_) + " " +
                                              indexLabel(def_, i) + ": " + e.detail());
        }
    }
    return keys;
}

IndexWriter TableWriter::indexWriter(std::size_t i) {
    return IndexWriter(tx_, def_, def_.realIndexes[i], *this,
                       tableLabel(def_) + " " + indexLabel(def_, i));
}

// Needs to run before the row is stored or its index entries are added, or the new row would be
// found as its own duplicate. On an update, `old` holds the row's previous keys.
void TableWriter::refuseDuplicates(
    std::span<const Value> values,
    const std::vector<std::optional<std::vector<std::uint8_t>>>& keys,
    const std::vector<std::optional<std::vector<std::uint8_t>>>* old) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const RealIndexDef& idx = def_.realIndexes[i];
        if (!(idx.flags & format::kIdxFlagUnique) || !keys[i]) continue;
        // An unchanged key is already in the index on behalf of this very row, so looking it up
        // would report a false duplicate.
        if (old && (*old)[i] == keys[i]) continue;
        // A key of nulls only is never a duplicate.
        bool allNull = true;
        // Index columns name table columns by number, not by position, hence the inner search. A
        // Boolean column counts as not null whatever isNull says, so an index that includes one is
        // checked even when its other columns are null.
        for (const IndexColumn& ic : idx.columns)
            for (std::size_t c = 0; c < def_.columns.size(); ++c)
                if (def_.columns[c].number == ic.column &&
                    (!values[c].isNull || def_.columns[c].type == format::kTypeBoolean))
                    allNull = false;
        if (allNull) continue;
        if (indexWriter(i).containsKey(*keys[i]))
            fail(ErrorCode::DuplicateKey,
                 tx_.file().name() + ": " + tableLabel(def_) + " " + indexLabel(def_, i) +
                     " allows each key once, and a row with this key exists");
    }
}

// On an update, `old` lets an unchanged key keep its existing entry, which stays right because
// `id` is the row's home and does not change. The skip test mirrors the one in
// removeIndexEntries(), so the two together touch exactly the indexes whose keys differ.
void TableWriter::addIndexEntries(
    const std::vector<std::optional<std::vector<std::uint8_t>>>& keys, RowPointer id,
    const std::vector<std::optional<std::vector<std::uint8_t>>>* old) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!keys[i] || (old && (*old)[i] == keys[i])) continue;
        if (indexWriter(i).insert(indexLeafEntry(*keys[i], id.page, id.row))) {
            // The count of distinct keys ever added; it never goes down.
            std::uint8_t* p = tx_.modify(def_.page);
            // Real index counters lie one after another behind the definition header; the count
            // kept here starts 4 bytes into the record of index i.
            std::uint8_t* counter =
                p + format::kTdefHeaderLength + format::kRealIdxCounterLength * i + 4;
            writeU32(counter, readU32(counter) + 1);
        }
    }
}

void TableWriter::removeIndexEntries(
    const std::vector<std::optional<std::vector<std::uint8_t>>>& keys, RowPointer id,
    const std::vector<std::optional<std::vector<std::uint8_t>>>* now,
    const std::vector<std::optional<std::vector<std::uint8_t>>>& older) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!keys[i] || (now && (*now)[i] == keys[i])) continue;
        const IndexEntry entry = indexLeafEntry(*keys[i], id.page, id.row);
        if (i < older.size() && older[i] && *older[i] != *keys[i]) {
            const IndexEntry olderEntry = indexLeafEntry(*older[i], id.page, id.row);
            indexWriter(i).remove(entry, &olderEntry);
        } else {
            indexWriter(i).remove(entry);
        }
    }
}

void TableWriter::fillAutoNumbers(std::vector<Value>& values) {
    for (std::size_t i = 0; i < def_.columns.size(); ++i) {
        const ColumnDef& c = def_.columns[i];
        if ((c.flags & format::kColFlagAutoGuid) && c.type == format::kTypeGuid &&
            values[i].isNull) {
            values[i] = randomGuid();
            continue;
        }
        if (!(c.flags & format::kColFlagAutoLong) || c.type != format::kTypeLong) continue;
        Value& v = values[i];
        if (v.isNull) {
            // The definition holds the last number handed out.
            if (def_.autonumber >= std::uint32_t(std::numeric_limits<std::int32_t>::max()))
                fail(ErrorCode::InvalidArgument, tx_.file().name() + ": the AutoNumber of table '" +
                                                     text::utf16ToUtf8(def_.name) +
                                                     "' has reached its largest value");
            ++def_.autonumber;
            v.isNull = false;
            v.type = format::kTypeLong;
            v.integer = def_.autonumber;
        } else if (v.integer > 0 && std::uint32_t(v.integer) > def_.autonumber) {
            def_.autonumber = std::uint32_t(v.integer);
        } else {
            continue;
        }
        writeU32(tx_.modify(def_.page) + format::kTdefAutonumberOffset, def_.autonumber);
    }
}

// Building a row can already write pages: buildRow() hands long data to storeLongValue(), which
// stores it and returns the header to put in the row. Checks that may refuse the change therefore
// belong before this call.
std::vector<std::uint8_t> TableWriter::buildStored(std::span<const Value> values) {
    return buildRow(def_, values,
                    [this](const ColumnDef& column, std::span<const std::uint8_t> data) {
                        return storeLongValue(column, data);
                    });
}

RowPointer TableWriter::placeLongValueRow(const LongValueMaps& maps,
                                          const std::vector<std::uint8_t>& row) {
    std::vector<std::uint32_t> owned = readUsageMap(tx_.file(), maps.owned, "long-value usage map");
    if (!owned.empty()) {
        std::uint32_t page = owned.back();
        PageRef p = tx_.file().page(page);
        if (p[0] == format::kPageData &&
            readU32(p.get() + format::kDataOwnerOffset) == format::kLvalOwner) {
            requireSoundLongValues();
            std::vector<Slot> slots = loadSlots(page, PageUse::LongValues);
            // A freed row's slot is taken again (see freeLongValues). A page whose last slot
            // carries flags takes no new row after it: a reader that does not mask the flags
            // off the previous slot's offset would read the new row past its end.
            std::size_t at = slots.size();
            for (std::size_t i = 0; i < slots.size(); ++i)
                if (slots[i].flags == 0 && slots[i].bytes.empty()) {
                    at = i;
                    break;
                }
            if (at < slots.size() || slots.empty() || slots.back().flags == 0) {
                if (at == slots.size())
                    slots.push_back({0, row});
                else
                    slots[at] = {0, row};
                if (fits(slots)) {
                    storeSlots(page, slots);
                    return {page, std::uint8_t(at)};
                }
            }
        }
    }
    std::uint32_t page = tx_.append();
    Page fresh = jet::newDataPage(format::kLvalOwner);
    std::memcpy(tx_.modify(page), fresh.data(), format::kPageSize);
    globalMapSet(page, false);
    mapSet(maps.owned, page, true, "long-value usage map");
    storeSlots(page, {{0, row}});
    return {page, 0};
}

std::array<std::uint8_t, format::kLongValueHeader> TableWriter::storeLongValue(
    const ColumnDef& column, std::span<const std::uint8_t> data) {
    const LongValueMaps* maps = nullptr;
    for (const LongValueMaps& m : def_.longValueMaps)
        if (m.column == column.number) maps = &m;
    if (!maps || maps->owned.page == 0)
        fail(ErrorCode::Unsupported,
             tx_.file().name() + ": column '" + text::utf16ToUtf8(column.name) + "' of table '" +
                 text::utf16ToUtf8(def_.name) + "' has no long-value pages of its own");
    requireSoundLongValues();
    std::array<std::uint8_t, format::kLongValueHeader> header{};
    if (data.size() <= kLongValueRowMax) {
        RowPointer at =
            placeLongValueRow(*maps, std::vector<std::uint8_t>(data.begin(), data.end()));
        writeU32(header.data(),
                 std::uint32_t(data.size()) | (std::uint32_t(format::kLongValueSingle) << 24));
        writeU32(header.data() + format::kLongValuePointerOffset, at.encode());
        return header;
    }
    // A chain, written from its end so that each row knows the next.
    const std::size_t chunk = kLongValueRowMax - 4;
    std::uint32_t next = 0;
    for (std::size_t end = data.size(); end > 0;) {
        std::size_t start = (end - 1) / chunk * chunk;
        std::vector<std::uint8_t> row(4 + (end - start));
        writeU32(row.data(), next);
        std::copy(data.begin() + std::ptrdiff_t(start), data.begin() + std::ptrdiff_t(end),
                  row.begin() + 4);
        next = placeLongValueRow(*maps, row).encode();
        end = start;
    }
    writeU32(header.data(),
             std::uint32_t(data.size()) | (std::uint32_t(format::kLongValueChain) << 24));
    writeU32(header.data() + format::kLongValuePointerOffset, next);
    return header;
}

void TableWriter::freeLongValues(const std::vector<std::uint8_t>& row, RowPointer at) {
    const std::string where = pageWhere(tx_.file(), at.page);
    RowView view(row.data(), row.size(), def_, where);
    for (const ColumnDef& c : def_.columns) {
        if (!c.isLongValue()) continue;
        const std::uint8_t* p;
        std::size_t n;
        if (!view.bytes(c, &p, &n) || n < format::kLongValueHeader) continue;
        const std::uint8_t kind = p[format::kLongValueTypeByte] & format::kLongValueTypeMask;
        if (kind == format::kLongValueInline) continue;
        requireSoundLongValues();
        RowPointer lv = RowPointer::decode(readU32(p + format::kLongValuePointerOffset));
        for (std::uint32_t hop = 0; hop <= tx_.file().pageCount(); ++hop) {
            PageRef page = tx_.file().page(lv.page);
            if (page[0] != format::kPageData ||
                readU32(page.get() + format::kDataOwnerOffset) != format::kLvalOwner)
                fail(ErrorCode::Corrupt, pageWhere(tx_.file(), lv.page) + " holds no long values");
            std::vector<Slot> slots = loadSlots(lv.page, PageUse::LongValues);
            if (lv.row >= slots.size() || slots[lv.row].flags == kDeleted)
                fail(ErrorCode::Corrupt,
                     pageWhere(tx_.file(), lv.page) + ": a long value's row is missing");
            std::uint32_t following = 0;
            if (kind == format::kLongValueChain && slots[lv.row].bytes.size() >= 4)
                following = readU32(slots[lv.row].bytes.data());
            // The row gives its bytes back and keeps its slot as an empty row without flags:
            // rows after it then still end where readers that take the previous slot's raw
            // offset (flags included) expect them to.
            slots[lv.row] = {0, {}};
            storeSlots(lv.page, slots);
            if (following == 0) break;
            lv = RowPointer::decode(following);
        }
    }
}

RowPointer TableWriter::identityOf(RowPointer visible) {
    // Only the row's own slot is needed (the page checked as loadSlots checks it).
    const std::optional<Slot> slot = slotOf(visible.page, visible.row);
    if (slot && slot->flags == format::kRowDeletedFlag) {
        std::optional<RowPointer> home = findHome(visible);
        if (!home)
            fail(ErrorCode::Corrupt, tx_.file().name() + ": a moved row has no pointer to it");
        return *home;
    }
    return visible;
}

const std::vector<std::uint32_t>& TableWriter::ownedPages() {
    // Read once per change: only this writer changes the map while the change lasts, and it
    // keeps the copy in step, so an insert costs the same however large the table is.
    if (!owned_) owned_ = *usageMapPages(tx_.file(), def_.ownedMap, "table usage map");
    return *owned_;
}

std::vector<TableWriter::Slot> TableWriter::loadSlots(std::uint32_t page, PageUse use) {
    std::vector<Slot> slots;
    scanSlots(page, use, &slots);
    return slots;
}

TableWriter::SlotScan TableWriter::scanSlots(std::uint32_t page, PageUse use,
                                             std::vector<Slot>* slots) {
    PageFile& file = tx_.file();
    PageRef p = file.page(page);
    const std::string where = pageWhere(file, page);
    // What the change relies on before it writes: a data page, of this table when its rows
    // are the table's, whose slots and free-space count agree. Anything else is damage, and
    // the change is refused before a page is written.
    if (p[0] != format::kPageData) fail(ErrorCode::Corrupt, where + " is not a data page");
    if (use == PageUse::LongValues &&
        readU32(p.get() + format::kDataOwnerOffset) != format::kLvalOwner)
        fail(ErrorCode::Corrupt, where + " holds no long values");
    if (use == PageUse::TableRows && readU32(p.get() + format::kDataOwnerOffset) != def_.page)
        fail(ErrorCode::Corrupt,
             where + " belongs to the table at page " +
                 std::to_string(readU32(p.get() + format::kDataOwnerOffset)) + ", not to " +
                 text::utf16ToUtf8(def_.name.empty() ? u"this table" : def_.name) + " (page " +
                 std::to_string(def_.page) + ")");
    std::uint16_t n = slotCount(p.get(), where);
    if (slots) slots->assign(n, Slot{});
    std::size_t lowest = format::kPageSize;
    // Whether storeSlots would lay the rows out where they are: each row as long as what is
    // kept of it, and nothing in the slots but its offset and flags.
    bool asStored = p[1] == format::kPageMarker;
    for (std::uint16_t i = 0; i < n; ++i) {
        RowSlot s = readSlot(p.get(), i, where);
        lowest = std::min<std::size_t>(lowest, s.start);
        const std::uint16_t flags = s.raw & kFlagsMask;
        if (s.raw != (s.start | flags)) asStored = false;
        if (flags == kDeleted) {  // deleted rows give their space back
            if (slots) (*slots)[i].flags = flags;
            if (s.end != s.start) asStored = false;
            continue;
        }
        // Map rows are plain rows: a pointer bit there is damage, and rewriting the page
        // would cut the row down to a pointer.
        if (use == PageUse::Map && flags != 0)
            fail(ErrorCode::Corrupt,
                 where + ": row " + std::to_string(i) + " of a map page is marked as moved");
        std::size_t length = s.end - s.start;
        if (flags == format::kRowOverflowFlag && length > 4) {
            length = 4;
            asStored = false;
        }
        if (slots) {
            (*slots)[i].flags = flags;
            (*slots)[i].bytes.assign(p.get() + s.start, p.get() + s.start + length);
        }
    }
    const std::size_t tableEnd = format::kDataRowTableOffset + 2u * n;
    const std::uint16_t freeSpace = readU16(p.get() + format::kDataFreeSpaceOffset);
    if (lowest < tableEnd || freeSpace != lowest - tableEnd)
        fail(ErrorCode::Corrupt, where + ": its free-space count (" + std::to_string(freeSpace) +
                                     ") does not match its rows (" +
                                     std::to_string(lowest < tableEnd ? 0 : lowest - tableEnd) +
                                     " bytes free)");
    return {n, lowest, asStored};
}

std::optional<bool> TableWriter::appendInPlace(std::uint32_t page,
                                               const std::vector<std::uint8_t>& row,
                                               std::uint16_t flags, std::uint8_t& at) {
    const SlotScan scan = scanSlots(page, PageUse::TableRows, nullptr);
    if (!scan.asStored) return std::nullopt;
    // The test fits() makes of the slots with the row added, on rows that fill the page from
    // its end without gaps.
    const std::size_t tableEnd = format::kDataRowTableOffset + 2u * scan.count;
    if (scan.count + 1u > format::kMaxRowsPerPage || tableEnd + 2 + row.size() > scan.lowest)
        return false;
    std::uint8_t* p = tx_.modify(page);
    const std::size_t pos = scan.lowest - row.size();
    if (!row.empty()) std::memcpy(p + pos, row.data(), row.size());
    writeU16(p + tableEnd, std::uint16_t(pos | flags));
    writeU16(p + format::kDataRowCountOffset, std::uint16_t(scan.count + 1));
    writeU16(p + format::kDataFreeSpaceOffset, std::uint16_t(pos - (tableEnd + 2)));
    at = std::uint8_t(scan.count);
    return true;
}

std::optional<TableWriter::Slot> TableWriter::slotOf(std::uint32_t page, std::size_t row) {
    const SlotScan scan = scanSlots(page, PageUse::TableRows, nullptr);
    if (row >= scan.count) return std::nullopt;
    // As loadSlots keeps it; the scan has checked the slot's bounds.
    PageRef p = tx_.file().page(page);
    const RowSlot at = slotAt(p.get(), std::uint16_t(row));
    Slot slot;
    slot.flags = at.raw & kFlagsMask;
    if (slot.flags == kDeleted) return slot;
    std::size_t length = at.end - at.start;
    if (slot.flags == format::kRowOverflowFlag) length = std::min<std::size_t>(length, 4);
    slot.bytes.assign(p.get() + at.start, p.get() + at.start + length);
    return slot;
}

// Counts 2 bytes for every slot, deleted ones included, as they stay in the slot table. The row
// limit matters for pages of tiny or empty rows, which could otherwise pass on size alone.
bool TableWriter::fits(const std::vector<Slot>& slots) {
    if (slots.size() > format::kMaxRowsPerPage) return false;
    std::size_t need = format::kDataRowTableOffset + 2 * slots.size();
    for (const auto& s : slots) need += s.bytes.size();
    return need <= format::kPageSize;
}

// Rebuilds the whole page, packing rows from its end downwards in slot order, which closes the
// gaps left by deleted or shortened rows. Row i ends where row i - 1 starts, so order sets the
// bounds.
void TableWriter::storeSlots(std::uint32_t page, const std::vector<Slot>& slots) {
    if (!fits(slots))
        fail(ErrorCode::InvalidArgument,
             pageWhere(tx_.file(), page) + ": rows do not fit the page");
    std::uint8_t* p = tx_.modify(page);
    std::uint8_t header[8];
    std::memcpy(header, p + format::kDataOwnerOffset, 8);  // owner and the unknown word stay
    std::memset(p, 0, format::kPageSize);
    p[0] = format::kPageData;
    p[1] = format::kPageMarker;
    std::memcpy(p + format::kDataOwnerOffset, header, 8);
    writeU16(p + format::kDataRowCountOffset, std::uint16_t(slots.size()));
    std::size_t pos = format::kPageSize;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        // Rows of 100, 0 and 50 bytes start at kPageSize - 100, kPageSize - 100 and kPageSize -
        // 150. The empty one repeats the offset before it and so has length zero.
        pos -= slots[i].bytes.size();
        if (!slots[i].bytes.empty())
            std::memcpy(p + pos, slots[i].bytes.data(), slots[i].bytes.size());
        writeU16(p + format::kDataRowTableOffset + 2 * i, std::uint16_t(pos | slots[i].flags));
    }
    writeU16(p + format::kDataFreeSpaceOffset,
             std::uint16_t(pos - (format::kDataRowTableOffset + 2 * slots.size())));
}

// Makes an empty bitmap page for a reference map. It is marked used in the global map, but the
// caller must store its number in the map row.
std::uint32_t TableWriter::newBitmapPage() {
    std::uint32_t page = tx_.append();
    std::uint8_t* p = tx_.modify(page);
    p[0] = format::kPageUsageMap;
    p[1] = format::kPageMarker;
    globalMapSet(page, false);
    return page;
}

// Sets or clears one page's bit in a usage map and writes the map row back. An inline map holds a
// start page and a bitmap of the pages from there on; a reference map holds the numbers of
// separate bitmap pages.
void TableWriter::mapSet(RowPointer map, std::uint32_t page, bool present, const char* what) {
    PageFile& file = tx_.file();
    std::vector<std::uint8_t> row = readRowBytes(file, map, what);
    if (row.empty() ||
        (row[0] == format::kMapInline && row.size() <= format::kMapInlineBitmapOffset))
        fail(ErrorCode::Corrupt, file.name() + ": the " + what + " is too short");
    if (row[0] == format::kMapReference) {
        referenceMapSet(row, page, present, what);
    } else if (row[0] != format::kMapInline) {
        fail(ErrorCode::Unsupported, file.name() + ": the " + what + " has an unknown map type");
    } else {
        std::uint32_t start = readU32(row.data() + format::kMapInlineStartOffset);
        std::uint64_t capacity = std::uint64_t(row.size() - format::kMapInlineBitmapOffset) * 8;
        if (page < start || page >= start + capacity) {
            // A page outside the window is not in the map, so there is nothing to clear.
            if (!present) return;
            // Move the map's window so that it covers every page it holds and the new one.
            std::vector<std::uint32_t> pages = readUsageMap(file, map, what);
            pages.push_back(page);
            // The start is rounded down to a multiple of 8. With pages 1003 and 1010 held and 1500
            // added, it becomes 1000 and the span is 500; a 64-byte bitmap covers 512 pages, so
            // 1500 fits as byte 62, bit 4. Adding 1700 instead would need bit 700 and turn the map
            // into a reference map.
            std::uint32_t newStart = *std::min_element(pages.begin(), pages.end()) & ~7u;
            std::uint32_t last = *std::max_element(pages.begin(), pages.end());
            if (last - newStart < capacity) {
                // Bits are relative to the start page, so after moving it the old bitmap is void
                // and is written anew from the page list.
                std::fill(row.begin() + format::kMapInlineBitmapOffset, row.end(), 0);
                writeU32(row.data() + format::kMapInlineStartOffset, newStart);
                for (std::uint32_t p : pages) {
                    std::uint32_t bit = p - newStart;
                    row[format::kMapInlineBitmapOffset + bit / 8] |= std::uint8_t(1u << (bit % 8));
                }
            } else {
                // Too many pages for one row: the map becomes a reference map, a row of
                // pointers to bitmap pages that each cover 32736 pages.
                std::vector<std::uint8_t> ref(row.size(), 0);
                ref[0] = format::kMapReference;
                for (std::uint32_t p : pages) referenceMapSet(ref, p, true, what);
                row = std::move(ref);
            }
        } else {
            std::uint32_t bit = page - start;
            std::uint8_t& b = row[format::kMapInlineBitmapOffset + bit / 8];
            if (present)
                b |= std::uint8_t(1u << (bit % 8));
            else
                b &= std::uint8_t(~(1u << (bit % 8)));
        }
    }
    // Loaded as late as this because referenceMapSet() may add a bitmap page and so rewrite the
    // global map's page. If this map row lies on that page too, a list loaded earlier would undo
    // the change.
    std::vector<Slot> slots = loadSlots(map.page, PageUse::Map);
    if (map.row >= slots.size())
        fail(ErrorCode::Corrupt, file.name() + ": the " + what + " row is missing");
    slots[map.row].bytes = std::move(row);
    storeSlots(map.page, slots);
}

void TableWriter::referenceMapSet(std::vector<std::uint8_t>& row, std::uint32_t page, bool present,
                                  const char* what) {
    std::size_t entry = page / format::kMapPagesPerReferencePage;
    std::size_t at = 1 + 4 * entry;
    if (at + 4 > row.size())
        fail(ErrorCode::FileFull,
             tx_.file().name() + ": the " + what + " cannot cover page " + std::to_string(page));
    std::uint32_t bitmapPage = readU32(row.data() + at);
    if (bitmapPage == 0) {
        if (!present) return;
        bitmapPage = newBitmapPage();
        writeU32(row.data() + at, bitmapPage);
    }
    std::uint32_t bit = page - std::uint32_t(entry) * format::kMapPagesPerReferencePage;
    std::uint8_t* p = tx_.modify(bitmapPage);
    if (p[0] != format::kPageUsageMap)
        fail(ErrorCode::Corrupt, tx_.file().name() + ": the " + what + " names page " +
                                     std::to_string(bitmapPage) + " which is not a usage-map page");
    std::uint8_t& b = p[format::kMapReferenceBitmapOffset + bit / 8];
    if (present)
        b |= std::uint8_t(1u << (bit % 8));
    else
        b &= std::uint8_t(~(1u << (bit % 8)));
}

void TableWriter::globalMapSet(std::uint32_t page, bool free) {
    PageFile& file = tx_.file();
    std::vector<Slot> slots = loadSlots(format::kGlobalMapPage, PageUse::Map);
    if (slots.empty() || slots[0].bytes.empty())
        fail(ErrorCode::Corrupt, file.name() + ": the database's page map (page 1) has no row 0");
    std::vector<std::uint8_t>& row = slots[0].bytes;
    if (row[0] == format::kMapReference) {
        globalReferenceSet(row, page, free);
        storeSlots(format::kGlobalMapPage, slots);
        return;
    }
    if (row[0] != format::kMapInline || row.size() <= format::kMapInlineBitmapOffset)
        fail(ErrorCode::Unsupported,
             file.name() + ": the database's page map is of a kind this engine does not know");
    std::uint32_t start = readU32(row.data() + format::kMapInlineStartOffset);
    // The pages before the map's start are in use for good (the start moves forward as the
    // file grows, and nothing goes back for them): a page freed there stays unused until
    // the file is compacted, and there is nothing to mark.
    if (page < start) return;
    std::uint32_t bit = page - start;
    if (format::kMapInlineBitmapOffset + bit / 8 >= row.size()) {
        // Pages past the map's reach are free already.
        if (free) return;
        // Jet grows the map row as the file grows, as far as the map's page holds it...
        while (format::kMapInlineBitmapOffset + bit / 8 >= row.size()) {
            row.push_back(format::kGlobalMapAllFree);
            if (!fits(slots)) {
                row.pop_back();
                break;
            }
        }
        if (format::kMapInlineBitmapOffset + bit / 8 >= row.size()) {
            // ... and then moves its start forward, so that the window ends half a window
            // past the new page. The free pages the window leaves behind are in use for good.
            const std::uint32_t capacity =
                std::uint32_t(row.size() - format::kMapInlineBitmapOffset) * 8;
            const std::uint32_t newStart = start + ((page - capacity / 2 - start) & ~7u);
            std::vector<std::uint8_t> moved(row.size() - format::kMapInlineBitmapOffset,
                                            format::kGlobalMapAllFree);
            const std::uint32_t shift = (newStart - start) / 8;
            for (std::size_t b = 0; b + shift + format::kMapInlineBitmapOffset < row.size(); ++b)
                moved[b] = row[format::kMapInlineBitmapOffset + shift + b];
            std::copy(moved.begin(), moved.end(), row.begin() + format::kMapInlineBitmapOffset);
            writeU32(row.data() + format::kMapInlineStartOffset, newStart);
            bit = page - newStart;
        }
    }
    if (free)
        row[format::kMapInlineBitmapOffset + bit / 8] |= std::uint8_t(1u << (bit % 8));
    else
        row[format::kMapInlineBitmapOffset + bit / 8] &= std::uint8_t(~(1u << (bit % 8)));
    storeSlots(format::kGlobalMapPage, slots);
}

void TableWriter::globalReferenceSet(std::vector<std::uint8_t>& row, std::uint32_t page,
                                     bool free) {
    PageFile& file = tx_.file();
    const std::size_t entry = page / format::kMapPagesPerReferencePage;
    const std::size_t at = 1 + 4 * entry;
    if (at + 4 > row.size())
        fail(ErrorCode::FileFull,
             file.name() + ": the database's page map cannot cover page " + std::to_string(page));
    std::uint32_t bitmapPage = readU32(row.data() + at);
    if (bitmapPage == 0) {
        // A range without a bitmap page is free.
        if (free) return;
        bitmapPage = tx_.append();
        std::uint8_t* p = tx_.modify(bitmapPage);
        p[0] = format::kPageUsageMap;
        p[1] = format::kPageMarker;
        std::fill(p + format::kMapReferenceBitmapOffset, p + format::kPageSize,
                  format::kGlobalMapAllFree);
        writeU32(row.data() + at, bitmapPage);
        // The bitmap page is in use too: on its own bitmap, or on the next range's.
        globalReferenceSet(row, bitmapPage, false);
    }
    if (bitmapPage >= file.pageCount())
        fail(ErrorCode::Corrupt, file.name() + ": the database's page map names bitmap page " +
                                     std::to_string(bitmapPage) + " outside the file");
    std::uint8_t* p = tx_.modify(bitmapPage);
    if (p[0] != format::kPageUsageMap)
        fail(ErrorCode::Corrupt, file.name() + ": the database's page map names page " +
                                     std::to_string(bitmapPage) + " which is not a usage-map page");
    const std::uint32_t bit = page - std::uint32_t(entry) * format::kMapPagesPerReferencePage;
    std::uint8_t& b = p[format::kMapReferenceBitmapOffset + bit / 8];
    if (free)
        b |= std::uint8_t(1u << (bit % 8));
    else
        b &= std::uint8_t(~(1u << (bit % 8)));
}

// Adds an empty data page to the table. It is entered in three maps: used in the global one, owned
// by the table, and with room for rows.
std::uint32_t TableWriter::newDataPage() {
    std::uint32_t page = tx_.append();
    Page fresh = jet::newDataPage(def_.page);
    std::memcpy(tx_.modify(page), fresh.data(), format::kPageSize);
    globalMapSet(page, false);
    mapSet(def_.ownedMap, page, true, "table usage map");
    // The cached list must stay in ascending order, since rowBytes() searches it by halves and
    // place() takes its last element as the newest page.
    if (owned_) owned_->insert(std::upper_bound(owned_->begin(), owned_->end(), page), page);
    mapSet(def_.freeMap, page, true, "table free-space map");
    return page;
}

// Changes the count on the definition page and in def_ together; the sum is taken in 64 bits so
// that a negative delta is not turned into a huge unsigned one.
void TableWriter::addToRowCount(int delta) {
    std::uint8_t* p = tx_.modify(def_.page);
    std::uint32_t count = readU32(p + format::kTdefRowCountOffset);
    if (delta < 0 && count == 0) return;  // stale counts in old files: never wrap
    count = std::uint32_t(std::int64_t(count) + delta);
    writeU32(p + format::kTdefRowCountOffset, count);
    def_.rowCount = count;
}

RowPointer TableWriter::place(const std::vector<std::uint8_t>& row, std::uint16_t flags,
                              std::uint32_t preferredPage) {
    std::vector<std::uint32_t> candidates;
    if (preferredPage) candidates.push_back(preferredPage);
    const std::uint32_t last = ownedPages().empty() ? 0 : ownedPages().back();
    if (!ownedPages().empty() && last != preferredPage) candidates.push_back(last);
    for (std::uint32_t page : candidates) {
        // Where the rows lie as storeSlots lays them out, the row is added in place: the page
        // comes out as storeSlots would write it, without copying its rows twice.
        std::uint8_t at = 0;
        std::optional<bool> added = appendInPlace(page, row, flags, at);
        if (added && *added) return {page, at};
        if (!added) {
            std::vector<Slot> slots = loadSlots(page);
            slots.push_back({flags, row});
            if (fits(slots)) {
                storeSlots(page, slots);
                return {page, std::uint8_t(slots.size() - 1)};
            }
        }
        if (!ownedPages().empty() && page == last)
            mapSet(def_.freeMap, page, false, "table free-space map");
    }
    std::uint32_t page = newDataPage();
    std::vector<Slot> slots{{flags, row}};
    storeSlots(page, slots);
    return {page, 0};
}

RowPointer TableWriter::insert(std::span<const Value> given, const std::vector<bool>* set) {
    if (given.size() != def_.columns.size() || (set && set->size() != given.size()))
        fail(ErrorCode::InvalidArgument, std::to_string(given.size()) + " values given for the " +
                                             std::to_string(def_.columns.size()) +
                                             " columns of a row");
    std::vector<Value> values(given.begin(), given.end());
    applyDefaults(values, set);
    fillAutoNumbers(values);
    requireValues(values);
    requireParents(values, nullptr);
    auto keys = keysOf(values);
    refuseDuplicates(values, keys, nullptr);
    std::vector<std::uint8_t> row = buildStored(values);
    RowPointer at = place(row, 0, 0);
    addIndexEntries(keys, at, nullptr);
    addToRowCount(+1);
    return at;
}

std::optional<std::vector<std::uint8_t>> TableWriter::rowBytes(RowPointer visible) {
    const std::vector<std::uint32_t>& owned = ownedPages();
    if (!std::binary_search(owned.begin(), owned.end(), visible.page)) return std::nullopt;
    std::optional<Slot> s = slotOf(visible.page, visible.row);
    if (!s || (s->flags & format::kRowOverflowFlag)) return std::nullopt;
    return std::move(s->bytes);
}

std::vector<Value> TableWriter::storedValues(RowPointer visible) {
    std::optional<std::vector<std::uint8_t>> row = rowBytes(visible);
    if (!row) fail(ErrorCode::Conflict, tx_.file().name() + ": the row is no longer there");
    return decodeStored(*row, visible);
}

// Finds the slot that points to a moved row by reading the table's pages in order, since the moved
// row holds no link back. The cost grows with the table, so callers ask just for rows that carry
// the moved flag.
std::optional<RowPointer> TableWriter::findHome(RowPointer target) {
    const std::vector<std::uint32_t> owned = ownedPages();  // a copy: placing rows may add pages
    for (std::uint32_t page : owned) {
        std::vector<Slot> slots = loadSlots(page);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const Slot& s = slots[i];
            if (s.flags != format::kRowOverflowFlag || s.bytes.size() < 4) continue;
            if (RowPointer::decode(readU32(s.bytes.data())) == target)
                return RowPointer{page, std::uint8_t(i)};
        }
    }
    return std::nullopt;
}

RowPointer TableWriter::update(RowPointer visible, std::span<const Value> given) {
    if (given.size() != def_.columns.size())
        fail(ErrorCode::InvalidArgument, std::to_string(given.size()) + " values given for the " +
                                             std::to_string(def_.columns.size()) +
                                             " columns of a row");
    requireOwned(visible.page);
    std::vector<Slot> before = loadSlots(visible.page);
    if (visible.row >= before.size() || (before[visible.row].flags & format::kRowOverflowFlag))
        fail(ErrorCode::Conflict, tx_.file().name() + ": the row to change is no longer there");
    const std::vector<std::uint8_t> oldRow = before[visible.row].bytes;
    std::vector<Value> oldValues = decodeStored(oldRow, visible);
    std::vector<Value> values(given.begin(), given.end());
    for (std::size_t i = 0; i < def_.columns.size(); ++i)
        if (def_.columns[i].flags & (format::kColFlagAutoLong | format::kColFlagAutoGuid))
            values[i] = oldValues[i];  // an AutoNumber stays
    requireValues(values);
    requireParents(values, &oldValues);
    auto oldKeys = keysOf(oldValues);
    auto newKeys = keysOf(values);
    refuseDuplicates(values, newKeys, &oldKeys);
    const RowPointer at = replaceRow(visible, oldRow, values, oldKeys, newKeys);
    keepChildren(oldValues, &values, at);
    return at;
}

RowPointer TableWriter::replaceRow(
    RowPointer visible, const std::vector<std::uint8_t>& oldRow, const std::vector<Value>& values,
    const std::vector<std::optional<std::vector<std::uint8_t>>>& oldKeys,
    const std::vector<std::optional<std::vector<std::uint8_t>>>& newKeys) {
    const RowPointer id = identityOf(visible);
    removeIndexEntries(oldKeys, id, &newKeys,
                       keysOf(decodeStored(oldRow, visible), LetterPositions::OlderJet));
    freeLongValues(oldRow, visible);
    std::vector<std::uint8_t> row = buildStored(values);
    addIndexEntries(newKeys, id, &oldKeys);
    std::vector<Slot> slots = loadSlots(visible.page);
    const bool isTarget = slots[visible.row].flags & format::kRowDeletedFlag;
    std::vector<Slot> changed = slots;
    changed[visible.row].bytes = row;
    if (fits(changed)) {
        storeSlots(visible.page, changed);
        return visible;
    }
    // The row no longer fits its page: it moves, and its first slot keeps a pointer to it
    // (row number, then the 3-byte page), as Jet does.
    if (isTarget) {
        std::optional<RowPointer> home = findHome(visible);
        if (!home)
            fail(ErrorCode::Corrupt, tx_.file().name() + ": a moved row has no pointer to it");
        slots[visible.row] = {kDeleted, {}};
        storeSlots(visible.page, slots);
        mapSet(def_.freeMap, visible.page, true, "table free-space map");
        RowPointer target = place(row, format::kRowDeletedFlag, visible.page);
        std::vector<Slot> homeSlots = loadSlots(home->page);
        homeSlots[home->row].bytes.assign(4, 0);
        writeU32(homeSlots[home->row].bytes.data(), target.encode());
        storeSlots(home->page, homeSlots);
        return target;
    }
    slots[visible.row] = {format::kRowOverflowFlag, std::vector<std::uint8_t>(4, 0)};
    storeSlots(visible.page, slots);
    RowPointer target = place(row, format::kRowDeletedFlag, visible.page);
    std::vector<Slot> homeSlots = loadSlots(visible.page);
    writeU32(homeSlots[visible.row].bytes.data(), target.encode());
    storeSlots(visible.page, homeSlots);
    return target;
}

void TableWriter::remove(RowPointer visible) {
    requireOwned(visible.page);
    std::optional<Slot> before = slotOf(visible.page, visible.row);
    if (!before || (before->flags & format::kRowOverflowFlag))
        fail(ErrorCode::Conflict, tx_.file().name() + ": the row to delete is no longer there");
    const std::vector<std::uint8_t> oldRow = std::move(before->bytes);
    const std::vector<Value> oldValues = decodeStored(oldRow, visible);
    removing_.push_back(visible);
    keepChildren(oldValues, nullptr, visible);
    removing_.pop_back();
    removeIndexEntries(keysOf(oldValues), identityOf(visible), nullptr,
                       keysOf(oldValues, LetterPositions::OlderJet));
    freeLongValues(oldRow, visible);
    std::vector<Slot> slots = loadSlots(visible.page);
    const bool isTarget = slots[visible.row].flags & format::kRowDeletedFlag;
    std::optional<RowPointer> home;
    if (isTarget) home = findHome(visible);
    slots[visible.row] = {kDeleted, {}};
    storeSlots(visible.page, slots);
    mapSet(def_.freeMap, visible.page, true, "table free-space map");
    if (home) {
        std::vector<Slot> homeSlots = loadSlots(home->page);
        homeSlots[home->row] = {kDeleted, {}};
        storeSlots(home->page, homeSlots);
        mapSet(def_.freeMap, home->page, true, "table free-space map");
    }
    addToRowCount(-1);
}

}  // namespace jet
