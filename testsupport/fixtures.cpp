/*
 * Puts Jet files and folders into states that tests need, such as a column under another sort
 * order, a change stopped half-way or a folder that refuses files. The sort order is patched
 * straight into the file at a place the engine helps to find. Journal troubles and failing writes
 * both rest on the engine's sync point hook, which throws at "pages-half" and is shared state, to
 * be cleared after use. The read-only folder is a mounted file system or, failing that, a matter
 * of permission bits, and a probe file decides whether it holds.
 */
#include "testsupport/fixtures.h"

#include <cstdlib>
#include <fstream>
#include <string_view>
#include <system_error>

#include "jet/adox.h"
#include "jet/dao.h"
#include "jet/database.h"
#include "jet/error.h"
#include "jet/testhooks.h"
#include "jet/tests/support/layout.h"

namespace testsupport {

void makeDatabaseWithTable(const std::filesystem::path& path, const std::u16string& table,
                           const std::vector<std::u16string>& columns, int length) {
    jet::adox::Table t;
    t.Name = table;
    for (const std::u16string& c : columns) t.columns.Append(c, jet::adox::adVarWChar, length);
    jet::adox::createDatabase(path, {t});
}

// Locates the column's descriptor through the engine, then overwrites four collation bytes with
// plain file output, so nothing else in the file changes.
void setTextSortOrder(const std::filesystem::path& path, const std::u16string& table,
                      const std::u16string& column, int lcid, int version) {
    std::uint32_t page = 0;
    std::size_t at = 0;
    {
        // The engine is used only inside this block, so database and read lock are gone before the
        // file is opened for writing.
        jet::Database db(path, jet::Database::Access::ReadOnly);
        auto lock = db.beginRead();
        const jet::TableDef& def = db.tableDef(table);
        page = def.page;
        std::size_t slot = def.columns.size();
        for (std::size_t i = 0; i < def.columns.size(); ++i)
            if (def.columns[i].name == column) slot = i;
        if (slot == def.columns.size())
            throw jet::Error(jet::ErrorCode::NotFound, "no such column in the fixture");
        // The descriptors follow the definition's header and the index counters; the
        // fixtures' definitions fit their first page.
        at = jet::format::kTdefHeaderLength +
             def.realIndexes.size() * jet::format::kRealIdxCounterLength +
             slot * jet::format::kColumnDescLength;
        // The offset counts within one page; past its end the sum would point at bytes of another
        // page, not at the descriptor.
        if (at + jet::format::kColumnDescLength > jet::format::kPageSize)
            throw jet::Error(jet::ErrorCode::Unsupported, "the fixture's definition is long");
    }
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(std::streamoff(page) * std::streamoff(jet::format::kPageSize) + std::streamoff(at) +
            std::streamoff(jet::format::kColCollation));
    // Low byte first: 1055 is 0x041F and gives 1F 04, then a zero and the version.
    const char bytes[4] = {char(lcid & 0xFF), char(lcid >> 8), 0, char(version)};
    f.write(bytes, 4);
    if (!f) throw jet::Error(jet::ErrorCode::IOError, "cannot write the fixture");
}

namespace {

std::filesystem::path journalOf(const std::filesystem::path& path) {
    std::filesystem::path journal = path;
    journal += "-journal";
    return journal;
}

// An add of one record to `path`, stopped half-way through its pages: the file and its journal
// are copied as they stand there, the add is undone, and the copies put in their place.
void interruptAdd(const std::filesystem::path& path) {
    std::filesystem::path file = path, journal = journalOf(path);
    file += ".stopped";
    journal += ".stopped";
    // The hook refers to locals of this function, so it must not outlive the call.
    jet::setSyncPointHook([&](const char* point) {
        if (std::string_view(point) != "pages-half") return;
        std::filesystem::copy_file(path, file);
        std::filesystem::copy_file(journalOf(path), journal);
        throw jet::Error(jet::ErrorCode::IOError, "stopped by the test");
    });
    try {
        jet::dao::Database db(path);
        auto rs = db.OpenRecordset(u"tbldata");
        rs->AddNew();
        rs->Fields(u"progad").setValue(std::u16string(u"yarıda kalan kayıt"));
        rs->Fields(u"aciklama").setValue(std::u16string(200, u'ş'));
        rs->Update();
    } catch (const jet::Error& e) {
        jet::setSyncPointHook({});
        // The journal is copied last, so its copy proves that the stop was reached; without it the
        // error came from an earlier step and is reported.
        if (!std::filesystem::exists(journal))
            throw jet::Error(jet::ErrorCode::IOError,
                             "the fixture's add failed before its pages: " + e.detail());
    }
    jet::setSyncPointHook({});
    if (!std::filesystem::exists(journal))
        throw jet::Error(jet::ErrorCode::IOError, "the fixture's add was not stopped");
    // The database object ended with the try block, so the copies can now replace its files.
    std::filesystem::rename(file, path);
    std::filesystem::rename(journal, journalOf(path));
}

}  // namespace

void leaveJournalTrouble(const std::filesystem::path& path, JournalTrouble trouble) {
    switch (trouble) {
        // The add is interrupted on a copy and only that copy's journal moves over; the database
        // at `path` itself stays unchanged.
        case JournalTrouble::ForeignJournal: {
            std::filesystem::path other = path;
            other += ".other";
            std::filesystem::copy_file(path, other);
            interruptAdd(other);
            std::filesystem::rename(journalOf(other), journalOf(path));
            std::filesystem::remove(other);
            return;
        }
        case JournalTrouble::DamagedJournal: {
            interruptAdd(path);
            std::fstream f(journalOf(path), std::ios::in | std::ios::out | std::ios::binary);
            f.seekg(0, std::ios::end);
            const std::streamoff middle = f.tellg() / 2;
            char byte = 0;
            f.seekg(middle);
            f.read(&byte, 1);
            // Flipping the lowest bit always gives another value, 0x41 becoming 0x40, and the
            // journal keeps its length.
            byte = char(byte ^ 0x01);
            // Reading moved the position on by one, so it is set back to hit the same byte.
            f.seekp(middle);
            f.write(&byte, 1);
            if (!f) throw jet::Error(jet::ErrorCode::IOError, "cannot damage the journal");
            return;
        }
        case JournalTrouble::MarkWithoutJournal:
            interruptAdd(path);
            std::filesystem::remove(journalOf(path));
            return;
        case JournalTrouble::FolderAtJournal:
            std::filesystem::create_directory(journalOf(path));
            return;
    }
}

// interruptAdd sets and clears the same hook, so a journal trouble has to be made before this
// object, not during its life.
FailingWrites::FailingWrites() {
    jet::setSyncPointHook([](const char* point) {
        if (std::string_view(point) == "pages-half")
            throw jet::Error(jet::ErrorCode::IOError, "write refused by the test");
    });
}

FailingWrites::~FailingWrites() {
    jet::setSyncPointHook({});
}

namespace {

// Tries a real file instead of looking at permission bits, which do not bind root.
bool folderTakesAFile(const std::filesystem::path& folder) {
    const std::filesystem::path probe = folder / ".probe";
    bool made = false;
    {
        std::ofstream out(probe);
        made = out.good();
    }
    std::error_code ignored;
    if (made) std::filesystem::remove(probe, ignored);
    return made;
}

#ifndef _WIN32
int shell(const std::string& command) {
    return std::system((command + " 2>/dev/null").c_str());
}
std::string quoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}
#endif

}  // namespace

ReadOnlyFolder::ReadOnlyFolder(std::filesystem::path at) : path_(std::move(at)) {
    std::filesystem::create_directories(path_);
#ifndef _WIN32
    // Mounted while the test has put nothing here yet, so its later files lie on the tmpfs and
    // vanish with it.
    mounted_ = shell("mount -t tmpfs -o size=4m tmpfs " + quoted(path_)) == 0;
#endif
}

ReadOnlyFolder::~ReadOnlyFolder() {
    namespace fs = std::filesystem;
    std::error_code ignored;
#ifndef _WIN32
    // A plain unmount fails while something inside is in use; the lazy one detaches the folder
    // anyway.
    if (mounted_ && shell("umount " + quoted(path_)) != 0) shell("umount -l " + quoted(path_));
#endif
    if (!restricted_) return;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::directory_iterator(path_, ignored))
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
}

bool ReadOnlyFolder::makeReadOnly() {
    namespace fs = std::filesystem;
#ifndef _WIN32
    if (mounted_ && shell("mount -o remount,ro " + quoted(path_)) == 0)
        return !folderTakesAFile(path_);
#endif
    std::error_code ignored;
    const fs::perms write =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    for (const auto& entry : fs::directory_iterator(path_, ignored))
        fs::permissions(entry.path(), write, fs::perm_options::remove, ignored);
    fs::permissions(path_, write, fs::perm_options::remove, ignored);
    // Set whatever the probe says, so that the destructor gives the owner's rights back even after
    // a false result.
    restricted_ = true;
    return !folderTakesAFile(path_);
}

}  // namespace testsupport
