// A journal is applied only to the very file it was written for: files replaced, renamed and
// restored under a hot journal, journals planted as links, flipped bits, folders and
// databases at a journal's name, and one folder reached by two paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "jet/adox.h"
#include "jet/check.h"
#include "jet/database.h"
#include "jet/journal.h"
#include "jet/pagefile.h"
#include "jet/testhooks.h"
#include "jet/tests/support/writetest.h"
#include "testsupport/child.h"
#include "testsupport/errorcode.h"
#include "testsupport/testsupport.h"
#include "text/path.h"
#include "text/utf.h"

#ifndef _WIN32
#include <sys/mount.h>
#endif

namespace {

namespace fs = std::filesystem;
using jet::ErrorCode;
using writetest::addRow;
using writetest::makeIssue;
using writetest::names;
using Bytes = std::vector<unsigned char>;

struct Warnings {
    std::vector<std::string> lines;
    Warnings() {
        jet::setWarningSink([this](const std::string& w) { lines.push_back(w); });
    }
    ~Warnings() { jet::setWarningSink({}); }
    bool any(const std::string& part) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != l.npos; });
    }
};

// The files of a folder whose names hold `part`.
std::vector<fs::path> withName(const fs::path& dir, const std::string& part) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (text::pathText(e.path().filename()).find(part) != std::string::npos)
            out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// A writer that adds a row and is killed at the named point of its change.
TEST_CHILD(addRowKilledAt) {
    const std::string point = args.at(0);
    jet::setSyncPointHook([point](const char* at) {
        if (point == at) testsupport::killThisProcess();
    });
    addRow(text::utf8Path(args.at(1)), text::utf8ToUtf16(args.at(2)), std::u16string(150, u'ğ'));
    return 0;
}

// Leaves a hot journal beside `path`: a writer of 30 rows killed half-way through its pages.
void leaveHotJournal(const fs::path& path, const char* point = "pages-half") {
    auto exit =
        testsupport::ChildProcess("addRowKilledAt", {point, text::pathText(path), "yarım kalan"})
            .wait();
    ASSERT_TRUE(exit.killed);
    ASSERT_TRUE(fs::exists(jet::journalPath(path)));
}

// Another database of the same origin: a copy of `from` before the change, grown by rows of
// its own.
void makeOther(const fs::path& from, const fs::path& other, int rows) {
    fs::copy_file(from, other);
    for (int i = 0; i < rows; ++i) addRow(other, u"öteki " + text::utf8ToUtf16(std::to_string(i)));
}

// Two files of one origin: `hot`, of `rows` rows, left with a hot journal, and `other`, a copy
// of it before that change grown by `more` rows. Returns the rows of `other`.
std::vector<std::u16string> hotAndOther(const fs::path& hot, int rows, const fs::path& other,
                                        int more) {
    makeIssue(hot, rows);
    makeOther(hot, other, more);
    leaveHotJournal(hot);
    return names(other);
}

bool checksClean(const fs::path& path, std::string* why = nullptr) {
    jet::Database db(path, jet::Database::Access::ReadOnly);
    jet::CheckReport report = jet::checkDatabase(db);
    if (!report.ok() && why) *why = report.problems.front();
    return report.ok();
}

// The file is opened with a hot journal that is not its own: the journal is set aside
// (kept, renamed), the file is read and written as it is.
void expectSetAsideAndUntouched(const fs::path& path, const std::vector<std::u16string>& rows,
                                const Bytes& journalBytes) {
    Warnings warnings;
    EXPECT_EQ(names(path), rows);
    EXPECT_FALSE(fs::exists(jet::journalPath(path)));
    EXPECT_TRUE(warnings.any("set aside")) << warnings.lines.size();
    const auto aside = withName(path.parent_path(), "-set-aside-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(testsupport::readFile(aside[0]), journalBytes) << "the journal is kept whole";
    std::string why;
    EXPECT_TRUE(checksClean(path, &why)) << why;
    jet::Database db(path);
    EXPECT_FALSE(db.readOnly()) << db.readOnlyReason();
    addRow(path, u"sonra");
    EXPECT_EQ(names(path).back(), u"sonra");
}

TEST(JournalIdentity, AHotJournalIsNeverRolledIntoAnotherFileOfItsName) {
    // The ways another file comes to stand under the name of a file with a hot journal:
    // renamed over it (a new inode), or copied into it (the same inode), with this engine's
    // mark or without it (as Access leaves a file).
    const struct {
        const char* how;
        bool rename, stripMark;
    } cases[] = {
        {"restored by rename over it", true, false},
        {"copied over it in place", false, false},
        {"copied over it in place, without this engine's mark", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        testsupport::TempDir dir;
        const fs::path issue = dir / "issue.mdb", other = dir / "other.mdb";
        const auto otherRows = hotAndOther(issue, 30, other, 12);
        const Bytes journal = testsupport::readFile(jet::journalPath(issue));
        if (c.rename) {
            fs::remove(issue);
            fs::rename(other, issue);
        } else {
            auto bytes = testsupport::readFile(other);
            if (c.stripMark)
                std::fill_n(bytes.begin() + std::ptrdiff_t(jet::kChangeMarkOffset), 32, 0);
            testsupport::writeFile(issue, bytes);
            fs::remove(other);
        }
        expectSetAsideAndUntouched(issue, otherRows, journal);
    }
}

TEST(JournalIdentity, AJournalPlantedAsALinkIsNeverFollowed) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links: the MinGW runtime has no create_symlink";
#else
    testsupport::TempDir dir;
    const fs::path a = dir / "a.mdb", b = dir / "b.mdb";
    const auto bRows = hotAndOther(a, 20, b, 5);
    const fs::path aJournal = jet::journalPath(a), bJournal = jet::journalPath(b);
    const Bytes aJournalBytes = testsupport::readFile(aJournal);
    const Bytes aBytes = testsupport::readFile(a);

    // b's journal name made a link to a's hot journal: b is read and written as it is, a's
    // journal stays where it is, and the link is set aside.
    fs::create_symlink("a.mdb-journal", bJournal);
    {
        Warnings warnings;
        EXPECT_EQ(names(b), bRows);
        EXPECT_TRUE(warnings.any("symbolic link")) << warnings.lines.size();
    }
    EXPECT_FALSE(fs::is_symlink(bJournal));
    EXPECT_EQ(testsupport::readFile(aJournal), aJournalBytes);
    EXPECT_EQ(testsupport::readFile(a), aBytes);
    addRow(b, u"b'ye");
    EXPECT_TRUE(checksClean(b));

    // A dangling link at the name of a journal about to be written: the link is set aside,
    // not written through, and nothing is made where it points.
    const fs::path outside = dir / "elsewhere";
    fs::create_directory(outside);
    fs::create_symlink(outside / "pages", bJournal);
    addRow(b, u"sızmaz");
    EXPECT_FALSE(fs::exists(outside / "pages"));
    EXPECT_FALSE(fs::is_symlink(bJournal));
    EXPECT_EQ(names(b).back(), u"sızmaz");

    // a itself still rolls back from its own journal.
    EXPECT_EQ(names(a).size(), 20u);
    EXPECT_TRUE(checksClean(a));
#endif
}

// The database of a marked file without its journal: read as it is, never written, told in
// the programs' words and by the check.
void expectUnfinished(const fs::path& path) {
    const Bytes bytes = testsupport::readFile(path);
    {
        jet::Database db(path);
        EXPECT_TRUE(db.readOnly());
        EXPECT_EQ(db.readOnlyCode(), ErrorCode::Unfinished);
        EXPECT_NE(db.readOnlyReason().find("interrupted"), std::string::npos)
            << db.readOnlyReason();
        jet::CheckReport report = jet::checkDatabase(db);
        EXPECT_FALSE(report.ok());
        EXPECT_TRUE(
            std::any_of(report.problems.begin(), report.problems.end(),
                        [](const std::string& p) { return p.find("interrupted") != p.npos; }));
    }
    EXPECT_EQ(testsupport::errorCodeOf([&] { addRow(path, u"yazılmaz"); }), ErrorCode::Unfinished);
    EXPECT_EQ(testsupport::readFile(path), bytes) << "nothing is written";
}

TEST(JournalIdentity, AFileWhoseChangeWasInterruptedOpensReadOnlyWithoutItsJournal) {
    testsupport::TempDir dir;
    const fs::path a = dir / "a.mdb", b = dir / "b.mdb";
    makeIssue(a, 30);
    const auto before = names(a);
    leaveHotJournal(a);

    // Renamed away from its journal: b.mdb holds part of a change and says so.
    fs::rename(a, b);
    expectUnfinished(b);
    EXPECT_TRUE(fs::exists(dir / "a.mdb-journal")) << "a journal with no file is left alone";

    // Back under its name, the journal rolls it back and it is writable again.
    fs::rename(b, a);
    EXPECT_EQ(names(a), before);
    EXPECT_TRUE(checksClean(a));
    addRow(a, u"yine yazılır");

    // The journal deleted: the same.
    leaveHotJournal(a);
    fs::remove(jet::journalPath(a));
    expectUnfinished(a);

    // A person who has looked at the file accepts it as it is.
    jet::acceptUnfinishedChange(a);
    jet::Database db(a);
    EXPECT_FALSE(db.readOnly());
}

TEST(JournalIdentity, ADamagedJournalIsSetAsideAndTheFileOnlyRead) {
    // One bit flipped: in a page image, in the header, in the checksum.
    const struct {
        const char* where;
        std::size_t (*offset)(std::size_t size);
    } flips[] = {
        {"a page image", [](std::size_t size) { return size / 2; }},
        {"the header", [](std::size_t) { return std::size_t(20); }},
        {"the checksum", [](std::size_t size) { return size - 3; }},
    };
    for (const auto& f : flips) {
        SCOPED_TRACE(f.where);
        testsupport::TempDir dir;
        const fs::path path = dir / "12.mdb";
        makeIssue(path, 30);
        leaveHotJournal(path);
        const fs::path journal = jet::journalPath(path);
        Bytes bytes = testsupport::readFile(journal);
        bytes[f.offset(bytes.size())] ^= 0x10;
        testsupport::writeFile(journal, bytes);
        {
            Warnings warnings;
            jet::Database db(path);
            EXPECT_TRUE(db.readOnly());
            EXPECT_EQ(db.readOnlyCode(), ErrorCode::Unfinished) << db.readOnlyReason();
            EXPECT_TRUE(warnings.any("set aside")) << warnings.lines.size();
        }
        EXPECT_FALSE(fs::exists(journal));
        const auto aside = withName(dir.path(), "-set-aside-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(testsupport::readFile(aside[0]), bytes) << "kept, never deleted";
        expectUnfinished(path);
    }
}

TEST(JournalIdentity, NamesAtTheJournalsPlaceThatAreNoJournal) {
    testsupport::TempDir dir;
    const fs::path x = dir / "x.mdb";
    makeIssue(x, 3);

    // A folder named like the journal keeps every writer out, and says so.
    fs::create_directory(jet::journalPath(x));
    {
        jet::Database db(x);
        EXPECT_TRUE(db.readOnly());
        EXPECT_EQ(db.readOnlyCode(), ErrorCode::JournalBlocked);
        EXPECT_EQ(names(x).size(), 3u);
    }
    EXPECT_EQ(testsupport::errorCodeOf([&] { addRow(x, u"engelli"); }), ErrorCode::JournalBlocked);
    fs::remove(jet::journalPath(x));
    addRow(x, u"açıldı");

    // A database is never made under a journal's name, nor taken for a journal and deleted.
    EXPECT_EQ(testsupport::errorCodeOf([&] { makeIssue(dir / "y.mdb-journal"); }),
              ErrorCode::InvalidArgument);
    for (const char* name : {"Y.MDB-JOURNAL", "y.mdb-journal-set-aside-1767300000",
                             ".journal-0123456789abcdef-set-aside-1767300000-2"})
        EXPECT_EQ(testsupport::errorCodeOf([&] { makeIssue(dir / name); }),
                  ErrorCode::InvalidArgument)
            << name;
    const fs::path z = dir / "z.mdb";
    makeIssue(z, 2);
    fs::copy_file(x, jet::journalPath(z));  // a database that someone named so
    const Bytes kept = testsupport::readFile(jet::journalPath(z));
    {
        Warnings warnings;
        EXPECT_EQ(names(z).size(), 2u);
        EXPECT_TRUE(warnings.any("not a journal")) << warnings.lines.size();
    }
    const auto aside = withName(dir.path(), "z.mdb-journal-set-aside-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(testsupport::readFile(aside[0]), kept);

    // Nor by a new database of the name beside it.
    fs::copy_file(x, jet::journalPath(dir / "w.mdb"));
    makeIssue(dir / "w.mdb", 1);
    EXPECT_EQ(withName(dir.path(), "w.mdb-journal-set-aside-").size(), 1u);
}

// The journal's name is made from the file's name alone: two paths to one folder (a bind
// mount, a share mounted elsewhere) find the same one, however long the name.
TEST(JournalIdentity, TwoPathsToOneFolderFindOneJournal) {
    const std::string longName = std::string(250, 'u') + ".mdb";
    EXPECT_EQ(
        jet::journalPathOfResolved(jet::Env::platform(), fs::path("/mnt/a") / longName).filename(),
        jet::journalPathOfResolved(jet::Env::platform(), fs::path("/srv/share/b") / longName)
            .filename());
    EXPECT_NE(
        jet::journalPathOfResolved(jet::Env::platform(), fs::path("/a") / longName).filename(),
        jet::journalPathOfResolved(jet::Env::platform(),
                                   fs::path("/a") / (std::string(250, 'u') + ".mdc"))
            .filename());
#ifdef _WIN32
    GTEST_SKIP() << "bind mounts: Linux only";
#else
    testsupport::TempDir dir;
    const fs::path real = dir / "real", second = dir / "second";
    fs::create_directory(real);
    fs::create_directory(second);
    if (::mount(real.c_str(), second.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "this machine does not allow a bind mount here";
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{second};
    for (const std::string& name : {std::string("12.mdb"), longName}) {
        SCOPED_TRACE(name.size());
        const fs::path one = real / name, two = second / name;
        makeIssue(one, 20);
        // A writer through one path killed; a writer through the other commits an add; the
        // next open through the first keeps it.
        leaveHotJournal(one);
        addRow(two, u"onaylanmış");
        EXPECT_EQ(names(one).back(), u"onaylanmış");
        EXPECT_EQ(names(one).size(), 21u);
        EXPECT_TRUE(checksClean(one));
        EXPECT_TRUE(withName(real, "-journal").empty());
    }
#endif
}

// Every change carries a new identity in the file, and the readers of other makers read the
// file with it.
TEST(JournalIdentity, EveryChangeLeavesANewIdentityThatOtherReadersIgnore) {
    testsupport::TempDir dir;
    const fs::path path = dir / "12.mdb";
    makeIssue(path, 2);
    auto markOf = [&] { return jet::readChangeMark(writetest::readPage(path, 0).data()); };
    const jet::ChangeMark first = markOf();
    addRow(path, u"Çağlayan", u"ışık");
    const jet::ChangeMark second = markOf();
    addRow(path, u"Ödev", u"şiir");
    const jet::ChangeMark third = markOf();
    for (const auto& m : {first, second, third}) {
        EXPECT_TRUE(m.present);
        EXPECT_FALSE(m.inProgress);
        EXPECT_TRUE(m.createdHere);
    }
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(second.id, third.id);
#ifndef _WIN32  // the oracles run on Linux only
    if (testsupport::haveMdbTools()) {
        std::string csv;
        EXPECT_EQ(
            testsupport::runCommand(
                "mdb-export " + testsupport::shellQuote(text::pathText(path)) + " tbldata", &csv),
            0);
        EXPECT_NE(csv.find("Çağlayan"), std::string::npos) << csv;
    }
    if (!testsupport::mdbReaderModules().empty()) {
        const std::string json = testsupport::mdbReaderDump(path);
        EXPECT_NE(json.find("Ödev"), std::string::npos) << json.substr(0, 300);
    }
    const fs::path jackcess = testsupport::sharedDir() / "tools" / "jackcess";
    if (fs::exists(jackcess / "jackcess.jar") &&
        testsupport::runCommand("java -version >/dev/null 2>&1") == 0) {
        std::string dump;
        const std::string cp = text::pathText(jackcess / "jackcess.jar") +
                               ":/usr/share/java/commons-lang3.jar:/usr/share/java/"
                               "commons-logging.jar";
        EXPECT_EQ(testsupport::runCommand(
                      "java -cp " + testsupport::shellQuote(cp) + " " +
                          testsupport::shellQuote(text::pathText(jackcess / "JackCheck.java")) +
                          " dump " + testsupport::shellQuote(text::pathText(path)),
                      &dump),
                  0);
        EXPECT_NE(dump.find("Çağlayan"), std::string::npos) << dump.substr(0, 300);
    }
#endif
}

// Every way a journal keeps a file from being rolled back reaches the warnings' sink once an
// open, naming the file and what became of the journal, for the programs to tell in their words.
TEST(JournalIdentity, EachJournalCaseReachesTheSinkWithTheFilesName) {
    using Kind = jet::Warning::Kind;
    using Cause = jet::Warning::Cause;
    const struct {
        const char* how;
        void (*prepare)(const fs::path& issue);
        Kind kind;
        Cause cause;
        bool readOnly, kept;  // opened for reading only; a journal kept aside is named
    } cases[] = {
        {"a journal planted from another file",
         [](const fs::path& issue) {
             const fs::path other = issue.parent_path() / "öteki.mdb";
             hotAndOther(other, 10, issue, 3);
             fs::rename(jet::journalPath(other), jet::journalPath(issue));
         },
         Kind::JournalSetAside, Cause::OtherFile, false, true},
        {"one byte of its own journal flipped",
         [](const fs::path& issue) {
             makeIssue(issue, 10);
             leaveHotJournal(issue);
             Bytes bytes = testsupport::readFile(jet::journalPath(issue));
             bytes[bytes.size() / 2] ^= 0x01;
             testsupport::writeFile(jet::journalPath(issue), bytes);
         },
         Kind::JournalSetAside, Cause::Damaged, true, true},
        {"the change mark, its damaged journal set aside by an open before",
         [](const fs::path& issue) {
             makeIssue(issue, 10);
             leaveHotJournal(issue);
             Bytes bytes = testsupport::readFile(jet::journalPath(issue));
             bytes[bytes.size() / 2] ^= 0x01;
             testsupport::writeFile(jet::journalPath(issue), bytes);
             const jet::WarningSink before = jet::setWarningSink({});
             jet::Database(issue, jet::Database::Access::ReadOnly);
             jet::setWarningSink(before);
         },
         Kind::Unfinished, Cause::None, true, true},
        {"the change mark without a journal",
         [](const fs::path& issue) {
             makeIssue(issue, 10);
             leaveHotJournal(issue);
             fs::remove(jet::journalPath(issue));
         },
         Kind::Unfinished, Cause::None, true, false},
        {"a folder at the journal's name",
         [](const fs::path& issue) {
             makeIssue(issue, 10);
             fs::create_directory(jet::journalPath(issue));
         },
         Kind::JournalBlocked, Cause::None, true, false},
        {"a database at the journal's name",
         [](const fs::path& issue) {
             makeIssue(issue, 10);
             makeIssue(issue.parent_path() / "başka.mdb", 2);
             fs::copy_file(issue.parent_path() / "başka.mdb", jet::journalPath(issue));
         },
         Kind::JournalSetAside, Cause::NotJournal, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        testsupport::TempDir dir;
        const fs::path issue = dir / "Sayı 7.mdb";
        c.prepare(issue);
        std::vector<jet::Warning> got;
        const jet::WarningSink before =
            jet::setWarningSink([&](const jet::Warning& w) { got.push_back(w); });
        std::optional<jet::Database> db;
        db.emplace(issue, jet::Database::Access::ReadOnly);
        jet::setWarningSink(before);
        ASSERT_EQ(got.size(), 1u);
        const jet::Warning& w = got[0];
        EXPECT_EQ(w.kind, c.kind);
        EXPECT_EQ(w.cause, c.cause);
        EXPECT_EQ(w.file, issue);
        EXPECT_EQ(w.journal, jet::journalPath(issue));
        EXPECT_EQ(w.readOnly, c.readOnly);
        EXPECT_NE(w.text.find(text::pathText(issue)), std::string::npos) << w.text;
        EXPECT_EQ(db->readOnlyCode() != ErrorCode::ReadOnly, c.readOnly) << db->readOnlyReason();
        if (c.kept) {
            EXPECT_TRUE(fs::is_regular_file(w.keptAs)) << text::pathText(w.keptAs);
            EXPECT_EQ(w.keptAs.parent_path(), dir.path());
            EXPECT_NE(w.text.find(text::pathText(w.keptAs)), std::string::npos) << w.text;
        } else {
            EXPECT_TRUE(w.keptAs.empty());
        }
    }
}

}  // namespace
