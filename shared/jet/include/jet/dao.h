// The DAO-style API over the engine: an engine with workspace 0, databases opened shared
// for reading and writing, table and query row sets with a current row, fields by name.
//
// A row set is a cursor over a fixed list of rows taken when it is opened: a table row
// set over every row of the table in storage order, a query row set over the rows of a
// selection. Values are read from the file when a field is read, so a row set sees a row
// as it is at that moment.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "jet/detail/pagemap.h"
#include "jet/env.h"
#include "jet/error.h"
#include "jet/tabledef.h"
#include "jet/value.h"

namespace jet {
class Database;
class RowView;
}  // namespace jet

namespace jet::dao {

class Recordset;

// What a Database and its row sets share; row sets keep it alive after the Database goes.
class DatabaseHandle {
  public:
    DatabaseHandle(const std::filesystem::path& p, Env& env);
    ~DatabaseHandle();
    std::unique_ptr<jet::Database> db;  // none once closed
    std::filesystem::path path;
};

// A selection: the rows of `table` whose `column` compares to the bound `value`. The value
// is never parsed as query text; it is compared as it is.
struct Selection {
    enum class Compare {
        Equals,  // Jet's text `=`: letter case and trailing spaces disregarded
        Like,    // Jet's `Like` with * ? # [..] [!..]; a malformed pattern matches nothing
        // The text begins with the value by the programs' search rule (text/match.h): letter
        // case ignored, i ı I İ one letter, â î û as a i u; no wildcards.
        StartsWith,
    };
    std::u16string table;
    std::u16string column;
    Compare compare = Compare::Equals;
    std::u16string value;

    static Selection equals(std::u16string table, std::u16string column, std::u16string value) {
        return {std::move(table), std::move(column), Compare::Equals, std::move(value)};
    }
    static Selection like(std::u16string table, std::u16string column, std::u16string pattern) {
        return {std::move(table), std::move(column), Compare::Like, std::move(pattern)};
    }
    static Selection startsWith(std::u16string table, std::u16string column,
                                std::u16string prefix) {
        return {std::move(table), std::move(column), Compare::StartsWith, std::move(prefix)};
    }
};

enum class RecordsetType { Table, Dynaset };

class Database {
  public:
    // Opens the file shared for reading and writing, or for reading only where the file or
    // its folder cannot be written. Throws NotFound, Corrupt, Unsupported, IOError. Every
    // call to the operating system goes through `env`, which must outlive the row sets too.
    explicit Database(const std::filesystem::path& path, Env& env = Env::platform());
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool readOnly() const;
    const std::filesystem::path& path() const;

    // Every row of a local table, in storage order; RecordCount exact at once. Throws
    // NotFound for an unknown table, Unsupported for a linked one.
    std::unique_ptr<Recordset> OpenRecordset(std::u16string_view table);
    // The rows of a selection, in storage order. RecordCount is 0 when none matched, and
    // exact once MoveLast has been called. Throws NotFound for an unknown table or column.
    std::unique_ptr<Recordset> OpenRecordset(const Selection& selection);

    // Lets the file go. Row sets still open fail with InvalidArgument afterwards.
    void Close();
    bool isOpen() const;

    // The engine's database beneath, for the row operations of jet/rows.h (appendRows) on the
    // same open file. Throws InvalidArgument once closed.
    jet::Database& engineDatabase();

    std::shared_ptr<DatabaseHandle> handle() const { return handle_; }

  private:
    std::shared_ptr<DatabaseHandle> handle_;
};

// Opens databases through one Env: the platform's own in the default workspace, another one
// (a test's, a benchmark's) in a workspace made for it.
class Workspace {
  public:
    explicit Workspace(Env& env = Env::platform()) : env_(&env) {}
    std::unique_ptr<Database> OpenDatabase(const std::filesystem::path& path);
    Env& env() const { return *env_; }

  private:
    Env* env_;
};

class DBEngine {
  public:
    // The default workspace, over the platform's Env; the engine is made on first use.
    static Workspace& Workspaces(int index);
};

// One field of the current row.
class Field {
  public:
    // The field's text, or nothing for NULL. Non-text columns give their text form:
    // Boolean "True"/"False"; Byte, Integer, Long in decimal; Currency with four fraction
    // digits ("3.5000"); Single and Double as doubleText ("3.5", "1e+21"); Date/Time as
    // dateTimeText ("2009-09-19 09:19:29"); GUID as "{ef129165-6ffe-4df9-bb6b-bb16e413c883}";
    // other types as their stored bytes in uppercase hex (see jet/convert.h).
    std::optional<std::u16string> Value() const;
    // The same text into `out`, reusing its storage, so that a loop over many rows allocates
    // nothing per row; returns false for NULL (and leaves `out` empty).
    bool valueInto(std::u16string& out) const;  // (inline, below)
    // Sets the value to store on Update, between AddNew or Edit and Update. Only text and
    // memo columns take values here; others throw InvalidArgument.
    void setValue(std::optional<std::u16string> value);
    const ColumnDef& column() const { return *column_; }

  private:
    friend class Recordset;
    Field(Recordset* owner, const ColumnDef* column) : owner_(owner), column_(column) {}
    Recordset* owner_;
    const ColumnDef* column_;
};

class Recordset {
  public:
    ~Recordset();

    RecordsetType type() const { return type_; }
    // Table row sets: the number of rows. Query row sets: 0 when empty, else the number of
    // rows reached so far (exact after MoveLast).
    long RecordCount() const;
    // EOF in DAO; the name EOF itself is taken by the C library's macro.
    bool EOF_() const { return position_ >= rows_.size(); }
    bool BOF() const;
    // Throw NoCurrentRecord on an empty row set.
    void MoveFirst();
    void MoveLast();
    // Throws NoCurrentRecord when there is no current row (past the end).
    void MoveNext() {
        if (!db_->db || position_ >= rows_.size() || deletedCount_ != 0) [[unlikely]]
            return moveNextSlowly();
        ++position_;
        if (position_ < rows_.size() && position_ + 1 > reached_) reached_ = position_ + 1;
        mode_ = EditMode::None;
    }

    // The field of the current row; Throws NotFound for an unknown column. Reading its
    // value with no current row throws NoCurrentRecord.
    Field Fields(std::u16string_view column) {
        if (!db_->db) [[unlikely]]
            reportClosed();
        // A reading loop asks for the same column at every row: the last answer is kept.
        if (lastField_ && sameText(column, lastFieldName_)) [[likely]]
            return Field(this, lastField_);
        return Field(this, &findField(column));
    }

    // Writing. AddNew starts a new row (every field NULL), Edit a change of the current
    // row; Fields(...).setValue sets values; Update stores them as one atomic change, and
    // CancelUpdate drops them. A new row joins the end of this row set, and the current row
    // stays what it was. Delete removes the current row at once; the row set then has no
    // current row until it moves. Update and Delete throw ReadOnly on a database that cannot
    // be written, InvalidArgument for values the columns cannot hold (a text longer than
    // its column), Conflict when another process changed or deleted the row since this row
    // set read it, NoCurrentRecord without AddNew/Edit or a current row, and the errors of
    // Jet's rules: ValueRequired for a NULL where the table needs a value, NoParentRecord for
    // a reference to no record, Referenced for a change to a record that another table's
    // rows refer to, RuleNotKept for a default the engine cannot evaluate (a field not set
    // after AddNew takes its column's Default Value; one set to NULL stays NULL); nothing is
    // written then, and the values set are kept for another try. Once the change is stored,
    // Update and Delete report it done; a failure to read the changed pages again then shows
    // on the row set's next read.
    //
    // No write into damage: before a change writes anything, it verifies what it will touch
    // and refuses with Corrupt, the file left byte for byte as it was, where any of it is
    // damaged. What it verifies, "the table being written": the table's definition (its
    // columns agree with their counts, see definitionProblems); its usage maps (readable, no
    // page marked past the end of the file, the free-space map within the owned pages, no
    // page in two of its data, long-value and index maps); every data page whose rows it
    // rewrites (of this table, in its usage map, slots and free space in step); every index
    // page on the paths its entries take (an index page of this table in the index's usage
    // map, entries in order and within the bounds its parents give, header fields as readers
    // expect); and, once per change, when it stores or frees a long value outside its row,
    // every long value of the table (each chain whole, on the table's long-value pages, no
    // row shared, none looping). Of the rest of the file it verifies that no map of another
    // table shares a map row with this table or marks a page past the end (the change's new
    // pages would belong to two owners). Damage anywhere else (another table's rows, index
    // pages off the change's paths) does not stop the change: dergi check reports it.
    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    // A row added at the table's end by other means on the same database (appendRows, at
    // `at`) joins the end of this row set, as a row added through AddNew and Update does.
    void joinAppended(RowPointer at);
    // The same with the row's page as the change wrote it (appendRows' `pages`): nothing is
    // read; a null page is read as above.
    void joinAppended(RowPointer at, PageMap::Page page);
    void Delete();
    enum class EditMode { None, Editing, Adding };
    EditMode editMode() const { return mode_; }

    // The stored position of the current row (for tests and tools).
    RowPointer currentRow() const;

  private:
    friend class Database;
    friend class Field;
    // A listed row's bytes as the scan found them, on its page as pages_ holds it.
    struct RowSpan {
        const std::uint8_t* data;
        std::size_t length;
    };
    Recordset(std::shared_ptr<DatabaseHandle> db, std::shared_ptr<const TableDef> def,
              RecordsetType type, std::vector<RowPointer> rows, std::vector<RowSpan> spans,
              PageMap pages);
    std::optional<std::u16string> readField(const ColumnDef& col);
    bool readFieldInto(const ColumnDef& col, std::u16string& out);
    bool readFieldIntoSlowly(const ColumnDef& col, std::u16string& out);
    // The current row as this row set read it; throws NoCurrentRecord without one.
    RowView currentRowView();
    void setField(const ColumnDef& col, std::optional<std::u16string> value);
    // The stored bytes of a listed row as this row set read them (they live in pages_);
    // nothing if deleted.
    struct RowBytes {
        const std::uint8_t* data;
        std::size_t length;
        std::vector<std::uint8_t> copy() const { return {data, data + length}; }
    };
    std::optional<RowBytes> snapshotRow(std::size_t index);
    // The page of pages_ numbered `number`, read (under the lock) if this row set has it not.
    const std::uint8_t* rowPage(std::uint32_t number) {
        return lastPage_ && lastPageNumber_ == number ? lastPage_ : pageOf(number);
    }
    const std::uint8_t* pageOf(std::uint32_t number);
    // The column named, remembered for the next call of Fields; throws NotFound.
    const ColumnDef& findField(std::u16string_view column);
    void refreshPages(std::initializer_list<std::uint32_t> pages);
    // The same for pages read by the change that wrote them, under its lock (null: not read).
    void keepCommitted(std::initializer_list<std::pair<std::uint32_t, PageMap::Page>> pages);
    void skipDeleted();
    void moveNextSlowly();
    // Code unit for code unit, four, then two, then one at a time: a column name asked for at
    // every row is a few letters long.
    static bool sameText(std::u16string_view a, std::u16string_view b) {
        if (a.size() != b.size()) return false;
        const auto* x = reinterpret_cast<const unsigned char*>(a.data());
        const auto* y = reinterpret_cast<const unsigned char*>(b.data());
        const std::size_t bytes = 2 * a.size();
        std::size_t i = 0;
        for (; i + 8 <= bytes; i += 8) {
            std::uint64_t u, v;
            std::memcpy(&u, x + i, 8);
            std::memcpy(&v, y + i, 8);
            if (u != v) return false;
        }
        if (i + 4 <= bytes) {
            std::uint32_t u, v;
            std::memcpy(&u, x + i, 4);
            std::memcpy(&v, y + i, 4);
            if (u != v) return false;
            i += 4;
        }
        return i == bytes || a[i / 2] == b[i / 2];
    }
    void requireCurrent(const char* operation) const;
    void requireOpen() const;
    [[noreturn]] void reportClosed() const;

    std::shared_ptr<DatabaseHandle> db_;
    std::shared_ptr<const TableDef> def_;
    RecordsetType type_;
    std::vector<RowPointer> rows_;
    std::size_t position_ = 0;  // == rows_.size(): past the end
    std::size_t reached_ = 0;   // highest position reached + 1
    std::vector<bool> deleted_;
    std::size_t deletedCount_ = 0;
    // The pages this row set read its rows from, kept as they were read: every row it shows
    // comes from one consistent state of the file.
    PageMap pages_;
    // The spans of rows_ on the pages of pages_ as the scan read them, so that a read needs
    // not find them again; dropped (empty) once a page of pages_ is replaced or dropped, since
    // they point into those pages.
    std::vector<RowSpan> spans_;
    std::uint32_t lastPageNumber_ = 0;  // the page of pages_ read last
    const std::uint8_t* lastPage_ = nullptr;
    std::u16string lastFieldName_;  // the column asked for last, as asked
    const ColumnDef* lastField_ = nullptr;
    EditMode mode_ = EditMode::None;
    std::vector<jet::Value> pending_;
    // After AddNew, which fields were set: the others take their columns' defaults.
    std::vector<bool> given_;
    std::string where_;  // names the file and table in error details
};

inline bool Field::valueInto(std::u16string& out) const {
    return owner_->readFieldInto(*column_, out);
}

}  // namespace jet::dao
