// A journal belongs to one database: stale journals, symbolic links, hard links, file
// systems without locks, creation in one step and long names.
#include "jet/journal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "jet/adox.h"
#include "jet/dao.h"
#include "jet/database.h"
#include "jet/filelock.h"
#include "jet/pagefile.h"
#include "jet/tests/support/writetest.h"
#include "testsupport/child.h"
#include "testsupport/errorcode.h"
#include "testsupport/testsupport.h"
#include "text/path.h"

namespace {

namespace fs = std::filesystem;
using jet::ErrorCode;
using writetest::addRow;
using writetest::checksClean;
using writetest::killedAt;
using writetest::makeIssue;
using writetest::names;

constexpr int kPagesHalf = 5;  // journal open, half, written, synced, then half the pages

// Collects the engine's warnings while it lives.
struct Warnings {
    std::vector<std::string> lines;
    Warnings() {
        jet::setWarningSink([this](const std::string& w) { lines.push_back(w); });
    }
    ~Warnings() { jet::setWarningSink({}); }
};

std::vector<fs::path> filesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

// Children that the kill tests start: a writer adding one row, and one creating a database.
TEST_CHILD(addRow) {
    std::vector<std::string> rest = writetest::dieAtSyncPoint(args);
    addRow(text::utf8Path(rest.at(0)), u"half-written");
    return 0;
}

TEST_CHILD(makeIssue) {
    std::vector<std::string> rest = writetest::dieAtSyncPoint(args);
    makeIssue(text::utf8Path(rest.at(0)));
    return 0;
}

// A writer of `path` killed half-way through writing its pages leaves a hot journal.
void leaveHotJournal(const fs::path& path) {
    ASSERT_TRUE(killedAt(kPagesHalf, "addRow", {text::pathText(path)}));
    ASSERT_TRUE(fs::exists(jet::journalPath(path)));
}

std::uint32_t u32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
std::uint64_t u64At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint64_t(u32At(b, at)) | std::uint64_t(u32At(b, at + 4)) << 32;
}
void putU64(std::vector<std::uint8_t>& b, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// The two checksums as the format page spells them: version 3's FNV-1a from its start value,
// and version 4's four lanes of 64-bit words.
std::uint64_t fnv(const std::vector<std::uint8_t>& b, std::size_t n) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}
std::uint64_t laneSum(const std::vector<std::uint8_t>& b, std::size_t n) {
    constexpr std::uint64_t S = 1469598103934665603ull, K = 0x9E3779B97F4A7C15ull;
    const auto step = [](std::uint64_t h, std::uint64_t w) {
        h = (h ^ w) * K;
        return h ^ (h >> 29);
    };
    std::uint64_t lanes[4] = {S, S + 1, S + 2, S + 3};
    std::size_t words = (n + 7) / 8;
    for (std::size_t i = 0; i < words; ++i) {
        std::uint64_t w = 0;
        for (std::size_t k = 0; k < 8 && 8 * i + k < n; ++k)
            w |= std::uint64_t(b[8 * i + k]) << (8 * k);
        lanes[i % 4] = step(lanes[i % 4], w);
    }
    std::uint64_t h = step(S, n);
    for (std::uint64_t l : lanes) h = step(h, l);
    return h;
}

// A journal rewritten as version `version` with the checksums of version 3 (FNV-1a): as an
// earlier program left it.
void rewriteAsVersion3(const fs::path& journal) {
    std::vector<std::uint8_t> b = testsupport::readFile(journal);
    ASSERT_GE(b.size(), 80u);
    b[8] = 3, b[9] = b[10] = b[11] = 0;
    putU64(b, 64, fnv(b, 64));
    putU64(b, b.size() - 8, fnv(b, b.size() - 8));
    testsupport::writeFile(journal, b);
}

// Journals and marks outlive the program that wrote them (a crash, then a newer program opens
// the file): their bytes lie where docs/journal-format.md says, read here from that page alone.
TEST(JournalFormat, HeaderRecordsChecksumsAndMarkLieWhereTheFormatPageSays) {
    const auto u32 = u32At;
    const auto u64 = u64At;
    testsupport::TempDir dir;
    jet::JournalHeader header;
    for (std::size_t i = 0; i < header.id.size(); ++i) header.id[i] = std::uint8_t(0xA0 + i);
    header.device = 0x1122334455667788ull;
    header.node = 0x99AABBCCDDEEFF00ull;
    header.pagesBefore = 7;
    header.pagesAfter = 9;
    std::map<std::uint32_t, jet::PageImage> originals;
    originals[5].fill(0x55);
    originals[0].fill(0x00);
    const fs::path journal = dir / "f.mdb-journal";
    jet::writeJournal(jet::Env::platform(), journal, header, originals);
    const std::vector<std::uint8_t> b = testsupport::readFile(journal);

    constexpr std::size_t kRecord = 4 + jet::format::kPageSize;
    ASSERT_EQ(b.size(), 72 + 2 * kRecord + 8);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 8), "DERGIJNL");
    EXPECT_EQ(u32(b, 8), 4u);
    EXPECT_EQ(u32(b, 12), 4096u);
    EXPECT_EQ(u32(b, 16), 7u);
    EXPECT_EQ(u32(b, 20), 2u);
    EXPECT_EQ(u32(b, 24), 9u);
    EXPECT_EQ(u32(b, 28), 0u);
    EXPECT_TRUE(std::equal(header.id.begin(), header.id.end(), b.begin() + 32));
    EXPECT_EQ(u64(b, 48), header.device);
    EXPECT_EQ(u64(b, 56), header.node);
    EXPECT_EQ(u64(b, 64), laneSum(b, 64));
    EXPECT_EQ(u32(b, 72), 0u);  // page 0 first, then in page order
    EXPECT_EQ(u32(b, 72 + kRecord), 5u);
    EXPECT_EQ(b[72 + kRecord + 4], 0x55);
    EXPECT_EQ(u64(b, b.size() - 8), laneSum(b, b.size() - 8));

    // A journal of one record ends half-way into a word: its last bytes are summed padded.
    originals.erase(5);
    const fs::path one = dir / "g.mdb-journal";
    jet::writeJournal(jet::Env::platform(), one, header, originals);
    const std::vector<std::uint8_t> c = testsupport::readFile(one);
    ASSERT_EQ(c.size(), 72 + kRecord + 8);
    EXPECT_EQ((c.size() - 8) % 8, 4u);
    EXPECT_EQ(u64(c, c.size() - 8), laneSum(c, c.size() - 8));

    std::vector<std::uint8_t> page0(jet::format::kPageSize, 0);
    jet::putChangeMark(page0.data(), true, header.id, true);
    EXPECT_EQ(std::string(page0.begin() + 0xDC0, page0.begin() + 0xDC8), "DERGIMRK");
    EXPECT_EQ(u32(page0, 0xDC8), 1u);  // in progress
    EXPECT_EQ(u32(page0, 0xDCC), 1u);  // created by this engine
    EXPECT_TRUE(std::equal(header.id.begin(), header.id.end(), page0.begin() + 0xDD0));
    EXPECT_TRUE(std::all_of(page0.begin() + 0xDE0, page0.end(), [](auto c) { return c == 0; }));
    const jet::ChangeMark mark = jet::readChangeMark(page0.data());
    EXPECT_TRUE(mark.present && mark.inProgress && mark.createdHere && mark.id == header.id);
}

// The lane checksum as the format page spells it (the test above ties the engine's to it), over
// inputs of every length around its words and blocks: a bit flipped anywhere changes it, and so
// does a byte more or less.
TEST(JournalFormat, TheLaneChecksumCatchesEveryBitFlippedInAWord) {
    std::vector<std::uint8_t> b(4 * 32 + 7);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::uint8_t(i * 37 + 11);
    for (std::size_t n = 0; n <= b.size(); ++n) {
        const std::uint64_t sum = laneSum(b, n);
        for (std::size_t bit = 0; bit < 8 * n; bit += 13) {
            b[bit / 8] ^= std::uint8_t(1u << (bit % 8));
            EXPECT_NE(laneSum(b, n), sum) << n << " bytes, bit " << bit;
            b[bit / 8] ^= std::uint8_t(1u << (bit % 8));
        }
        if (n > 0) {
            EXPECT_NE(laneSum(b, n - 1), sum) << "lengths " << n - 1 << " and " << n;
        }
    }
}

// A version-3 journal that an earlier program left after a crash is applied as before; one
// whose end checksum fails is set aside; a journal of a version this program does not know
// (as version 4 is to an earlier program) is set aside and the file, marked in progress,
// opens for reading only.
TEST(JournalFormat, Version3JournalsAreStillAppliedAndUnknownVersionsSetAside) {
    testsupport::TempDir dir;
    const fs::path path = dir / "v.mdb";
    makeIssue(path, 12);
    const auto before = names(path);
    const fs::path journal = jet::journalPath(path);
    enum class Case { Version3, Version3Damaged, Version5 };
    for (Case c : {Case::Version3, Case::Version3Damaged, Case::Version5}) {
        SCOPED_TRACE(int(c));
        leaveHotJournal(path);
        rewriteAsVersion3(journal);
        if (c == Case::Version3Damaged) {
            std::vector<std::uint8_t> b = testsupport::readFile(journal);
            b[200] ^= 1;
            testsupport::writeFile(journal, b);
        }
        if (c == Case::Version5) {
            std::vector<std::uint8_t> b = testsupport::readFile(journal);
            b[8] = 5;
            testsupport::writeFile(journal, b);
        }
        Warnings warnings;
        {
            jet::Database db(path);
            EXPECT_EQ(db.readOnly(), c != Case::Version3) << db.readOnlyReason();
        }
        if (c == Case::Version3) {
            EXPECT_TRUE(warnings.lines.empty());
            EXPECT_EQ(names(path), before);
            EXPECT_TRUE(checksClean(path));
            EXPECT_FALSE(fs::exists(journal));
            continue;
        }
        ASSERT_FALSE(warnings.lines.empty());
        EXPECT_NE(warnings.lines[0].find(c == Case::Version5 ? "another version" : "damaged"),
                  std::string::npos)
            << warnings.lines[0];
        const fs::path aside = jet::lastSetAside(journal);
        ASSERT_FALSE(aside.empty());
        // Put back as version 3, whole, it is applied.
        fs::remove(journal);
        fs::rename(aside, journal);
        std::vector<std::uint8_t> b = testsupport::readFile(journal);
        if (c == Case::Version3Damaged) b[200] ^= 1;
        testsupport::writeFile(journal, b);
        rewriteAsVersion3(journal);
        EXPECT_EQ(names(path), before);
        EXPECT_FALSE(fs::exists(journal));
        jet::Database db(path);
        EXPECT_FALSE(db.readOnly()) << db.readOnlyReason();
    }
}

// Between the changes of one open database its journal is kept, empty; the next change
// writes into the very same file; closing removes it. A name that no longer holds that very
// file (removed, replaced, given a second name) is left to the rules for a journal's name,
// and the change makes a journal of its own.
TEST(Journal, OneOpenKeepsItsJournalEmptyBetweenChangesAndRemovesItOnClose) {
    if (!jet::Env::platform().namesOfOpenFilesFree())
        GTEST_SKIP() << "journals are not kept where a file held open keeps its name";
    testsupport::TempDir dir;
    const fs::path path = dir / "k.mdb";
    makeIssue(path, 3);
    const fs::path journal = jet::journalPath(path);
    auto add = [](jet::dao::Database& db, const std::u16string& name) {
        auto rs = db.OpenRecordset(u"tbldata");
        rs->AddNew();
        rs->Fields(u"progad").setValue(name);
        rs->Update();
    };
    auto nodeOf = [](const fs::path& p) {
        jet::Env::Info info;
        EXPECT_EQ(jet::Env::platform().entryInfo(p, info), 0);
        return info.node;
    };
    enum class Meddle { None, OtherOpen, Removed, Replaced, SecondName, Written };
    for (Meddle m : {Meddle::None, Meddle::OtherOpen, Meddle::Removed, Meddle::Replaced,
                     Meddle::SecondName, Meddle::Written}) {
        SCOPED_TRACE(int(m));
        struct CountCreates : jet::EnvWrapper {
            int made = 0;
            int open(const fs::path& p, Open how, Handle& out) override {
                made += how == Open::CreateNew;
                return target().open(p, how, out);
            }
        } creates;
        {
            jet::dao::Database db(path, creates);
            add(db, u"one");
            ASSERT_TRUE(fs::exists(journal));
            EXPECT_EQ(fs::file_size(journal), 0u);
            const auto node = nodeOf(journal);
            // Its own reads read on beside it and leave it.
            EXPECT_GE(db.OpenRecordset(u"tbldata")->RecordCount(), 4);
            EXPECT_TRUE(fs::exists(journal));
            // Another open clears it away, as any writer but its keeper would.
            if (m == Meddle::OtherOpen) {
                EXPECT_FALSE(names(path).empty());
                EXPECT_FALSE(fs::exists(journal));
            }
            if (m == Meddle::Removed) fs::remove(journal);
            if (m == Meddle::Replaced) {
                fs::remove(journal);
                testsupport::writeFile(dir / "other", {});
                fs::rename(dir / "other", journal);
            }
            if (m == Meddle::SecondName) fs::create_hard_link(journal, dir / "second");
            if (m == Meddle::Written) testsupport::writeFile(journal, {1, 2, 3});
            Warnings warnings;
            add(db, u"two");
            EXPECT_EQ(fs::file_size(journal), 0u);
            if (m == Meddle::None) {
                EXPECT_EQ(nodeOf(journal), node) << "the kept file is reused";
            }
            if (m == Meddle::SecondName) {
                EXPECT_EQ(fs::file_size(dir / "second"), 0u) << "the other name is not written";
                fs::remove(dir / "second");
            }
            // A file not a journal is set aside, never written into or deleted.
            EXPECT_EQ(warnings.lines.size(), m == Meddle::Written ? 1u : 0u);
            add(db, u"three");
            // Made once and reused, or made again after the meddling and reused then.
            EXPECT_EQ(creates.made, m == Meddle::None ? 1 : 2);
        }
        EXPECT_FALSE(fs::exists(journal)) << "closing the database removes its journal";
        for (const fs::path& f : filesIn(dir.path()))
            if (f.string().find("set-aside") != std::string::npos) fs::remove(dir.path() / f);
        EXPECT_TRUE(checksClean(path));
    }
    EXPECT_EQ(names(path).size(), 3u + 6 * 3);

    // Two opens in one process take turns: each change removes the other's empty journal and
    // makes its own; each close removes only its own.
    {
        jet::dao::Database a(path), b(path);
        add(a, u"a1");
        add(b, u"b1");
        add(a, u"a2");
        EXPECT_EQ(fs::file_size(journal), 0u);
    }
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_EQ(names(path).size(), 3u + 6 * 3 + 3);
    EXPECT_TRUE(checksClean(path));
}

TEST(Journal, AJournalOfADeletedDatabaseIsNeverAppliedToANewFileOfTheSameName) {
    testsupport::TempDir dir;
    const fs::path path = dir / "12.mdb";
    makeIssue(path, 40);
    leaveHotJournal(path);
    const fs::path journal = jet::journalPath(path);
    const fs::path kept = dir / "kept-journal";
    fs::copy_file(journal, kept);

    // Deleted by hand, journal and all left behind, then made anew: the new file is empty.
    fs::remove(path);
    makeIssue(path);
    EXPECT_FALSE(fs::exists(journal)) << "creating the database removes a stale journal";

    // And a stale journal that turns up anyway is set aside, never applied, even by a reader.
    fs::copy_file(kept, journal);
    Warnings warnings;
    jet::Database db(path, jet::Database::Access::ReadOnly);
    auto lock = db.beginRead();
    lock.reset();
    EXPECT_FALSE(fs::exists(journal));
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_NE(warnings.lines[0].find("set aside"), std::string::npos) << warnings.lines[0];
    EXPECT_TRUE(names(path).empty());
    EXPECT_TRUE(checksClean(path));
    int aside = 0;
    for (const fs::path& f : filesIn(dir.path()))
        aside += f.string().find("-journal-set-aside-") != std::string::npos;
    EXPECT_EQ(aside, 1);
}

TEST(Journal, DeletingADatabaseTakesItsJournalWithIt) {
    testsupport::TempDir dir;
    const fs::path path = dir / "7.mdb";
    makeIssue(path, 3);
    leaveHotJournal(path);
    jet::removeDatabaseFile(path);
    EXPECT_TRUE(filesIn(dir.path()).empty());
    EXPECT_EQ(testsupport::errorCodeOf([&] { jet::removeDatabaseFile(path); }),
              ErrorCode::NotFound);

    // A link goes alone: the file it names keeps its journal.
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links: the MinGW runtime has no create_symlink (and Windows asks a "
                    "privilege for them)";
#endif
    makeIssue(dir / "real.mdb", 3);
    fs::create_symlink(dir / "real.mdb", dir / "link.mdb");
    jet::removeDatabaseFile(dir / "link.mdb");
    EXPECT_EQ(filesIn(dir.path()), std::vector<fs::path>{"real.mdb"});
}

TEST(Journal, WritersThroughALinkAndThroughTheRealNameShareOneJournal) {
    testsupport::TempDir dir;
    const fs::path real = dir / "real.mdb", link = dir / "link.mdb";
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links: the MinGW runtime has no create_symlink (and Windows asks a "
                    "privilege for them)";
#endif
    makeIssue(real, 20);
    fs::create_symlink("real.mdb", link);
    EXPECT_EQ(jet::journalPath(link), jet::journalPath(real));
    const auto before = names(real);

    // Killed half-way through a change made through the link: a reader of the real name
    // rolls it back before it reads.
    leaveHotJournal(link);
    EXPECT_TRUE(fs::exists(dir / "real.mdb-journal"));
    EXPECT_FALSE(fs::exists(dir / "link.mdb-journal"));
    EXPECT_EQ(names(real), before);
    EXPECT_TRUE(checksClean(real));

    // A change committed through the real name stays when the link is opened next.
    addRow(real, u"committed");
    EXPECT_EQ(names(link).back(), u"committed");
    EXPECT_TRUE(checksClean(link));

    // Every spelling of the path finds the same journal when the file is opened: through a
    // linked file or folder (resolved by the system), or plain (taken as given, made absolute).
    fs::create_directory(dir / "sub");
    fs::create_directory_symlink("sub", dir / "folder");
    makeIssue(dir / "sub" / "real.mdb", 1);
    fs::create_symlink("real.mdb", dir / "sub" / "link.mdb");
    const fs::path journal = jet::journalPath(dir / "sub" / "real.mdb");
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.path());
    for (const fs::path& spelling :
         {dir / "sub" / "real.mdb", dir / "folder" / "real.mdb", dir / "sub" / "link.mdb",
          dir / "folder" / "link.mdb", dir / "sub" / "." / "real.mdb",
          dir / "sub" / ".." / "folder" / "real.mdb", fs::path("sub/real.mdb"),
          fs::path("folder/../sub//real.mdb")}) {
        for (auto mode : {jet::PageFile::Mode::ReadOnly, jet::PageFile::Mode::ReadWrite})
            EXPECT_EQ(jet::PageFile(spelling, mode, jet::Env::platform()).journalPath(), journal)
                << spelling;
    }
    fs::current_path(cwd);
}

TEST(Journal, AFileWithSeveralNamesIsOpenedForReadingOnly) {
    testsupport::TempDir dir;
    const fs::path path = dir / "a.mdb";
    makeIssue(path, 2);
    fs::create_hard_link(path, dir / "b.mdb");
    const auto bytes = testsupport::readFile(path);
    jet::Database db(path);
    EXPECT_TRUE(db.readOnly());
    EXPECT_NE(db.readOnlyReason().find("hard links"), std::string::npos) << db.readOnlyReason();
    EXPECT_EQ(testsupport::errorCodeOf([&] { addRow(path, u"no"); }), ErrorCode::ReadOnly);
    EXPECT_EQ(names(dir / "b.mdb").size(), 2u);
    EXPECT_EQ(testsupport::readFile(path), bytes);
}

TEST(Journal, WithoutLocksTheFileIsOnlyRead) {
    testsupport::TempDir dir;
    const fs::path path = dir / "a.mdb";
    makeIssue(path, 2);
    const auto bytes = testsupport::readFile(path);
    for (int err : {ENOLCK, EINVAL}) {
        // The system's answer on such a file system, given at the platform layer.
        struct NoLocks : jet::EnvWrapper {
            int answer = 0;
            int lock(Handle, std::uint64_t, std::uint64_t, LockMode, bool) override {
                return answer;
            }
        } noLocks;
        noLocks.answer = err;
        {
            jet::Database db(path, jet::Database::Access::ReadWriteOrReadOnly, noLocks);
            EXPECT_TRUE(db.readOnly());
            EXPECT_NE(db.readOnlyReason().find("no locks"), std::string::npos)
                << db.readOnlyReason();
        }
        EXPECT_EQ(names(path, noLocks).size(), 2u);  // reading goes on
        EXPECT_EQ(testsupport::errorCodeOf([&] { addRow(path, u"unlocked", u"x", noLocks); }),
                  ErrorCode::ReadOnly);
        EXPECT_EQ(testsupport::errorCodeOf([&] {
                      jet::adox::Catalog catalog(noLocks);
                      catalog.setActiveConnection(jet::adox::connectionFor(path));
                      jet::adox::Table table;
                      table.Name = u"more";
                      table.columns.Append(u"c", jet::adox::adVarWChar, 10);
                      catalog.AppendTable(table);
                  }),
                  ErrorCode::ReadOnly);
    }
    EXPECT_EQ(testsupport::readFile(path), bytes);
}

TEST(Journal, CreationKilledAtAnyPointLeavesNothingOrTheWholeFile) {
    testsupport::TempDir dir;
    const fs::path path = dir / "new.mdb";
    int killed = 0;
    for (int n = 1;; ++n) {
        fs::remove(path);
        bool k = killedAt(n, "makeIssue", {text::pathText(path)});
        std::vector<fs::path> files = filesIn(dir.path());
        if (fs::exists(path)) {
            EXPECT_EQ(files, std::vector<fs::path>{"new.mdb"}) << "kill point " << n;
            jet::Database db(path);
            EXPECT_NE(db.findTable(u"tbldata"), nullptr) << "kill point " << n;
            EXPECT_TRUE(checksClean(path));
        } else {
            EXPECT_TRUE(files.empty())
                << "kill point " << n << ": " << files.size() << " files left";
        }
        if (!k) break;
        ++killed;
    }
    EXPECT_GE(killed, 3);
}

TEST(Journal, NamesUpToTheFileSystemLimitCanBeCreatedAndWritten) {
    testsupport::TempDir dir;
    for (std::size_t length : {200u, 240u, 250u, 255u}) {
        const fs::path path = dir / (std::string(length - 4, 'n') + ".mdb");
        SCOPED_TRACE(length);
        makeIssue(path);
        addRow(path, u"long name");
        EXPECT_EQ(names(path), std::vector<std::u16string>{u"long name"});
        EXPECT_LE(jet::journalPath(path).filename().string().size(), 255u);
        leaveHotJournal(path);
        EXPECT_EQ(names(path).size(), 1u);  // found and rolled back
        EXPECT_FALSE(fs::exists(jet::journalPath(path)));
        fs::remove(path);
    }
}

}  // namespace
