#include "jet/dao.h"

#include "jet/collation.h"
#include "jet/convert.h"
#include "jet/database.h"
#include "jet/like.h"
#include "jet/rowdecode.h"
#include "jet/tablescan.h"

namespace jet::dao {

// What a Database and its row sets share; row sets keep it alive after the Database goes.
class DatabaseHandle {
public:
    explicit DatabaseHandle(const std::filesystem::path& path) : db(std::make_unique<jet::Database>(path)) {}
    std::unique_ptr<jet::Database> db;
    std::filesystem::path path;
};

namespace {

std::u16string textOf(const jet::Value& v) {
    if (v.type == format::kTypeText || v.type == format::kTypeMemo) return v.text;
    std::string s;
    switch (v.type) {
        case format::kTypeBoolean: s = v.integer ? "True" : "False"; break;
        case format::kTypeByte:
        case format::kTypeInteger:
        case format::kTypeLong: s = std::to_string(v.integer); break;
        case format::kTypeCurrency: s = currencyToString(v.integer); break;
        case format::kTypeSingle:
        case format::kTypeDouble: appendJsNumber(s, v.real); break;
        case format::kTypeDateTime: s = jetDateToText(v.real); break;
        case format::kTypeGuid:
            if (v.bytes.size() == format::kGuidSize) s = "{" + guidToString(v.bytes.data()) + "}";
            break;
        default: {
            static const char* hex = "0123456789ABCDEF";
            for (std::uint8_t b : v.bytes) {
                s.push_back(hex[b >> 4]);
                s.push_back(hex[b & 15]);
            }
        }
    }
    return utf8ToUtf16(s);
}

}  // namespace

Database::Database(const std::filesystem::path& path) : handle_(std::make_shared<DatabaseHandle>(path)) {
    handle_->path = path;
}

Database::~Database() = default;

bool Database::readOnly() const {
    if (!handle_->db) fail(ErrorCode::InvalidArgument, handle_->path.string() + ": the database is closed");
    return handle_->db->readOnly();
}

const std::filesystem::path& Database::path() const { return handle_->path; }

bool Database::isOpen() const { return handle_->db != nullptr; }

void Database::Close() { handle_->db.reset(); }

std::unique_ptr<Recordset> Database::OpenRecordset(std::u16string_view table) {
    if (!handle_->db) fail(ErrorCode::InvalidArgument, handle_->path.string() + ": the database is closed");
    jet::Database& db = *handle_->db;
    const TableDef& def = db.tableDef(table);
    std::vector<RowPointer> rows;
    rows.reserve(def.rowCount < 1000000 ? def.rowCount : 0);
    TableScan scan(db.file(), def);
    while (scan.next()) rows.push_back(scan.position());
    return std::unique_ptr<Recordset>(new Recordset(handle_, &def, RecordsetType::Table, std::move(rows)));
}

std::unique_ptr<Recordset> Database::OpenRecordset(const Selection& sel) {
    if (!handle_->db) fail(ErrorCode::InvalidArgument, handle_->path.string() + ": the database is closed");
    jet::Database& db = *handle_->db;
    const TableDef& def = db.tableDef(sel.table);
    const ColumnDef* col = def.findColumn(sel.column);
    if (!col) fail(ErrorCode::NotFound, db.name() + ": table " + narrow(sel.table) + " has no column " + narrow(sel.column));
    std::optional<LikePattern> pattern;
    if (sel.compare == Selection::Compare::Like) pattern.emplace(sel.value);
    std::vector<RowPointer> rows;
    if (!pattern || pattern->valid()) {
        TableScan scan(db.file(), def);
        std::u16string text;
        while (scan.next()) {
            if (!decodeTextColumn(db.file(), scan.row(), *col, text)) continue;
            bool match = pattern ? pattern->matches(text) : textEquals(text, sel.value);
            if (match) rows.push_back(scan.position());
        }
    }
    return std::unique_ptr<Recordset>(new Recordset(handle_, &def, RecordsetType::Dynaset, std::move(rows)));
}

std::unique_ptr<Database> Workspace::OpenDatabase(const std::filesystem::path& path) {
    return std::make_unique<Database>(path);
}

Workspace& DBEngine::Workspaces(int index) {
    if (index != 0) fail(ErrorCode::InvalidArgument, "workspace " + std::to_string(index) + " does not exist");
    static Workspace workspace;
    return workspace;
}

Recordset::Recordset(std::shared_ptr<DatabaseHandle> db, const TableDef* def, RecordsetType type,
                     std::vector<RowPointer> rows)
    : db_(std::move(db)), def_(def), type_(type), rows_(std::move(rows)) {
    reached_ = rows_.empty() ? 0 : 1;
}

Recordset::~Recordset() = default;

void Recordset::requireOpen() const {
    if (!db_->db) fail(ErrorCode::InvalidArgument, db_->path.string() + ": the database of this row set is closed");
}

void Recordset::requireCurrent(const char* operation) const {
    requireOpen();
    if (position_ >= rows_.size())
        fail(ErrorCode::NoCurrentRecord, std::string(operation) + ": no current record in table " + narrow(def_->name) +
                                             " of " + db_->path.string());
}

long Recordset::RecordCount() const {
    if (type_ == RecordsetType::Table) return long(rows_.size());
    return long(reached_);
}

bool Recordset::EOF_() const { return position_ >= rows_.size(); }
bool Recordset::BOF() const { return rows_.empty(); }

void Recordset::MoveFirst() {
    requireOpen();
    if (rows_.empty()) requireCurrent("MoveFirst");
    position_ = 0;
}

void Recordset::MoveLast() {
    requireOpen();
    if (rows_.empty()) requireCurrent("MoveLast");
    position_ = rows_.size() - 1;
    reached_ = rows_.size();
}

void Recordset::MoveNext() {
    requireCurrent("MoveNext");
    ++position_;
    if (position_ < rows_.size() && position_ + 1 > reached_) reached_ = position_ + 1;
}

RowPointer Recordset::currentRow() const {
    requireCurrent("current row");
    return rows_[position_];
}

Field Recordset::Fields(std::u16string_view column) {
    const ColumnDef* col = def_->findColumn(column);
    if (!col) fail(ErrorCode::NotFound, db_->path.string() + ": table " + narrow(def_->name) + " has no column " + narrow(column));
    return Field(this, col);
}

std::optional<std::u16string> Recordset::readField(const ColumnDef& col) {
    requireCurrent("Fields");
    jet::Database& db = *db_->db;
    PageRef holder;
    std::string where;
    std::optional<RowView> row = rowAt(db.file(), *def_, rows_[position_], holder, where);
    if (!row)
        fail(ErrorCode::NoCurrentRecord, db.name() + ": the current record of table " + narrow(def_->name) +
                                             " has been deleted");
    if (col.type == format::kTypeText || col.type == format::kTypeMemo) {
        std::u16string text;
        if (!decodeTextColumn(db.file(), *row, col, text)) return std::nullopt;
        return text;
    }
    jet::Value v = decodeValue(db.file(), *row, col);
    if (v.isNull) return std::nullopt;
    return textOf(v);
}

std::optional<std::u16string> Field::Value() const { return owner_->readField(*column_); }

}  // namespace jet::dao
