#include "jet/database.h"

#include <cerrno>

#include "jet/catalog.h"
#include "jet/collation.h"
#include "jet/env.h"
#include "jet/error.h"
#include "jet/filelock.h"
#include "jet/format.h"
#include "jet/header.h"
#include "jet/journal.h"
#include "jet/pagefile.h"
#include "jet/tabledefread.h"
#include "jet/transaction.h"
#include "text/path.h"
#include "text/utf.h"

namespace jet {

namespace {

bool sameName(std::u16string_view a, std::u16string_view b) {
    return textEquals(a, b);
}

// Opens the file and takes its OPEN byte shared (see filelock.h); where that came in one
// request with the first read's lock, `read` holds that lock.
std::unique_ptr<PageFile> openFile(Env& env, const std::filesystem::path& path,
                                   Database::Access access, std::string& readOnlyReason,
                                   int& readOnlyError, std::unique_ptr<OpenLock>& open,
                                   std::unique_ptr<FileLock>& read) {
    auto lockOpen = [&](const PageFile& file) {
        OpenAndRead both = OpenAndRead::tryAtOnce(file);
        if (both.open) {
            open = std::move(both.open);
            read = std::move(both.read);
        } else {
            open = std::make_unique<OpenLock>(file, OpenLock::Mode::Shared);
        }
    };
    if (access == Database::Access::ReadOnly) {
        readOnlyReason = text::pathText(path) + " was opened for reading only";
        auto file = std::make_unique<PageFile>(path, PageFile::Mode::ReadOnly, env);
        lockOpen(*file);
        return file;
    }
    // Opened for writing where the file allows it. A folder that cannot be written shows
    // at the first change, whose journal it cannot hold (a ReadOnly error, nothing written).
    try {
        auto file = std::make_unique<PageFile>(path, PageFile::Mode::ReadWrite, env);
        // The OPEN byte's answer tells whether the file system has locks at all: no second
        // request is needed to find that out.
        lockOpen(*file);
        if (open->held()) return file;
        read.reset();
        open.reset();
        // Without locks two writers would damage the file: it is only read.
        readOnlyReason =
            text::pathText(path) +
            ": the file system offers no locks, so the file is opened for reading only";
    } catch (const Error& e) {
        if (e.code() != ErrorCode::ReadOnly) throw;
        readOnlyReason = e.detail();
        readOnlyError = e.systemError();
    }
    auto file = std::make_unique<PageFile>(path, PageFile::Mode::ReadOnly, env);
    lockOpen(*file);
    return file;
}

}  // namespace

void EndRead::operator()(FileLock* lock) const {
    delete lock;
}

Database::~Database() = default;
const std::filesystem::path& Database::path() const {
    return file_->path();
}
std::string Database::name() const {
    return file_->name();
}
std::uint32_t Database::pageCount() const {
    return file_->pageCount();
}

ReadLock Database::beginRead(bool dropCache) {
    return beginRead(dropCache, std::make_unique<FileLock>(*file_, FileLock::Mode::Shared));
}

ReadLock Database::beginRead(bool dropCache, std::unique_ptr<FileLock> lock, bool opening) {
    // An empty file at the journal's name (a writer's kept journal, or one made and never
    // written) holds no change, and under the shared lock no writer that takes the locks can
    // be in the middle of one: the pages are read on beside it. An interrupted change beside
    // it shows in the mark (the open says so; see the constructor). Only an open clears such
    // a file away, as a writer would (a living writer that kept it makes a new one), where
    // the file can be written.
    const JournalState journal = journalState(file_->env(), file_->journalPath());
    if (journal == JournalState::Present || (opening && journal == JournalState::Empty)) {
        lock.reset();
        Recovery recovery = Recovery::None;
        try {
            if (file_->mode() != PageFile::Mode::ReadWrite) {
                // Roll back through a writable descriptor of our own, where the file allows.
                PageFile writable(file_->path(), PageFile::Mode::ReadWrite, file_->env());
                recovery = recoverJournal(writable);
            } else {
                recovery = recoverJournal(*file_);
            }
        } catch (const Error& e) {
            if (journal != JournalState::Empty || e.code() != ErrorCode::ReadOnly) throw;
        }
        // Read on: what the file holds is read as it is, and nothing is written to it.
        if (recovery == Recovery::Unfinished)
            keepFromWriting(ErrorCode::Unfinished, unfinishedDetail(*file_));
        lock = std::make_unique<FileLock>(*file_, FileLock::Mode::Shared);
        dropCache = true;
    }
    if (dropCache) file_->refresh();
    return ReadLock(lock.release());
}

ReadLock Database::beginReadKeepingCache() {
    auto lock = std::make_unique<FileLock>(*file_, FileLock::Mode::Shared);
    if (journalState(file_->env(), file_->journalPath()) == JournalState::Present)
        return beginRead(true, std::move(lock));
    file_->revalidate();
    return ReadLock(lock.release());
}

void Database::keepFromWriting(ErrorCode code, std::string reason) {
    if (readOnly_ && readOnlyCode_ != ErrorCode::ReadOnly) return;  // the first reason stays
    readOnly_ = true;
    readOnlyCode_ = code;
    readOnlyReason_ = std::move(reason);
    readOnlySystemError_ = 0;
}

Database::Database(const std::filesystem::path& path, Access access, Env& env) {
    std::unique_ptr<FileLock> firstRead;
    file_ =
        openFile(env, path, access, readOnlyReason_, readOnlySystemError_, openLock_, firstRead);
    readOnly_ = file_->mode() == PageFile::Mode::ReadOnly;
    // The page cache of a file just opened is empty: no refresh is needed for this read.
    auto lock = beginRead(false,
                          firstRead ? std::move(firstRead)
                                    : std::make_unique<FileLock>(*file_, FileLock::Mode::Shared),
                          true);
    const DbHeader header = readHeader(*file_);
    creationDate_ = header.creationDate;
    // An interrupted change without its journal, or a folder where the journal goes: the file
    // is read as it is and never written through this open.
    // Told once an open, where no journal set aside told of it already.
    auto tell = [&](Warning::Kind kind, ErrorCode code, std::string detail) {
        const bool told = readOnly_ && readOnlyCode_ == code;
        keepFromWriting(code, detail);
        if (told) return;
        Warning w;
        w.kind = kind;
        w.file = file_->path();
        w.journal = file_->journalPath();
        w.readOnly = true;
        w.text = std::move(detail);
        // Its journal may stand beside it, set aside by an earlier open: that is told too.
        if (kind == Warning::Kind::Unfinished) w.keptAs = lastSetAside(w.journal);
        if (!w.keptAs.empty())
            w.text += "; a journal set aside before is kept as " + text::pathText(w.keptAs);
        warn(w);
    };
    const JournalState journal = journalState(file_->env(), file_->journalPath());
    if (journal == JournalState::Folder)
        tell(Warning::Kind::JournalBlocked, ErrorCode::JournalBlocked, blockedDetail(*file_));
    else if (readChangeMark(header.page.data()).inProgress &&
             (journal == JournalState::None || journal == JournalState::Empty))
        tell(Warning::Kind::Unfinished, ErrorCode::Unfinished, unfinishedDetail(*file_));
    if (file_->fileSize() % format::kPageSize != 0 && file_->pageCount() < 3)
        fail(ErrorCode::Corrupt, name() + ": the file is cut short");
    file_->setPageKey(header.pageKey);
    catalogDef_ = readTableDef(*file_, format::kCatalogTdefPage);
    catalogDef_.name = u"MSysObjects";
}

const std::vector<CatalogEntry>& Database::tables() {
    if (!tables_) tables_ = readCatalogTables(*file_, catalogDef_);
    return *tables_;
}

const CatalogEntry* Database::findTable(std::u16string_view tableName) {
    for (const auto& e : tables())
        if (sameName(e.name, tableName)) return &e;
    return nullptr;
}

const TableDef& Database::tableDef(std::u16string_view tableName) {
    return *sharedTableDef(tableName);
}

std::shared_ptr<const TableDef> Database::sharedTableDef(std::u16string_view tableName) {
    for (const auto& d : defs_)
        if (sameName(d->name, tableName)) return d;
    // Without the whole catalog at hand, only the entry looked for is kept.
    std::optional<CatalogEntry> looked;
    const CatalogEntry* e = nullptr;
    if (tables_) {
        e = findTable(tableName);
    } else if ((looked = findCatalogTable(*file_, catalogDef_, tableName))) {
        e = &*looked;
    }
    if (!e) fail(ErrorCode::NotFound, name() + ": no table named " + text::utf16ToUtf8(tableName));
    if (e->kind == TableKind::Linked)
        fail(ErrorCode::Unsupported, name() + ": table " + text::utf16ToUtf8(tableName) +
                                         " is a linked table (its rows live in " +
                                         (e->database.empty() ? std::string("another database")
                                                              : text::utf16ToUtf8(e->database)) +
                                         ")");
    auto def = std::make_shared<TableDef>(readTableDef(*file_, e->tdefPage()));
    def->name = e->name;
    defs_.push_back(def);
    return def;
}

}  // namespace jet

namespace jet {

void acceptUnfinishedChange(const std::filesystem::path& path, Env& env) {
    PageFile file(path, PageFile::Mode::ReadWrite, env);
    FileLock lock(file, FileLock::Mode::Exclusive);
    requireFolderSync(env, file.journalPath());
    file.requireStillNamed();
    file.refresh();
    const Recovery recovery = rollBackJournal(file);
    if (recovery == Recovery::Blocked) fail(ErrorCode::JournalBlocked, blockedDetail(file));
    if (recovery != Recovery::Unfinished) return;
    PageImage page0{};
    if (file.readRaw(0, page0.data(), page0.size()) != page0.size())
        fail(ErrorCode::Corrupt, file.name() + ": the header page is cut short");
    const ChangeMark mark = readChangeMark(page0.data());
    putChangeMark(page0.data(), false, mark.id);
    file.writeRawPage(0, page0.data());
    file.sync();
    warn(file.name() + ": its interrupted change was accepted as the file now holds it");
}

void removeDatabaseFile(const std::filesystem::path& path, Env& env) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
    if (ec || status.type() == std::filesystem::file_type::not_found)
        fail(ErrorCode::NotFound, text::pathText(path) + ": the file no longer exists");
    if (status.type() == std::filesystem::file_type::directory)
        fail(ErrorCode::InvalidArgument,
             text::pathText(path) + " is a folder, not a database file");
    auto removeName = [&](const std::filesystem::path& name) {
        if (int err = env.remove(name))
            fail(err == EACCES || err == EPERM || err == EROFS ? ErrorCode::ReadOnly
                                                               : ErrorCode::IOError,
                 "cannot remove " + text::pathText(name) + ": " + env.describe(err), err);
    };
    if (status.type() == std::filesystem::file_type::symlink) {
        removeName(path);
        syncFolderOf(env, path);
        return;
    }
    // Under the lock, no writer is half-way through a change; the file goes first, so that
    // a crash between the two steps leaves at most a journal that no file takes for its own.
    const std::filesystem::path journal = journalPath(path, env);
    std::unique_ptr<PageFile> file;
    try {
        file = std::make_unique<PageFile>(path, PageFile::Mode::ReadWrite, env);
    } catch (const Error& e) {
        if (e.code() == ErrorCode::NotFound || e.code() == ErrorCode::InvalidArgument) throw;
    }
    std::optional<OpenLock> unused;
    std::optional<FileLock> lock;
    if (file && locksAvailable(*file)) {
        unused.emplace(*file, OpenLock::Mode::Exclusive);  // Locked while any database has it open
        lock.emplace(*file, FileLock::Mode::Exclusive);
    }
    removeName(path);
    int err = env.remove(journal);
    if (err != 0 && err != ENOENT)
        fail(ErrorCode::IOError, "removed " + text::pathText(path) + " but not its journal " +
                                     text::pathText(journal) + ": " + env.describe(err));
    syncFolderOf(env, path);
}

}  // namespace jet
