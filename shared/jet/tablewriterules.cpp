// Jet's rules on values and relationships, as TableWriter keeps them (see tablewrite.h).
#include <algorithm>
#include <mutex>
#include <random>

#include "jet/collation.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/pagememo.h"
#include "jet/tabledefread.h"
#include "jet/tablescan.h"
#include "jet/tablewrite.h"
#include "jet/transaction.h"
#include "text/utf.h"

namespace jet {

// Keeps the rules that a changed row's own values must meet, and those that tie the row to other
// tables. loadRules fills rules_, parents_ and children_, which the other methods then read. On
// the value side, applyDefaults fills what the caller left out and requireValues refuses the NULLs
// that remain. On the relationship side, requireParents looks up the row's references in parent
// tables, while keepChildren finds the rows that refer to a changed or deleted key and either
// refuses or hands them to cascade. cascade changes those rows through a TableWriter on the same
// Transaction, so a failure at any depth concerns the whole change.
std::string tableLabel(const TableDef& def);

namespace {

// Deep enough for any design Access lets one draw; a deeper chain is a loop.
constexpr std::size_t kMaxCascadeDepth = 16;
// Rows of a table that refers to itself, each deleted because the one before refers to it.
constexpr std::size_t kMaxSelfCascade = 1000;

std::string nameText(std::u16string_view s) {
    return "'" + text::utf16ToUtf8(s) + "'";
}

}  // namespace

// Takes 16 bytes from two 64-bit draws, then overwrites the six bits that mark version and
// variant, which leaves 122 random bits. The generator is seeded once per process and shared by
// all callers; each draw alters its state, so draws happen under the lock.
Value randomGuid() {
    static std::mutex lock;
    static std::mt19937_64 generator{[] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }()};
    Value v;
    v.type = format::kTypeGuid;
    v.isNull = false;
    v.bytes.resize(16);
    {
        std::lock_guard<std::mutex> guard(lock);
        for (std::size_t i = 0; i < 16; i += 8) {
            const std::uint64_t r = generator();
            for (std::size_t b = 0; b < 8; ++b) v.bytes[i + b] = std::uint8_t(r >> (8 * b));
        }
    }
    // A random (version 4) GUID: the version in the high half of the third group, stored
    // little-endian, and the variant's two bits at the start of the fourth.
    v.bytes[7] = std::uint8_t((v.bytes[7] & 0x0F) | 0x40);
    // Keeps the low six bits and forces the top two to binary 10: 0xFF becomes 0xBF, 0x12 becomes
    // 0x92.
    v.bytes[8] = std::uint8_t((v.bytes[8] & 0x3F) | 0x80);
    return v;
}

std::string TableWriter::columnLabel(std::size_t column) const {
    return tx_.file().name() + ": " + tableLabel(def_) + " column " +
           nameText(def_.columns[column].name);
}

// Finds this table in the catalogue by its definition page, then takes its name from there,
// because relationships name their tables rather than give pages. A relationship that cannot be
// followed is not an error here: the reason goes into link.unusable, and requireUsable throws it
// once a change depends on that link.
void TableWriter::loadRules(const TableDef& catalog, const std::vector<CatalogEntry>& tables) {
    // Sized before the early return below, so rules_ stays parallel to def_.columns even for a
    // table the catalogue does not list.
    rules_.assign(def_.columns.size(), ColumnRule{});
    const CatalogEntry* mine = nullptr;
    for (const CatalogEntry& e : tables)
        if (e.kind != TableKind::Linked && e.tdefPage() == def_.page) mine = &e;
    if (!mine) return;  // a table outside the catalog has no properties or relationships
    def_.name = mine->name;
    rules_ = readColumnRules(tx_.file(), catalog, *mine, def_);
    PageFile& file = tx_.file();
    const std::shared_ptr<const std::vector<Relationship>> relationships =
        keptOverPages<std::vector<Relationship>>(file, kKeptRelationships, [&] {
            return readRelationships(file, *keptCatalogTables(file));
        });
    for (const Relationship& r : *relationships) {
        if (!r.enforced()) continue;
        const bool child = textEquals(r.child, def_.name);
        const bool parent = textEquals(r.parent, def_.name);
        if (!child && !parent) continue;
        // Side 0 makes the link in which this table is the child, side 1 the one in which it is
        // the parent. A table that refers to itself passes both tests and so gets a link in
        // parents_ and another in children_, with mine and theirs swapped.
        for (int side = 0; side < 2; ++side) {
            const bool asChild = side == 0;
            if (asChild ? !child : !parent) continue;
            Link link;
            link.rel = r;
            link.self = child && parent;
            const std::u16string& other = asChild ? r.parent : r.child;
            const auto& myColumns = asChild ? r.childColumns : r.parentColumns;
            const auto& theirColumns = asChild ? r.parentColumns : r.childColumns;
            const CatalogEntry* found = nullptr;
            for (const CatalogEntry& e : tables)
                if (textEquals(e.name, other)) found = &e;
            std::optional<std::vector<std::size_t>> mineAt = columnPositions(def_, myColumns);
            if (!mineAt) {
                link.unusable = "names a column this table does not have";
            } else {
                link.mine = *mineAt;
            }
            if (!found) {
                link.unusable = "names a table " + nameText(other) + " the database does not hold";
            } else if (found->kind == TableKind::Linked) {
                // A linked table's rows are in another database, so there is no definition page in
                // this file to read.
                link.unusable = "names the linked table " + nameText(other);
            } else if (link.unusable.empty()) {
                link.otherPage = found->tdefPage();
                // For a self-reference this is a copy of def_ as it stands now; parentHas and
                // childRows use the live def_ instead.
                link.otherDef = link.self ? def_ : readTableDef(tx_.file(), link.otherPage);
                link.otherDef->name = found->name;
                std::optional<std::vector<std::size_t>> at =
                    columnPositions(*link.otherDef, theirColumns);
                if (!at)
                    link.unusable = "names a column table " + nameText(other) + " does not have";
                else
                    link.theirs = *at;
            }
            (asChild ? parents_ : children_).push_back(std::move(link));
        }
    }
}

// With `given`, the caller's flag decides, so a column set explicitly to NULL stays NULL; without
// it, any NULL takes the default. Both `values` and `given` need an entry for each column of def_.
void TableWriter::applyDefaults(std::vector<Value>& values, const std::vector<bool>* given) {
    std::optional<double> now;
    for (std::size_t i = 0; i < def_.columns.size(); ++i) {
        const bool set = given ? (*given)[i] : !values[i].isNull;
        if (set || !rules_[i].defaultValue) continue;
        // An AutoNumber gets its value from the table's counter or a random GUID, so a default
        // must not fill it first.
        if (def_.columns[i].flags & (format::kColFlagAutoLong | format::kColFlagAutoGuid)) continue;
        // The clock is read at most once per row, and only if a default is evaluated, so two
        // columns that default to the current time get the same instant.
        if (!now) now = localNowDays();
        std::optional<Value> v;
        try {
            v = evaluateDefault(def_.columns[i], *rules_[i].defaultValue, *now);
        } catch (const Error& e) {
            // Same error code as the evaluation gave, with the file, table and column put in
            // front, which the evaluator's detail alone may not tell.
            fail(e.code(), columnLabel(i) + ": " + e.detail());
        }
        if (!v)
            failAbout(ErrorCode::RuleNotKept, text::utf16ToUtf8(def_.columns[i].name),
                      columnLabel(i) + " has the default value " +
                          text::utf16ToUtf8(*rules_[i].defaultValue) +
                          ", which this engine cannot evaluate; nothing was written");
        values[i] = std::move(*v);
    }
}

// Judges the row as it would be stored, so defaults and AutoNumbers must already be filled in;
// otherwise a primary key on a new AutoNumber would be refused as NULL.
void TableWriter::requireValues(const std::vector<Value>& values) {
    // A Yes/No column has no NULL in Jet: an unset one reads as No, so it never counts as missing.
    auto isNull = [&](std::size_t i) {
        return values[i].isNull && def_.columns[i].type != format::kTypeBoolean;
    };
    for (std::size_t i = 0; i < def_.columns.size(); ++i)
        if (rules_[i].required && isNull(i))
            failAbout(ErrorCode::ValueRequired, text::utf16ToUtf8(def_.columns[i].name),
                      columnLabel(i) + " is Required, and the row leaves it NULL");
    for (std::size_t r = 0; r < def_.realIndexes.size(); ++r) {
        const RealIndexDef& idx = def_.realIndexes[r];
        std::string what;
        if (idx.flags & format::kIdxFlagRequired) what = "a Required index";
        // Being the primary key is a property of the logical index, while the columns belong to
        // the real index it points to, hence the join through realIndex. Where both reasons hold,
        // the primary key's wording replaces the Required one.
        for (const LogicalIndexDef& l : def_.indexes)
            if (l.realIndex == r && l.indexType == format::kIndexTypePrimaryKey)
                what = "the primary key " + nameText(l.name);
        if (what.empty()) continue;
        for (const IndexColumn& ic : idx.columns)
            for (std::size_t i = 0; i < def_.columns.size(); ++i)
                if (def_.columns[i].number == ic.column && isNull(i))
                    failAbout(
                        ErrorCode::ValueRequired, text::utf16ToUtf8(def_.columns[i].name),
                        columnLabel(i) + " is part of " + what + ", and the row leaves it NULL");
    }
}

// `old` is the row before an update, or null when there is none to compare with.
void TableWriter::requireParents(const std::vector<Value>& values, const std::vector<Value>* old) {
    if (cascading_) return;  // the parent's change sets exactly the parent's key
    for (Link& link : parents_) {
        std::optional<std::u16string> key = referenceKey(def_, values, link.mine);
        if (!key) continue;  // a row with a NULL in its reference refers to nothing
        // An unchanged reference is not looked up again. This spares a scan of the parent, and a
        // row whose parent is already missing can still have its other columns edited.
        if (old && referenceKey(def_, *old, link.mine) == key) continue;
        requireUsable(link);
        if (!parentHas(link, *key))
            failAbout(ErrorCode::NoParentRecord, text::utf16ToUtf8(link.rel.parent),
                      tx_.file().name() + ": " + tableLabel(def_) +
                          " refers through relationship " + nameText(link.rel.name) +
                          " to a record of table " + nameText(link.rel.parent) +
                          " that does not exist");
    }
}

// Answers from a set of all the parent's keys, built by one full scan. Inserting 1000 rows thus
// scans another table once, but scans this table each time when the link refers to itself.
bool TableWriter::parentHas(Link& link, const std::u16string& key) {
    if (link.parentKeys) return link.parentKeys->count(key) != 0;
    std::set<std::u16string> keys;
    const TableDef& parent = link.self ? def_ : *link.otherDef;
    TableScan scan(tx_.file(), parent);
    std::vector<Value> values(parent.columns.size());
    while (scan.next()) {
        // Only the key columns are decoded; the other entries of `values` stay as constructed, and
        // referenceKey is given only the positions in link.theirs.
        for (std::size_t c : link.theirs)
            values[c] = decodeValue(tx_.file(), scan.row(), parent.columns[c]);
        if (std::optional<std::u16string> k = referenceKey(parent, values, link.theirs))
            keys.insert(std::move(*k));
    }
    // Looked up before the move below, which would leave `keys` without its contents.
    const bool found = keys.count(key) != 0;
    // The parent of another table does not change while this writer lives; its own rows do.
    if (!link.self) link.parentKeys = std::move(keys);
    return found;
}

// Scans the whole child table and returns positions instead of acting on rows as it meets them, so
// the caller's changes do not disturb a scan in progress.
std::vector<RowPointer> TableWriter::childRows(Link& link, const std::u16string& key,
                                               std::optional<RowPointer> except) {
    std::vector<RowPointer> rows;
    const TableDef& child = link.self ? def_ : *link.otherDef;
    TableScan scan(tx_.file(), child);
    std::vector<Value> values(child.columns.size());
    while (scan.next()) {
        // The row being changed may refer to itself; that reference must not block its own delete
        // or be cascaded into.
        if (except && scan.position() == *except) continue;
        // Without this, rows that refer to each other in a loop, A to B and B to A, would cascade
        // deletes back and forth without end.
        if (link.self &&
            std::find(removing_.begin(), removing_.end(), scan.position()) != removing_.end())
            continue;  // already on its way out
        for (std::size_t c : link.theirs)
            values[c] = decodeValue(tx_.file(), scan.row(), child.columns[c]);
        if (referenceKey(child, values, link.theirs) == key) rows.push_back(scan.position());
    }
    return rows;
}

// The children of this row as its change (to `now`, or its delete when `now` is null) leaves
// them: refused, or changed along where the relationship cascades the change.
void TableWriter::keepChildren(const std::vector<Value>& old, const std::vector<Value>* now,
                               RowPointer at) {
    for (Link& link : children_) {
        std::optional<std::u16string> before = referenceKey(def_, old, link.mine);
        // A key with a NULL in it has no rows referring to it, and an update that leaves the key
        // as it was cannot orphan any, so both skip the scan of the child table.
        if (!before || (now && referenceKey(def_, *now, link.mine) == before)) continue;
        requireUsable(link);
        std::vector<RowPointer> rows = childRows(link, *before, at);
        if (rows.empty()) continue;
        // An update needs the cascade-updates flag; a delete is satisfied by either delete flag,
        // and cascade then chooses between them. A relationship that cascades only updates
        // therefore still refuses the delete of a parent with children.
        const std::uint32_t cascades =
            now ? relation::kCascadeUpdates : relation::kCascadeDeletes | relation::kCascadeNull;
        if (!(link.rel.flags & cascades))
            failAbout(ErrorCode::Referenced, text::utf16ToUtf8(link.rel.child),
                      tx_.file().name() + ": " + std::to_string(rows.size()) +
                          (rows.size() == 1 ? " row" : " rows") + " of table " +
                          nameText(link.rel.child) + " refer to this record of " +
                          tableLabel(def_) + " through relationship " + nameText(link.rel.name) +
                          ", which does not cascade " + (now ? "updates" : "deletes"));
        // Cascades within one table reuse this writer, so chain_ does not grow and its limit
        // cannot stop them; the count of deletes under way bounds the recursion instead.
        if (link.self && removing_.size() >= kMaxSelfCascade)
            failAbout(ErrorCode::RuleNotKept, text::utf16ToUtf8(link.rel.name),
                      tx_.file().name() + ": relationship " + nameText(link.rel.name) +
                          " cascades a delete through more than " +
                          std::to_string(kMaxSelfCascade) + " rows of " + tableLabel(def_) +
                          " in a chain; nothing was written");
        cascade(link, rows, now);
    }
}

void TableWriter::requireUsable(const Link& link) {
    if (!link.unusable.empty())
        failAbout(ErrorCode::RuleNotKept, text::utf16ToUtf8(link.rel.name),
                  tx_.file().name() + ": relationship " + nameText(link.rel.name) + " " +
                      link.unusable + ", so its rule cannot be kept; nothing was written");
}

// Changes the child rows of `link` as its parent's change asks: to the parent's new key
// (`newParent`), or, on the parent's delete, away (cascading deletes) or to NULL.
void TableWriter::cascade(Link& link, const std::vector<RowPointer>& rows,
                          const std::vector<Value>* newParent) {
    // chain_ already includes this table, so a change that has reached 16 tables is refused before
    // a seventeenth is opened.
    if (chain_.size() >= kMaxCascadeDepth)
        failAbout(ErrorCode::RuleNotKept, text::utf16ToUtf8(link.rel.name),
                  tx_.file().name() + ": relationship " + nameText(link.rel.name) +
                      " cascades through more than " + std::to_string(kMaxCascadeDepth) +
                      " tables; nothing was written");
    std::optional<TableWriter> other;
    TableWriter* writer = this;
    if (!link.self) {
        // A second writer on a table already in the chain would work beside the outer one, whose
        // def_ and owned_ were read earlier and would not follow its changes.
        for (std::uint32_t page : chain_)
            if (page == link.otherPage)
                failAbout(ErrorCode::RuleNotKept, text::utf16ToUtf8(link.rel.name),
                          tx_.file().name() + ": relationship " + nameText(link.rel.name) +
                              " cascades back into a table the change already changes; nothing "
                              "was written");
        // One writer serves all the rows, so the child's definition and rules are loaded once;
        // passing chain_ lets it recognise the tables above it.
        other.emplace(tx_, link.otherPage, chain_);
        writer = &*other;
    }
    const TableDef& child = writer->def();
    for (RowPointer row : rows) {
        // Tested first, so a relationship flagged both to delete and to set NULL deletes.
        if (!newParent && (link.rel.flags & relation::kCascadeDeletes)) {
            writer->remove(row);
            continue;
        }
        // Starts from the stored row, so only the reference columns change and the others are
        // written back with the values they had.
        std::vector<Value> values = writer->storedValues(row);
        for (std::size_t k = 0; k < link.theirs.size(); ++k) {
            Value& v = values[link.theirs[k]];
            const ColumnDef& column = child.columns[link.theirs[k]];
            if (newParent) {
                // mine and theirs run in the same pair order: with mine {0, 2} and theirs {3, 1},
                // the parent's column 0 goes to the child's column 3 and its column 2 to the
                // child's column 1.
                v = (*newParent)[link.mine[k]];
            } else {
                v = Value{};
            }
            // The copied value carries the parent column's type and a fresh Value none of the
            // child's, so the type is set to that of the column it will be stored in.
            v.type = column.type;
        }
        writer->update(row, values);
    }
}

}  // namespace jet
