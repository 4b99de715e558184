// The ADOX-style catalog: creating a Jet 4 database file from nothing through the Jet
// OLE DB provider's connection text, and appending tables to it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "jet/env.h"
#include "jet/tabledef.h"

namespace jet::adox {

// Column types, by their ADO numbers.
enum DataType : int {
    adVarWChar = 202,  // variable-length Unicode text of at most `size` characters
};

struct Column {
    std::u16string Name;
    DataType Type = adVarWChar;
    int DefinedSize = 0;
};

class Columns {
  public:
    // Adds a column definition. Throws InvalidArgument for an empty or duplicate name, a
    // type other than adVarWChar, or a size outside 1..255.
    void Append(std::u16string name, int type, int definedSize);
    const std::vector<Column>& items() const { return items_; }

  private:
    std::vector<Column> items_;
};

struct Table {
    std::u16string Name;
    Columns columns;
};

// The Jet OLE DB provider's connection text for a file.
std::u16string connectionFor(const std::filesystem::path& file);

class Catalog {
  public:
    // The catalog creates and changes databases through `env`, which must outlive it.
    explicit Catalog(Env& env = Env::platform()) : env_(&env) {}

    // Creates a new, empty database from "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=PATH".
    // Throws InvalidArgument for another provider or a text without a data source,
    // InvalidArgument when the file already exists (nothing is overwritten), ReadOnly or
    // IOError when it cannot be written. The file appears whole or not at all.
    void Create(const std::u16string& connection);
    // Names the database that Tables.Append writes to.
    void setActiveConnection(const std::u16string& connection);
    // Writes the table into the active database as one atomic change. Throws NotFound when
    // no connection is active, InvalidArgument for a table without columns or a name in use.
    void AppendTable(const Table& table);

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    Env* env_;
};

// Creates a new database at `path` holding `tables`, as one atomic step: the file appears
// whole, tables included, or not at all. Throws as Catalog::Create does.
void createDatabase(const std::filesystem::path& path, const std::vector<Table>& tables,
                    Env& env = Env::platform());

// Whether new files can be made in `folder`, as a new database and the journal of every change
// are: one is made there and removed at once (where the file system has files without a name,
// one of those, which leaves nothing behind even when the process dies). 0 when they can, else
// the system's error number: EROFS on a read-only medium, EACCES or EPERM without permission,
// ENOENT when there is no such folder.
int folderWriteError(const std::filesystem::path& folder, Env& env = Env::platform());

// A table given by the engine's own column definitions, which may say more than Columns
// can: compressed text, other types. Only name, type, length, flags, extraFlags,
// collation, precision and scale are used; fixed-size types carry format::kColFlagFixed.
struct TableSpec {
    std::u16string name;
    std::vector<ColumnDef> columns;
};

// The same atomic creation, with `creationDate` (a Jet date) as the database's creation
// date and its tables' dates. Throws as Catalog::Create does, and InvalidArgument for a bad
// column list.
void createDatabase(const std::filesystem::path& path, const std::vector<TableSpec>& tables,
                    double creationDate, Env& env = Env::platform());

// Parses a connection text; throws as Catalog::Create does.
std::filesystem::path dataSourceOf(const std::u16string& connection);

// The current local time as a Jet date (days since 1899-12-30).
double jetNow();

}  // namespace jet::adox
