#include "catalogue/records.h"

#include <cerrno>
#include <system_error>
#include <tuple>

#include "catalogue/entries.h"
#include "engine.h"
#include "jet/adox.h"
#include "jet/database.h"
#include "jet/rows.h"
#include "text/path.h"
#include "text/utf.h"

namespace catalogue {

using jet::dao::Selection;

namespace {

// Needs a current row in `rs`; callers test RecordCount first.
Record currentRecord(jet::dao::Recordset& rs) {
    return {rs.Fields(kNameColumn).Value().value_or(u""),
            rs.Fields(kDescriptionColumn).Value().value_or(u"")};
}

// The most characters a column takes: a Text column's size, Jet's limit for a Memo.
std::size_t columnLimit(const std::string& table, const jet::ColumnDef& column) {
    if (column.type == jet::format::kTypeText) return column.length / 2;
    if (column.type == jet::format::kTypeMemo) return kMaxMemoChars;
    jet::fail(jet::ErrorCode::InvalidArgument,
              table + ": column " + text::utf16ToUtf8(column.name) + " does not take text values");
}

FieldLimits limitsOf(const std::string& table, const jet::ColumnDef& name,
                     const jet::ColumnDef& description) {
    return {columnLimit(table, name), columnLimit(table, description)};
}

void checkLengths(const Record& r, const FieldLimits& limits) {
    for (const auto& [text, limit, column] : {std::tuple{&r.progad, limits.progad, "progad"},
                                              {&r.aciklama, limits.aciklama, "aciklama"}})
        if (text->size() > limit)
            fail(ErrorCode::InvalidArgument, std::string(column) + ": a text of " +
                                                 std::to_string(text->size()) +
                                                 " characters is longer than the " +
                                                 std::to_string(limit) + " the column holds");
}

// The limits of the columns a row set reads.
FieldLimits limitsOf(jet::dao::Recordset& rs, const std::string& table) {
    return limitsOf(table, rs.Fields(kNameColumn).column(), rs.Fields(kDescriptionColumn).column());
}

// The two columns of tbldata in `def` and what they hold; NotFound when either is missing.
struct TextColumns {
    const jet::ColumnDef& name;
    const jet::ColumnDef& description;
    FieldLimits limits;
};
TextColumns textColumns(const jet::Database& db, const jet::TableDef& def) {
    const jet::ColumnDef* name = def.findColumn(kNameColumn);
    const jet::ColumnDef* description = def.findColumn(kDescriptionColumn);
    if (!name || !description)
        jet::fail(jet::ErrorCode::NotFound, db.name() + ": tbldata lacks progad or aciklama");
    return {*name, *description, limitsOf(db.name() + ": table tbldata", *name, *description)};
}

// Appends the records `next` hands over to tbldata of `db` in one atomic change, straight onto
// the table's end: no row set, so the cost does not grow with the table. The database must be
// writable and the table hold both columns, of text, before the first record is asked for;
// every other column is left unset (NULL), so that it takes its default as a new row of a row
// set does. `placed`, when given, gets where each record was stored, and `pages` its page as
// the change wrote it (jet::appendRows).
std::size_t appendRecordsTo(jet::Database& db, const std::function<bool(Record&)>& next,
                            const std::function<void(const FieldLimits&)>& limitsKnown = {},
                            std::vector<jet::RowPointer>* placed = nullptr,
                            std::vector<jet::dao::PageMap::Page>* pages = nullptr) {
    if (db.readOnly())
        jet::fail(db.readOnlyCode(), db.name() + " cannot be written: " + db.readOnlyReason());
    const jet::TableDef& def = db.tableDef(kTable);
    const TextColumns columns = textColumns(db, def);
    const std::uint16_t nameNumber = columns.name.number;
    const std::uint16_t descriptionNumber = columns.description.number;
    if (limitsKnown) limitsKnown(columns.limits);
    Record record;
    return jet::appendRows(
        db, kTable,
        [&](std::vector<jet::Value>& row) {
            if (!next(record)) return false;
            checkLengths(record, columns.limits);
            row.assign(def.columns.size(), jet::Value{});
            for (std::size_t i = 0; i < row.size(); ++i) {
                const jet::ColumnDef& c = def.columns[i];
                row[i].type = c.type;
                if (c.number != nameNumber && c.number != descriptionNumber) continue;
                row[i].isNull = false;
                row[i].text = std::move(c.number == nameNumber ? record.progad : record.aciklama);
            }
            return true;
        },
        placed, pages);
}

// Makes the row at `position` (counted as readNamesInto counts) current; false when the row set
// has no such row.
bool moveTo(jet::dao::Recordset& rs, std::size_t position) {
    if (rs.RecordCount() == 0) return false;
    rs.MoveFirst();
    for (std::size_t k = 0; k < position && !rs.EOF_(); ++k) rs.MoveNext();
    return !rs.EOF_();
}

// Appends one record (appendRecordsTo); returns where it was stored, and gives its page as the
// change wrote it to `page` when asked.
jet::RowPointer appendRecordTo(jet::Database& db, const Record& record,
                               jet::dao::PageMap::Page* page = nullptr) {
    bool given = false;
    std::vector<jet::RowPointer> placed;
    std::vector<jet::dao::PageMap::Page> pages;
    appendRecordsTo(
        db,
        [&](Record& r) {
            if (given) return false;
            r = record;
            return given = true;
        },
        {}, &placed, page ? &pages : nullptr);
    if (page) *page = pages.at(0);
    return placed.at(0);
}

// Stores a record into the row at `position` of a row set (Edit). A failure drops the pending
// values, so that the row set is as it was, and is passed on.
void store(jet::dao::Recordset& rs, const Record& record, std::size_t position) {
    checkLengths(record, limitsOf(rs, "table tbldata"));
    if (!moveTo(rs, position))
        jet::fail(jet::ErrorCode::NoCurrentRecord, "the record to change is not in its list");
    rs.Edit();
    try {
        rs.Fields(kNameColumn).setValue(record.progad);
        rs.Fields(kDescriptionColumn).setValue(record.aciklama);
        rs.Update();
    } catch (...) {
        rs.CancelUpdate();
        throw;
    }
}

}  // namespace

// Fills one text and one list of lengths, the form that readNames cuts apart again. It leaves the
// row set's position past the rows it read, so a later user has to move first.
void readNamesInto(jet::dao::Recordset& rs, std::u16string& names,
                   std::vector<std::size_t>& lengths) {
    names.clear();
    lengths.clear();
    // Moving in a row set without rows is an error in DAO, so an empty one returns here with both
    // outputs cleared.
    if (rs.RecordCount() == 0) return;
    // DAO counts only the rows visited so far; going to the last one makes RecordCount the full
    // number.
    rs.MoveLast();
    rs.MoveFirst();
    long count = rs.RecordCount();
    rs.MoveFirst();
    lengths.reserve(std::size_t(count));
    std::u16string name;  // one buffer for every row
    for (long i = 0; i < count; ++i) {
        rs.Fields(kNameColumn).valueInto(name);  // NULL reads as empty text
        names += name;
        lengths.push_back(name.size());
        rs.MoveNext();
    }
}

// Names "AB", "" and "C" arrive as the text "ABC" with lengths 2, 0 and 1, and are cut out at
// offsets 0, 2 and 2.
std::vector<std::u16string> readNames(jet::dao::Recordset& rs) {
    std::u16string pool;
    std::vector<std::size_t> lengths;
    readNamesInto(rs, pool, lengths);
    std::vector<std::u16string> names;
    names.reserve(lengths.size());
    std::size_t at = 0;
    for (std::size_t length : lengths) {
        names.emplace_back(pool, at, length);
        at += length;
    }
    return names;
}

void createIssueDatabase(const std::filesystem::path& path, jet::Env* env) {
    jet::adox::Table table;
    table.Name = kTable;
    table.columns.Append(kNameColumn, jet::adox::adVarWChar, 255);
    table.columns.Append(kDescriptionColumn, jet::adox::adVarWChar, 255);
    jet::adox::createDatabase(path, {table}, env ? *env : jet::Env::platform());
}

void removeIssueDatabase(const std::filesystem::path& path) {
    jet::removeDatabaseFile(path);
}

std::optional<Error> folderReadOnly(const std::filesystem::path& folder) {
    const int err = jet::adox::folderWriteError(folder);
    if (err != EROFS && err != EACCES && err != EPERM) return std::nullopt;
    return Error(ErrorCode::ReadOnly,
                 text::pathText(folder) + ": no file can be made in the folder (" +
                     std::generic_category().message(err) + ")",
                 err);
}

// --- RecordList

struct RecordList::Rows {
    std::unique_ptr<jet::dao::Recordset> rs;
    // The database the list was read from, for the records added through it.
    std::shared_ptr<jet::dao::DatabaseHandle> database;
};

RecordList::RecordList() = default;
RecordList::~RecordList() = default;
RecordList::RecordList(const RecordList&) = default;
RecordList& RecordList::operator=(const RecordList&) = default;
RecordList::RecordList(std::shared_ptr<Rows> rows) : rows_(std::move(rows)) {}

long RecordList::count() const {
    if (!rows_) return 0;
    return rows_->rs->RecordCount();
}

std::vector<std::u16string> RecordList::names() const {
    if (!rows_) return {};
    return readNames(*rows_->rs);
}

void RecordList::namesInto(std::u16string& names, std::vector<std::size_t>& lengths) const {
    names.clear();
    lengths.clear();
    if (!rows_) return;
    readNamesInto(*rows_->rs, names, lengths);
}

// Straight onto the table's end, as IssueDatabase::add appends, and then into the list: the row
// set holds no more than it did for the add.
void RecordList::add(const Record& record) {
    if (!rows_) fail(ErrorCode::InvalidArgument, "a record is added to no list");
    const jet::dao::DatabaseHandle& handle = *rows_->database;
    if (!handle.db)
        jet::fail(jet::ErrorCode::InvalidArgument,
                  text::pathText(handle.path) + ": the database is closed");
    // The row set takes the record's page as the change wrote it: nothing is read again.
    jet::dao::PageMap::Page page;
    const jet::RowPointer at = appendRecordTo(*handle.db, record, &page);
    rows_->rs->joinAppended(at, std::move(page));
}

// --- ShownRecord

ShownRecord::ShownRecord(RecordList list, Record record, RecordList target, std::size_t position)
    : list_(std::move(list)),
      record_(std::move(record)),
      target_(std::move(target)),
      position_(position) {}

void ShownRecord::change(const Record& now) {
    store(*target_.rows_->rs, now, position_);
}

void ShownRecord::remove() {
    jet::dao::Recordset& rs = *target_.rows_->rs;
    if (!moveTo(rs, position_))
        jet::fail(jet::ErrorCode::NoCurrentRecord, "the record to delete is not in its list");
    rs.Delete();
}

// --- IssueDatabase

struct IssueDatabase::Engine {
    std::unique_ptr<jet::dao::Database> db;

    std::unique_ptr<jet::dao::Recordset> lookup(const std::u16string& name) {
        return db->OpenRecordset(Selection::equals(kTable, kNameColumn, name));
    }
};

IssueDatabase::IssueDatabase(const std::filesystem::path& path)
    : path_(path),
      engine_(
          std::make_unique<Engine>(Engine{jet::dao::DBEngine::Workspaces(0).OpenDatabase(path)})) {}

IssueDatabase::~IssueDatabase() = default;
IssueDatabase::IssueDatabase(IssueDatabase&&) noexcept = default;
IssueDatabase& IssueDatabase::operator=(IssueDatabase&&) noexcept = default;

bool IssueDatabase::readOnly() const {
    return engine_->db->readOnly();
}

std::optional<Error> IssueDatabase::whyReadOnly() const {
    const jet::Database& db = engine_->db->engineDatabase();
    if (db.readOnly())
        return Error(db.readOnlyCode(), db.name() + " cannot be written: " + db.readOnlyReason(),
                     db.readOnlySystemError());
    return folderReadOnly(path_.parent_path());
}

bool IssueDatabase::isOpen() const {
    // A database that was moved from has no engine_ and counts as not open; the other methods that
    // use engine_ need it to be there.
    return engine_ && engine_->db->isOpen();
}

void IssueDatabase::close() {
    engine_->db->Close();
}

RecordList IssueDatabase::records() {
    auto rows = std::make_shared<RecordList::Rows>();
    rows->database = engine_->db->handle();
    rows->rs = engine_->db->OpenRecordset(kTable);
    // Both columns must be there before anything is listed or written.
    rows->rs->Fields(kNameColumn);
    rows->rs->Fields(kDescriptionColumn);
    return RecordList(std::move(rows));
}

RecordList IssueDatabase::recordsWithPrefix(const std::u16string& prefix) {
    auto rows = std::make_shared<RecordList::Rows>();
    rows->database = engine_->db->handle();
    rows->rs = engine_->db->OpenRecordset(Selection::startsWith(kTable, kNameColumn, prefix));
    return RecordList(std::move(rows));
}

std::optional<ShownRecord> IssueDatabase::show(const std::u16string& entry) {
    const std::u16string name = trimSpaces(entry);
    std::unique_ptr<jet::dao::Recordset> found = engine_->lookup(name);
    // A name stored with blanks before it is not found without them: then by its stored
    // text.
    if (found->RecordCount() == 0 && name != entry) found = engine_->lookup(entry);
    if (found->RecordCount() == 0) return std::nullopt;
    found->MoveFirst();
    Record record = currentRecord(*found);
    auto rows = std::make_shared<RecordList::Rows>();
    rows->database = engine_->db->handle();
    rows->rs = std::move(found);
    RecordList list(std::move(rows));
    return ShownRecord(list, std::move(record), list, 0);
}

std::optional<ShownRecord> IssueDatabase::show(const RecordList& listed, std::size_t position) {
    if (!listed) return std::nullopt;
    // The listed row's place and name as the list read them; then the records of that name
    // as the file holds them now, and among them the one in that place.
    jet::dao::Recordset& rs = *listed.rows_->rs;
    if (!moveTo(rs, position)) return std::nullopt;
    const jet::RowPointer place = rs.currentRow();
    std::u16string name;
    rs.Fields(kNameColumn).valueInto(name);
    auto rows = std::make_shared<RecordList::Rows>();
    rows->database = engine_->db->handle();
    rows->rs = engine_->lookup(name);
    jet::dao::Recordset& found = *rows->rs;
    if (found.RecordCount() == 0) return std::nullopt;  // deleted or renamed since
    std::size_t at = 0;
    for (found.MoveFirst(); !found.EOF_(); found.MoveNext(), ++at) {
        if (!(found.currentRow() == place)) continue;
        Record record = currentRecord(found);
        RecordList list(std::move(rows));
        return ShownRecord(list, std::move(record), list, at);
    }
    return std::nullopt;
}

FieldLimits IssueDatabase::fieldLimits() {
    jet::Database& db = engine_->db->engineDatabase();
    return textColumns(db, db.tableDef(kTable)).limits;
}

std::optional<Record> IssueDatabase::findByName(const std::u16string& name) {
    auto rs = engine_->lookup(name);
    if (rs->RecordCount() == 0) return std::nullopt;
    return currentRecord(*rs);
}

void IssueDatabase::add(const Record& record) {
    appendRecordTo(engine_->db->engineDatabase(), record);
}

std::size_t appendRecords(const std::filesystem::path& path,
                          const std::function<bool(Record&)>& next,
                          const std::function<void(const FieldLimits&)>& limitsKnown,
                          jet::Env* env) {
    jet::Database db(path, jet::Database::Access::ReadWriteOrReadOnly,
                     env ? *env : jet::Env::platform());
    return appendRecordsTo(db, next, limitsKnown);
}

}  // namespace catalogue
