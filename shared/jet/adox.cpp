#include "jet/adox.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

#include "jet/collation.h"
#include "jet/env.h"
#include "jet/error.h"
#include "jet/filelock.h"
#include "jet/format.h"
#include "jet/journal.h"
#include "jet/localtime.h"
#include "jet/newdb.h"
#include "jet/pagefile.h"
#include "jet/systemtables.h"
#include "jet/tabledef.h"
#include "jet/tabledefread.h"
#include "jet/transaction.h"
#include "text/path.h"
#include "text/utf.h"

namespace jet::adox {

namespace {

constexpr char16_t kProvider[] = u"Microsoft.Jet.OLEDB.4.0";

std::u16string trim(std::u16string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && s[a] == u' ') ++a;
    while (b > a && s[b - 1] == u' ') --b;
    return std::u16string(s.substr(a, b - a));
}

// Slides a window of the key's length over the text and gives the first place that textEquals
// accepts. Adding to i, rather than subtracting from the text's size, keeps a text shorter than
// the key from wrapping the unsigned length; such a text gives npos.
std::size_t findKey(const std::u16string& text, std::u16string_view key) {
    for (std::size_t i = 0; i + key.size() <= text.size(); ++i)
        if (textEquals(std::u16string_view(text).substr(i, key.size()), key)) return i;
    return std::u16string::npos;
}

[[noreturn]] void systemFail(Env& env, const std::string& what, const std::filesystem::path& path,
                             int err) {
    ErrorCode code = (err == EACCES || err == EROFS || err == EPERM) ? ErrorCode::ReadOnly
                     : err == ENOENT                                 ? ErrorCode::NotFound
                                                                     : ErrorCode::IOError;
    fail(code, what + " " + text::pathText(path) + ": " + env.describe(err), err);
}

// Names go on with the creating process's id, a dash and a random number; removeDeadLeftovers
// reads the id back, so both places must agree on this form.
constexpr char kLeftoverPrefix[] = ".dergi-creating-";

// Removes the temporary files of creations whose process is gone.
void removeDeadLeftovers(Env& env, const std::filesystem::path& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = text::pathText(entry.path().filename());
        if (name.rfind(kLeftoverPrefix, 0) != 0) continue;
        const long pid = std::strtol(name.c_str() + sizeof kLeftoverPrefix - 1, nullptr, 10);
        if (pid > 0 && !env.processAlive(pid)) env.remove(entry.path());
    }
}

// A new file in `folder` that has no name yet (an anonymous file), or, where the file system
// has none, one under a temporary name (`temp`, empty otherwise) that the caller removes.
// Returns the system's error number, 0 on success.
int createUnnamed(Env& env, const std::filesystem::path& folder, Env::Handle& file,
                  std::filesystem::path& temp) {
    temp.clear();
    int err = env.createAnonymous(folder, file);
    if (err != EOPNOTSUPP) return err;
    removeDeadLeftovers(env, folder);
    static std::mt19937_64 random{std::random_device{}()};
    temp = folder / (std::string(kLeftoverPrefix) + std::to_string(env.processId()) + "-" +
                     std::to_string(random() % 1000000000));
    err = env.open(temp, Env::Open::CreateNew, file);
    if (err) temp.clear();
    return err;
}

}  // namespace

std::u16string connectionFor(const std::filesystem::path& file) {
    return u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" +
           text::utf8ToUtf16(text::pathText(file));
}

std::filesystem::path dataSourceOf(const std::u16string& connection) {
    std::size_t p = findKey(connection, u"Provider=");
    std::size_t d = findKey(connection, u"Data Source=");
    if (p == std::u16string::npos || d == std::u16string::npos)
        fail(ErrorCode::InvalidArgument,
             "the connection text names no provider or no data source: " +
                 text::utf16ToUtf8(connection));
    std::size_t pEnd = connection.find(u';', p);
    std::u16string provider =
        trim(std::u16string_view(connection)
                 .substr(p + 9, (pEnd == std::u16string::npos ? connection.size() : pEnd) - p - 9));
    if (!textEquals(provider, kProvider))
        fail(ErrorCode::InvalidArgument,
             "provider " + text::utf16ToUtf8(provider) + " is not supported; only " +
                 text::utf16ToUtf8(kProvider) + " creates Jet 4 databases");
    // The data source runs to the end of the text (a file name may hold ';'), unless a
    // later key follows it after a quoted value.
    std::u16string source = std::u16string(std::u16string_view(connection).substr(d + 12));
    if (d < p && pEnd != std::u16string::npos) source = connection.substr(d + 12, p - d - 12);
    while (!source.empty() && source.back() == u';') source.pop_back();
    if (source.size() >= 2 && source.front() == u'"' && source.back() == u'"')
        source = source.substr(1, source.size() - 2);
    if (source.empty())
        fail(ErrorCode::InvalidArgument, "the connection text has an empty data source");
    return text::utf8Path(text::utf16ToUtf8(source));
}

// The local time as a Jet date: whole days since 1899-12-30 plus the elapsed part of the day, so
// that noon on 1900-01-01 would be 2.5.
double jetNow() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // The calendar fields stop at whole seconds, so the part below a second is kept aside and
    // added to the seconds of the day.
    const auto wholeSeconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    const double fraction = std::chrono::duration<double>(sinceEpoch - wholeSeconds).count();
    std::tm local = localTime(std::time_t(wholeSeconds.count()));
    // Days from 1899-12-30 to the local civil date, then the time of day.
    auto daysFromCivil = [](long y, unsigned m, unsigned d) {
        // January and February count to the year before, which puts the leap day at the end of the
        // counted year.
        y -= m <= 2;
        const long era = (y >= 0 ? y : y - 399) / 400;
        const unsigned yoe = unsigned(y - era * 400);
        // Day of a year that begins on 1 March. For March the -3 wraps in unsigned arithmetic and
        // m becomes 0, so 1 March gives 2 / 5 + 0 = 0, while 1 January gives 1532 / 5 + 0 = 306.
        const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        // 146097 is the days in 400 years. For 1970-01-01 the era is 4 and doe is 135080: 584388 +
        // 135080 - 719468 = 0, the Unix epoch, which kUnixEpochJetDay then shifts to the Jet
        // count.
        return era * 146097 + long(doe) - 719468;
    };
    long days =
        daysFromCivil(local.tm_year + 1900L, unsigned(local.tm_mon + 1), unsigned(local.tm_mday)) +
        format::kUnixEpochJetDay;
    double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
    return double(days) + seconds / 86400.0;
}

void Columns::Append(std::u16string name, int type, int definedSize) {
    if (name.empty()) fail(ErrorCode::InvalidArgument, "a column needs a name");
    for (const auto& c : items_)
        if (textEquals(c.Name, name))
            fail(ErrorCode::InvalidArgument,
                 "column " + text::utf16ToUtf8(name) + " is defined twice");
    if (type != adVarWChar)
        fail(ErrorCode::InvalidArgument,
             "column type " + std::to_string(type) + " is not supported");
    if (definedSize < 1 || std::size_t(definedSize) > format::kMaxTextChars)
        fail(ErrorCode::InvalidArgument,
             "a text column holds 1 to 255 characters, not " + std::to_string(definedSize));
    items_.push_back({std::move(name), adVarWChar, definedSize});
}

static std::vector<ColumnDef> columnDefs(const Table& table) {
    if (table.columns.items().empty())
        fail(ErrorCode::InvalidArgument,
             "table " + text::utf16ToUtf8(table.Name) + " has no columns");
    std::vector<ColumnDef> columns;
    for (const Column& c : table.columns.items()) {
        ColumnDef d;
        d.name = c.Name;
        d.type = format::kTypeText;
        d.length = std::uint16_t(2 * c.DefinedSize);
        d.flags = format::kColFlagNullable;
        d.extraFlags = 0;  // the provider does not compress adVarWChar columns
        d.collation = format::kGeneralSortOrder;
        columns.push_back(std::move(d));
    }
    return columns;
}

void Catalog::Create(const std::u16string& connection) {
    const std::filesystem::path path = dataSourceOf(connection);
    createDatabase(path, {}, *env_);
    path_ = path;
}

void createDatabase(const std::filesystem::path& path, const std::vector<Table>& tables, Env& env) {
    std::vector<TableSpec> specs;
    for (const Table& t : tables) specs.push_back({t.Name, columnDefs(t)});
    createDatabase(path, specs, jetNow(), env);
}

void createDatabase(const std::filesystem::path& path, const std::vector<TableSpec>& tables,
                    double creationDate, Env& env) {
    // Such a name is a journal's: a later open of the database it seems to belong to would
    // take it for one.
    if (isJournalName(path))
        fail(ErrorCode::InvalidArgument,
             text::pathText(path) +
                 ": a database name may not end in \"-journal\" (that is the name of a journal)");
    std::vector<Page> pages = buildEmptyDatabase(creationDate);
    for (const TableSpec& t : tables) addUserTable(pages, t.name, t.columns, creationDate);
    // Nothing is made where it could not be made durable.
    requireFolderSync(env, path);
    // Written whole into an anonymous file of the folder, synced, then linked to its real
    // name, which fails rather than replace a file that exists: a killed process leaves
    // nothing behind. Where the file system has no anonymous files, a temporary name stands
    // in, and leftovers of processes that died are removed first.
    const std::filesystem::path folder =
        path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    std::filesystem::path temp;
    Env::Handle file = Env::kNoHandle;
    if (int err = createUnnamed(env, folder, file, temp))
        systemFail(env, "cannot create", path, err);
    auto cleanup = [&] {
        if (!temp.empty()) env.remove(temp);
    };
    auto failWith = [&](const char* what, int error) {
        env.close(file);
        cleanup();
        systemFail(env, what, path, error);
    };
    std::uint64_t offset = 0;
    for (const Page& page : pages) {
        if (int e = env.writeAt(file, offset, page.data(), page.size()))
            failWith("cannot write", e);
        offset += page.size();
    }
    syncPoint("create-written");
    if (int e = env.sync(file, Env::Sync::All)) failWith("cannot sync", e);
    syncPoint("create-synced");
    // A journal that a deleted database of this name left would otherwise be found beside
    // this file (it would not be applied, but it would be reported).
    removeStaleJournal(env, path);
    if (int e = temp.empty() ? env.linkAnonymous(file, path) : env.linkNew(temp, path)) {
        env.close(file);
        cleanup();
        if (e == EEXIST) fail(ErrorCode::InvalidArgument, text::pathText(path) + " already exists");
        systemFail(env, "cannot create", path, e);
    }
    env.close(file);
    syncPoint("create-linked");
    cleanup();
    syncFolderOf(env, path);
}

int folderWriteError(const std::filesystem::path& folder, Env& env) {
    Env::Handle file = Env::kNoHandle;
    std::filesystem::path temp;
    if (int err =
            createUnnamed(env, folder.empty() ? std::filesystem::path(".") : folder, file, temp))
        return err;
    env.close(file);
    if (!temp.empty()) env.remove(temp);
    return 0;
}

// Only reads the text: a missing file shows when AppendTable opens it, and a refused text leaves
// path_ unchanged.
void Catalog::setActiveConnection(const std::u16string& connection) {
    path_ = dataSourceOf(connection);
}

void Catalog::AppendTable(const Table& table) {
    if (path_.empty()) fail(ErrorCode::NotFound, "the catalog has no active connection");
    std::vector<ColumnDef> columns = columnDefs(table);
    PageFile file(path_, PageFile::Mode::ReadWrite, *env_);
    Transaction tx(file);
    // Tables are added only to databases laid out as this engine creates them: the catalog's
    // index pages must be where that layout puts them.
    {
        TableDef objects = readTableDef(file, sysdb::kObjectsTdef);
        TableDef aces = readTableDef(file, sysdb::kAcesTdef);
        bool ours =
            objects.realIndexes.size() == 2 && aces.realIndexes.size() == 1 &&
            objects.realIndexes[sysdb::kObjectsParentIdNameIndex].rootPage ==
                sysdb::kObjectsParentIdNameRoot &&
            objects.realIndexes[sysdb::kObjectsIdIndex].rootPage == sysdb::kObjectsIdRoot &&
            aces.realIndexes[sysdb::kAcesObjectIdIndex].rootPage == sysdb::kAcesObjectIdRoot &&
            objects.ownedMap.page == sysdb::kObjectsMaps && aces.ownedMap.page == sysdb::kAcesMaps;
        if (!ours)
            fail(ErrorCode::Unsupported,
                 text::pathText(path_) +
                     ": tables can be added only to databases this program created");
    }
    std::vector<Page> pages(file.pageCount());
    for (std::uint32_t i = 0; i < pages.size(); ++i) {
        PageRef p = file.page(i);
        std::memcpy(pages[i].data(), p.get(), format::kPageSize);
    }
    const std::vector<Page> before = pages;
    addUserTable(pages, table.Name, columns, jetNow());
    for (std::uint32_t i = 0; i < pages.size(); ++i) {
        if (i < before.size()) {
            if (std::memcmp(pages[i].data(), before[i].data(), format::kPageSize) != 0)
                std::memcpy(tx.modify(i), pages[i].data(), format::kPageSize);
        } else {
            std::uint32_t n = tx.append();
            std::memcpy(tx.modify(n), pages[i].data(), format::kPageSize);
        }
    }
    tx.commit();
}

}  // namespace jet::adox
