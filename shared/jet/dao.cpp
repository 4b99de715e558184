#include "jet/dao.h"

#include <algorithm>
#include <cstring>

#include "jet/collation.h"
#include "jet/convert.h"
#include "jet/database.h"
#include "jet/datapage.h"
#include "jet/env.h"
#include "jet/format.h"
#include "jet/like.h"
#include "jet/rowdecode.h"
#include "jet/tablescan.h"
#include "jet/tablewrite.h"
#include "jet/transaction.h"
#include "text/match.h"
#include "text/path.h"
#include "text/utf.h"

namespace jet::dao {

// What a Database and its row sets share; row sets keep it alive after the Database goes.
DatabaseHandle::DatabaseHandle(const std::filesystem::path& p, Env& env)
    : db(std::make_unique<jet::Database>(p, jet::Database::Access::ReadWriteOrReadOnly, env)),
      path(p) {}
DatabaseHandle::~DatabaseHandle() = default;

namespace {

std::u16string textOf(const jet::Value& v) {
    if (v.type == format::kTypeText || v.type == format::kTypeMemo) return v.text;
    std::string s;
    switch (v.type) {
        case format::kTypeBoolean:
            s = v.integer ? "True" : "False";
            break;
        case format::kTypeByte:
        case format::kTypeInteger:
        case format::kTypeLong:
            s = std::to_string(v.integer);
            break;
        case format::kTypeCurrency:
            s = currencyToString(v.integer);
            break;
        case format::kTypeSingle:
        case format::kTypeDouble:
            s = doubleText(v.real);
            break;
        case format::kTypeDateTime:
            s = dateTimeText(v.real);
            break;
        case format::kTypeGuid:
            if (v.bytes.size() == format::kGuidSize) {
                s = "{";
                s += guidToString(v.bytes.data());
                s += "}";
            }
            break;
        default: {
            static const char* hex = "0123456789ABCDEF";
            for (std::uint8_t b : v.bytes) {
                s.push_back(hex[b >> 4]);
                s.push_back(hex[b & 15]);
            }
        }
    }
    return text::utf8ToUtf16(s);
}

jet::Database& open(const std::shared_ptr<DatabaseHandle>& h) {
    if (!h->db)
        fail(ErrorCode::InvalidArgument, text::pathText(h->path) + ": the database is closed");
    return *h->db;
}

// Scans a table, keeping the pages the rows came from and where each row lies on its page.
// The caller holds the read lock.
template <typename Span, typename Keep>
void scanTable(jet::Database& db, const TableDef& def, std::vector<RowPointer>& rows,
               std::vector<Span>& spans, PageMap& pages, bool keepsAll, Keep&& keep) {
    TableScan scan(db.file(), def);
    pages.reserve(scan.pages().size());
    if (keepsAll) {  // the definition's row count, as far as the pages could hold it
        rows.reserve(
            std::min<std::size_t>(def.rowCount, scan.pages().size() * format::kMaxRowsPerPage));
        spans.reserve(rows.capacity());
    }
    std::uint32_t lastPage = 0;          // never a data page
    const std::uint8_t* held = nullptr;  // lastPage as `pages` holds it
    while (scan.next()) {
        // Rows turned down here add nothing, so a page without a kept row is not held in `pages`.
        if (!keep(scan)) continue;
        const RowPointer at = scan.position();
        rows.push_back(at);
        // The map is searched only when the page changes. If a page comes up again, try_emplace
        // keeps the image already held, so spans made earlier still point at live bytes.
        if (at.page != lastPage)
            held = pages.try_emplace(at.page, scan.currentPage()).first->second.get();
        lastPage = at.page;
        const RowView& row = scan.row();
        // Moves the row's address from the scan's page to the held image: a row 300 bytes into the
        // current page becomes held + 300.
        spans.push_back({held + (row.data() - scan.currentPage().get()), row.length()});
    }
}

}  // namespace

Database::Database(const std::filesystem::path& path, Env& env)
    : handle_(std::make_shared<DatabaseHandle>(path, env)) {}

Database::~Database() = default;

bool Database::readOnly() const {
    return open(handle_).readOnly();
}

// Still answers after Close, since the path lives in the handle and not in the engine database.
const std::filesystem::path& Database::path() const {
    return handle_->path;
}

bool Database::isOpen() const {
    return handle_->db != nullptr;
}

// Ends the engine database for the row sets too: they stay alive, but requireOpen fails from then
// on. A second call does nothing.
void Database::Close() {
    handle_->db.reset();
}

jet::Database& Database::engineDatabase() {
    return open(handle_);
}

std::unique_ptr<Recordset> Database::OpenRecordset(std::u16string_view table) {
    jet::Database& db = open(handle_);
    // The catalog, the definition and the rows are all read under one lock.
    auto lock = db.beginRead();
    std::shared_ptr<const TableDef> def = db.sharedTableDef(table);
    std::vector<RowPointer> rows;
    std::vector<Recordset::RowSpan> spans;
    PageMap pages;
    scanTable(db, *def, rows, spans, pages, true, [](const TableScan&) { return true; });
    return std::unique_ptr<Recordset>(new Recordset(
        handle_, def, RecordsetType::Table, std::move(rows), std::move(spans), std::move(pages)));
}

std::unique_ptr<Recordset> Database::OpenRecordset(const Selection& sel) {
    jet::Database& db = open(handle_);
    auto lock = db.beginRead();
    std::shared_ptr<const TableDef> shared = db.sharedTableDef(sel.table);
    const TableDef& def = *shared;
    const ColumnDef* col = def.findColumn(sel.column);
    if (!col)
        fail(ErrorCode::NotFound, db.name() + ": table " + text::utf16ToUtf8(sel.table) +
                                      " has no column " + text::utf16ToUtf8(sel.column));
    std::optional<LikePattern> pattern;
    if (sel.compare == Selection::Compare::Like) pattern.emplace(sel.value);
    std::vector<RowPointer> rows;
    std::vector<Recordset::RowSpan> spans;
    PageMap pages;
    if (!pattern || pattern->valid()) {
        std::u16string text;
        scanTable(db, def, rows, spans, pages, false, [&](const TableScan& scan) {
            if (!decodeTextColumn(db.file(), scan.row(), *col, text)) return false;
            if (pattern) return pattern->matches(text);
            if (sel.compare == Selection::Compare::StartsWith)
                return text::startsWithText(text, sel.value);
            return textEquals(text, sel.value);
        });
    }
    return std::unique_ptr<Recordset>(new Recordset(handle_, shared, RecordsetType::Dynaset,
                                                    std::move(rows), std::move(spans),
                                                    std::move(pages)));
}

std::unique_ptr<Database> Workspace::OpenDatabase(const std::filesystem::path& path) {
    return std::make_unique<Database>(path, *env_);
}

// Index 0 is the only workspace; it is made on first use and shared by all callers.
Workspace& DBEngine::Workspaces(int index) {
    if (index != 0)
        fail(ErrorCode::InvalidArgument, "workspace " + std::to_string(index) + " does not exist");
    static Workspace workspace;
    return workspace;
}

Recordset::Recordset(std::shared_ptr<DatabaseHandle> db, std::shared_ptr<const TableDef> def,
                     RecordsetType type, std::vector<RowPointer> rows, std::vector<RowSpan> spans,
                     PageMap pages)
    : db_(std::move(db)),
      def_(std::move(def)),
      type_(type),
      rows_(std::move(rows)),
      pages_(std::move(pages)),
      spans_(std::move(spans)) {
    deleted_.assign(rows_.size(), false);
    reached_ = rows_.empty() ? 0 : 1;
    // The file's name as its page channel made it from the same path: one allocation.
    const std::string& file = db_->db->file().name();
    const std::string table = text::utf16ToUtf8(def_->name);
    where_.reserve(file.size() + 8 + table.size());
    where_.append(file).append(": table ").append(table);
}

Recordset::~Recordset() = default;

void Recordset::requireOpen() const {
    if (!db_->db) [[unlikely]]
        reportClosed();
}

void Recordset::reportClosed() const {
    fail(ErrorCode::InvalidArgument,
         text::pathText(db_->path) + ": the database of this row set is closed");
}

void Recordset::requireCurrent(const char* operation) const {
    requireOpen();
    if (position_ >= rows_.size() || deleted_[position_])
        fail(ErrorCode::NoCurrentRecord, std::string(operation) + ": no current record in table " +
                                             text::utf16ToUtf8(def_->name) + " of " +
                                             text::pathText(db_->path));
}

// A Table counts its undeleted rows; a Dynaset counts only those reached so far. With 10 rows and
// two MoveNext calls from the first, reached_ is 3 and so is the count; deleting one of the three
// makes it 2, and MoveLast on the untouched set would make it 10.
long Recordset::RecordCount() const {
    if (type_ == RecordsetType::Table) return long(rows_.size() - deletedCount_);
    std::size_t deletedBefore =
        std::count(deleted_.begin(), deleted_.begin() + std::ptrdiff_t(reached_), true);
    return long(reached_ - deletedBefore);
}

// True exactly when no undeleted row is left; the position plays no part.
bool Recordset::BOF() const {
    return rows_.size() == deletedCount_;
}

// Stops at rows_.size(), past the last row, when no undeleted row follows.
void Recordset::skipDeleted() {
    while (position_ < rows_.size() && deleted_[position_]) ++position_;
}

void Recordset::MoveFirst() {
    requireOpen();
    // With no undeleted row left, requireCurrent is certain to throw: the position is either past
    // the end or on a deleted row.
    if (rows_.size() == deletedCount_) requireCurrent("MoveFirst");
    position_ = 0;
    skipDeleted();
    // An edit in progress is dropped. pending_ may keep its old values, but they are read only
    // while mode_ is set, and AddNew and Edit refill them.
    mode_ = EditMode::None;
}

void Recordset::MoveLast() {
    requireOpen();
    if (rows_.size() == deletedCount_) requireCurrent("MoveLast");
    // The walk back cannot run below 0, because the test above proved that an undeleted row
    // exists.
    position_ = rows_.size() - 1;
    while (deleted_[position_]) --position_;
    reached_ = rows_.size();
    mode_ = EditMode::None;
}

void Recordset::moveNextSlowly() {
    requireOpen();
    // Stepping from the last row to past the end is allowed; only a further step fails. A deleted
    // current row may be stepped off, since just the bound is tested.
    if (position_ >= rows_.size()) requireCurrent("MoveNext");
    ++position_;
    skipDeleted();
    // reached_ only grows here: going back to the first row and forward again leaves a Dynaset's
    // count as it was.
    if (position_ < rows_.size() && position_ + 1 > reached_) reached_ = position_ + 1;
    mode_ = EditMode::None;
}

RowPointer Recordset::currentRow() const {
    requireCurrent("current row");
    return rows_[position_];
}

const ColumnDef& Recordset::findField(std::u16string_view column) {
    const ColumnDef* col = def_->findColumn(column);
    if (!col) fail(ErrorCode::NotFound, where_ + " has no column " + text::utf16ToUtf8(column));
    lastFieldName_.assign(column);
    lastField_ = col;
    return *col;
}

const std::uint8_t* Recordset::pageOf(std::uint32_t number) {
    auto it = pages_.find(number);
    // A page is missing when refreshPages dropped it and could not read it again; a failure to
    // read it now reaches the caller.
    if (it == pages_.end()) {
        jet::Database& db = open(db_);
        auto lock = db.beginRead();
        it = pages_.emplace(number, tableDataPage(db.file(), *def_, number)).first;
    }
    // lastPage_ is a bare pointer into an image that pages_ owns, so whoever replaces an image
    // must clear it, as refreshPages does.
    lastPageNumber_ = number;
    lastPage_ = it->second.get();
    return lastPage_;
}

// Bytes of a row as this row set holds them, or nothing if its slot is gone or hidden. The result
// points into a held page and must not be used after refreshPages. Without spans the slot gives
// the bounds: start 1800 and end 2000 make 200 bytes.
std::optional<Recordset::RowBytes> Recordset::snapshotRow(std::size_t index) {
    if (index < spans_.size()) return RowBytes{spans_[index].data, spans_[index].length};
    RowPointer ptr = rows_[index];
    const std::uint8_t* page = rowPage(ptr.page);
    // A page read again after a change may have fewer slots than when the row was found.
    if (ptr.row >= slotCount(page, where_)) return std::nullopt;
    RowSlot s = readSlot(page, ptr.row, where_);
    if (!s.visible()) return std::nullopt;
    return RowBytes{page + s.start, std::size_t(s.end - s.start)};
}

RowView Recordset::currentRowView() {
    requireCurrent("Fields");
    std::optional<RowBytes> bytes = snapshotRow(position_);
    if (!bytes)
        fail(ErrorCode::NoCurrentRecord, text::pathText(db_->path) +
                                             ": the current record of table " +
                                             text::utf16ToUtf8(def_->name) + " has been deleted");
    return RowView(bytes->data, bytes->length, *def_, where_);
}

std::optional<std::u16string> Recordset::readField(const ColumnDef& col) {
    if (mode_ != EditMode::None) {
        // The index comes from the column's address, so `col` must be an element of def_->columns
        // and not a copy; the third column gives 2.
        const jet::Value& v = pending_[std::size_t(&col - def_->columns.data())];
        if (v.isNull) return std::nullopt;
        return textOf(v);
    }
    const RowView row = currentRowView();
    PageFile& file = open(db_).file();
    if (col.type == format::kTypeText || col.type == format::kTypeMemo) {
        std::u16string text;
        if (!decodeTextColumn(file, row, col, text)) return std::nullopt;
        return text;
    }
    jet::Value v = decodeValue(file, row, col);
    if (v.isNull) return std::nullopt;
    return textOf(v);
}

// Returns false for a null. The tests of the short path stand in for requireCurrent; where one
// fails, the slow path repeats the checks and throws the fitting error.
bool Recordset::readFieldInto(const ColumnDef& col, std::u16string& out) {
    // A text field of a row as the scan found it: the row's place is known, its page held
    // unchanged, and its layout checked by the scan.
    if (mode_ == EditMode::None && col.type == format::kTypeText && position_ < spans_.size() &&
        deletedCount_ == 0 && db_->db) [[likely]] {
        const RowSpan s = spans_[position_];
        const RowView row(s.data, s.length, *def_, where_, RowView::Checked{});
        return decodeShortText(row, col, out);
    }
    return readFieldIntoSlowly(col, out);
}

bool Recordset::readFieldIntoSlowly(const ColumnDef& col, std::u16string& out) {
    if (mode_ != EditMode::None ||
        (col.type != format::kTypeText && col.type != format::kTypeMemo)) {
        std::optional<std::u16string> v = readField(col);
        // A null empties `out` as well, so only the return value tells it from an empty text.
        out.assign(v ? *v : std::u16string());
        return v.has_value();
    }
    const RowView row = currentRowView();
    return decodeTextColumn(open(db_).file(), row, col, out);
}

void Recordset::setField(const ColumnDef& col, std::optional<std::u16string> value) {
    if (mode_ == EditMode::None)
        fail(ErrorCode::InvalidArgument,
             "a field is set without AddNew or Edit (table " + text::utf16ToUtf8(def_->name) + ")");
    if (col.type != format::kTypeText && col.type != format::kTypeMemo)
        fail(ErrorCode::InvalidArgument,
             "column " + text::utf16ToUtf8(col.name) + " does not take text values");
    jet::Value& v = pending_[std::size_t(&col - def_->columns.data())];
    v.type = col.type;
    v.isNull = !value.has_value();
    v.text = value.value_or(std::u16string());
    if (!given_.empty()) given_[std::size_t(&col - def_->columns.data())] = true;
}

void Field::setValue(std::optional<std::u16string> value) {
    owner_->setField(*column_, std::move(value));
}
// During AddNew or Edit this gives the pending value, so a field just set reads back before
// Update.
std::optional<std::u16string> Field::Value() const {
    return owner_->readField(*column_);
}

void Recordset::AddNew() {
    requireOpen();
    pending_.assign(def_->columns.size(), jet::Value{});
    for (std::size_t i = 0; i < pending_.size(); ++i) pending_[i].type = def_->columns[i].type;
    given_.assign(def_->columns.size(), false);
    mode_ = EditMode::Adding;
}

void Recordset::Edit() {
    requireCurrent("Edit");
    jet::Database& db = open(db_);
    std::optional<RowBytes> bytes = snapshotRow(position_);
    if (!bytes)
        fail(ErrorCode::NoCurrentRecord, db.name() + ": the current record has been deleted");
    RowView row(bytes->data, bytes->length, *def_, where_);
    pending_.clear();
    given_.clear();
    for (const ColumnDef& col : def_->columns) pending_.push_back(decodeValue(db.file(), row, col));
    mode_ = EditMode::Editing;
}

void Recordset::joinAppended(RowPointer at) {
    requireOpen();
    rows_.push_back(at);
    deleted_.push_back(false);
    refreshPages({at.page});
}

void Recordset::joinAppended(RowPointer at, PageMap::Page page) {
    if (!page) return joinAppended(at);
    requireOpen();
    rows_.push_back(at);
    deleted_.push_back(false);
    keepCommitted({{at.page, std::move(page)}});
}

void Recordset::CancelUpdate() {
    mode_ = EditMode::None;
    pending_.clear();
}

// Called once a change is committed, for the pages it wrote. The change stands whatever
// happens here: a page that cannot be read again now is left out of pages_, so that the row
// set reads it on its next use and reports that read's failure there.
void Recordset::refreshPages(std::initializer_list<std::uint32_t> pages) {
    lastPage_ = nullptr;  // it may be one of the pages replaced here
    spans_.clear();       // and the rows on them may lie elsewhere now
    for (std::uint32_t page : pages) pages_.erase(page);
    try {
        jet::Database& db = open(db_);
        auto lock = db.beginReadKeepingCache();
        for (std::uint32_t page : pages) pages_[page] = db.file().page(page);
    } catch (const Error&) {
    }
}

void Recordset::keepCommitted(
    std::initializer_list<std::pair<std::uint32_t, PageMap::Page>> pages) {
    lastPage_ = nullptr;
    spans_.clear();
    // Replaced where it stands: the list is in page order, and an erase and an insert would
    // move every later entry twice.
    for (const auto& [number, page] : pages) {
        if (page)
            pages_[number] = page;
        else
            pages_.erase(number);
    }
}

namespace {

// A page a change has just committed, taken while its lock is still held: the cache holds it
// as written, so no read of the file and no lock of its own is needed. Nothing when it cannot
// be had: the change stands, and the row set reads the page on its next use.
PageRef committedPage(PageFile& file, std::uint32_t number) {
    try {
        return file.page(number);
    } catch (const Error&) {
        return nullptr;
    }
}

}  // namespace

void Recordset::Update() {
    if (mode_ == EditMode::None)
        fail(ErrorCode::NoCurrentRecord,
             "Update without AddNew or Edit (table " + text::utf16ToUtf8(def_->name) + ")");
    jet::Database& db = open(db_);
    if (db.readOnly())
        fail(db.readOnlyCode(), db.name() + " cannot be written: " + db.readOnlyReason());
    if (mode_ == EditMode::Adding) {
        RowPointer at;
        PageRef page;
        {
            Transaction tx(db.file());
            TableWriter writer(tx, def_->page);
            at = writer.insert(pending_, &given_);
            tx.commit();
            page = committedPage(db.file(), at.page);
        }
        rows_.push_back(at);
        deleted_.push_back(false);
        keepCommitted({{at.page, page}});
    } else {
        requireCurrent("Update");
        RowPointer old = rows_[position_];
        std::optional<RowBytes> seenRow = snapshotRow(position_);
        std::optional<std::vector<std::uint8_t>> seen;
        if (seenRow) seen = seenRow->copy();
        RowPointer at;
        PageRef oldPage, newPage;
        {
            Transaction tx(db.file());
            TableWriter writer(tx, def_->page);
            std::optional<std::vector<std::uint8_t>> now = writer.rowBytes(old);
            if (!seen || !now || *seen != *now)
                fail(
                    ErrorCode::Conflict,
                    db.name() +
                        ": the record was changed or deleted by another program since it was read");
            at = writer.update(old, pending_);
            tx.commit();
            oldPage = committedPage(db.file(), old.page);
            newPage = committedPage(db.file(), at.page);
        }
        rows_[position_] = at;
        keepCommitted({{old.page, oldPage}, {at.page, newPage}});
    }
    mode_ = EditMode::None;
    pending_.clear();
}

void Recordset::Delete() {
    requireCurrent("Delete");
    jet::Database& db = open(db_);
    if (db.readOnly())
        fail(db.readOnlyCode(), db.name() + " cannot be written: " + db.readOnlyReason());
    RowPointer old = rows_[position_];
    std::optional<RowBytes> seenRow = snapshotRow(position_);
    std::optional<std::vector<std::uint8_t>> seen;
    if (seenRow) seen = seenRow->copy();
    PageRef page;
    {
        Transaction tx(db.file());
        TableWriter writer(tx, def_->page);
        std::optional<std::vector<std::uint8_t>> now = writer.rowBytes(old);
        if (!seen || !now || *seen != *now)
            fail(ErrorCode::Conflict,
                 db.name() +
                     ": the record was changed or deleted by another program since it was read");
        writer.remove(old);
        tx.commit();
        page = committedPage(db.file(), old.page);
    }
    deleted_[position_] = true;
    ++deletedCount_;
    mode_ = EditMode::None;
    keepCommitted({{old.page, page}});
}

}  // namespace jet::dao
