// Writing: new databases as the OLE DB provider makes them, row sets that add, change and
// delete, durability when the writer is killed at any point, and sharing between processes.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <thread>

#include "jet/adox.h"
#include "jet/check.h"
#include "jet/dao.h"
#include "jet/database.h"
#include "jet/datapage.h"
#include "jet/filelock.h"
#include "jet/format.h"
#include "jet/journal.h"
#include "jet/rowdecode.h"
#include "jet/rows.h"
#include "jet/syncpoint.h"
#include "jet/tablescan.h"
#include "jet/tests/support/writetest.h"
#include "jet/transaction.h"
#include "testsupport/child.h"
#include "testsupport/errorcode.h"
#include "testsupport/testsupport.h"
#include "text/path.h"
#include "text/utf.h"

namespace {

namespace fs = std::filesystem;
using jet::ErrorCode;
using writetest::addRow;
using writetest::changeRow;
using writetest::makeIssue;
using writetest::removeRow;

// The two text columns the tests compare. The defaulted equality lets whole vectors be compared,
// so a check on records() covers the values, the number of rows and their order.
struct Record {
    std::u16string progad;
    std::u16string aciklama;
    bool operator==(const Record&) const = default;
};

// Opens the path anew on each call instead of borrowing a caller's database, so the result is what
// a separate open finds in the file. Tests use it to confirm a write while their own database is
// still open.
std::vector<Record> records(const fs::path& path) {
    auto db = jet::dao::DBEngine::Workspaces(0).OpenDatabase(path);
    auto rs = db->OpenRecordset(u"tbldata");
    std::vector<Record> out;
    // RecordCount comes first so that an empty table ends the loop before a field is read. There
    // is no MoveFirst: the loop relies on a newly opened row set standing on its first row.
    while (rs->RecordCount() && !rs->EOF_()) {
        // A null is turned into the text "<null>" so that a comparison tells it from an empty
        // string.
        out.push_back({rs->Fields(u"progad").Value().value_or(u"<null>"),
                       rs->Fields(u"aciklama").Value().value_or(u"<null>")});
        rs->MoveNext();
    }
    return out;
}

// A record added, and the first record of a name removed, through one open database.
void add(jet::dao::Database& db, const std::u16string& name, const std::u16string& description) {
    // A row set of its own for each call, so nothing carries over between calls but the open
    // database. The new values reach the table in Update; an error from any of these steps goes to
    // the caller, which the tests for deleted and replaced files depend on.
    auto rs = db.OpenRecordset(u"tbldata");
    rs->AddNew();
    rs->Fields(u"progad").setValue(name);
    rs->Fields(u"aciklama").setValue(description);
    rs->Update();
}

void remove(jet::dao::Database& db, const std::u16string& name) {
    // The selection narrows the set to rows with this name, so MoveFirst lands on the first match;
    // later rows of the same name stay.
    auto rs = db.OpenRecordset(jet::dao::Selection::equals(u"tbldata", u"progad", name));
    rs->MoveFirst();
    rs->Delete();
}

// Widening byte by byte is enough here, since the text of an int holds only ASCII digits and
// perhaps a minus sign.
std::u16string num(int i) {
    std::string s = std::to_string(i);
    return std::u16string(s.begin(), s.end());
}

// ---- New databases ------------------------------------------------------------------------

TEST(NewDatabase, MatchesTheProviderSampleApartFromDatesAndTheUserTable) {
    REQUIRE_CORPUS();
    testsupport::TempDir dir;
    const fs::path ours = dir / "12.mdb";
    makeIssue(ours);
    jet::Database mine(ours), sample(testsupport::corpusFile("jackcess-emptyJet4.mdb"));
    // The page map: the sample's 19 pages, then the user table's definition and maps.
    ASSERT_EQ(mine.file().pageCount(), 21u);
    // Only byte 0, the page's type, is compared. The rest may differ, for instance by dates, so
    // the contents are compared further down through definitions and decoded rows.
    for (std::uint32_t p = 0; p < 19; ++p)
        EXPECT_EQ(mine.file().page(p)[0], sample.file().page(p)[0]) << "page " << p;
    // Pages count from 0, so the sample's 19 pages are 0 to 18, and 19 and 20 are the two that the
    // user table adds.
    EXPECT_EQ(mine.file().page(19)[0], jet::format::kPageTableDef);
    EXPECT_EQ(mine.file().page(20)[0], jet::format::kPageData);
    // System table definitions, and their rows without dates and without the user table's.
    const jet::CatalogEntry* user = mine.findTable(u"tbldata");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->kind, jet::TableKind::User);
    for (const char16_t* name :
         {u"MSysObjects", u"MSysACEs", u"MSysQueries", u"MSysRelationships"}) {
        // The definition of MSysObjects comes from catalogDef(), the others by name. The
        // string_view makes the comparison one of characters; two plain literals would be compared
        // by address.
        const jet::TableDef& a =
            name == std::u16string_view(u"MSysObjects") ? mine.catalogDef() : mine.tableDef(name);
        const jet::TableDef& b = name == std::u16string_view(u"MSysObjects")
                                     ? sample.catalogDef()
                                     : sample.tableDef(name);
        // Fatal on a mismatch, because the loop below indexes b's columns with a's count.
        ASSERT_EQ(a.columns.size(), b.columns.size());
        for (std::size_t i = 0; i < a.columns.size(); ++i) {
            EXPECT_EQ(a.columns[i].name, b.columns[i].name);
            EXPECT_EQ(a.columns[i].type, b.columns[i].type);
            EXPECT_EQ(a.columns[i].length, b.columns[i].length);
            EXPECT_EQ(a.columns[i].flags, b.columns[i].flags);
        }
        EXPECT_EQ(a.realIndexes.size(), b.realIndexes.size());
        // Turns a table into rows of strings so that two databases can be compared with one
        // equality. A row whose Id or ObjectId equals skipId is left out: that drops the rows
        // about tbldata, which the sample does not have.
        auto rowsOf = [](jet::Database& db, const jet::TableDef& def, std::int32_t skipId) {
            std::vector<std::vector<std::string>> rows;
            jet::TableScan scan(db.file(), def);
            while (scan.next()) {
                std::vector<std::string> row;
                bool skip = false;
                for (const jet::ColumnDef& c : def.columns) {
                    // Dates depend on when each file was made, so they are left out of the row
                    // altogether.
                    if (c.type == jet::format::kTypeDateTime) continue;
                    jet::Value v = jet::decodeValue(db.file(), scan.row(), c);
                    if ((c.name == u"Id" || c.name == u"ObjectId") && v.integer == skipId)
                        skip = true;
                    // Number, text and bytes are joined into one string, so a difference in any of
                    // the three shows without a case for each column type.
                    row.push_back(v.isNull ? "null"
                                           : std::to_string(v.integer) + text::utf16ToUtf8(v.text) +
                                                 std::string(v.bytes.begin(), v.bytes.end()));
                }
                if (!skip) rows.push_back(row);
            }
            return rows;
        };
        // Rows are compared in scan order, so both files must also store them in the same
        // sequence. For the sample, -1 is passed since there is no user table to leave out.
        EXPECT_EQ(rowsOf(mine, a, user->id), rowsOf(sample, b, -1)) << text::utf16ToUtf8(name);
    }
    EXPECT_TRUE(jet::checkDatabase(mine).ok());
}

TEST(NewDatabase, ConnectionTextAndExistingFiles) {
    testsupport::TempDir dir;
    jet::adox::Catalog catalog;
    // Two refusals: a provider other than Jet 4.0, then the right provider with no data source.
    // The check after them shows that the first was refused before a file was made.
    EXPECT_EQ(testsupport::errorCodeOf([&] {
                  catalog.Create(u"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" +
                                 text::utf8ToUtf16(text::pathText(dir / "a.mdb")));
              }),
              ErrorCode::InvalidArgument);
    EXPECT_EQ(
        testsupport::errorCodeOf([&] { catalog.Create(u"Provider=Microsoft.Jet.OLEDB.4.0"); }),
        ErrorCode::InvalidArgument);
    EXPECT_FALSE(fs::exists(dir / "a.mdb"));
    // A data source may hold ';' and spaces; the provider name ignores letter case.
    const fs::path odd = dir / "Sayı 1; özel.mdb";
    catalog.Create(u"provider=microsoft.jet.oledb.4.0;Data Source=" +
                   text::utf8ToUtf16(text::pathText(odd)));
    EXPECT_TRUE(fs::exists(odd));
    auto before = testsupport::readFile(odd);
    // Creating over an existing database must fail and leave its bytes alone; a create that
    // truncated the file first would show in the comparison below.
    EXPECT_EQ(testsupport::errorCodeOf([&] { makeIssue(odd); }), ErrorCode::InvalidArgument);
    EXPECT_EQ(testsupport::readFile(odd), before);
    // Walks the whole folder, so a journal or a temporary file left by any of the creates, refused
    // or not, fails the test.
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path(), odd) << "left behind";
}

// ---- Row sets that write ------------------------------------------------------------------

class Writing : public ::testing::Test {
  protected:
    // Each test starts with its own folder and a new file whose tbldata has no rows, so the counts
    // in the tests are exactly the rows they add.
    void SetUp() override {
        path = dir / "7.mdb";
        makeIssue(path);
    }
    testsupport::TempDir dir;
    fs::path path;
};

TEST_F(Writing, RowsAddedThroughARowSetJoinItsEnd) {
    auto db = jet::dao::DBEngine::Workspaces(0).OpenDatabase(path);
    {
        // The block ends this row set before the query opens, so the query must find P0 to P2 in
        // the table and not in a set still held open.
        auto rs = db->OpenRecordset(u"tbldata");
        for (int i = 0; i < 3; ++i) {
            rs->AddNew();
            rs->Fields(u"progad").setValue(u"P" + num(i));
            rs->Fields(u"aciklama").setValue(u"d");
            rs->Update();
        }
        EXPECT_EQ(rs->RecordCount(), 3);
    }
    auto query = db->OpenRecordset(jet::dao::Selection::like(u"tbldata", u"progad", u"P*"));
    query->MoveFirst();
    // The query stands on P0 while Q is added. Q does not fit the pattern P*, yet a row added
    // through a set belongs to that set.
    query->AddNew();
    query->Fields(u"progad").setValue(u"Q");
    query->Fields(u"aciklama").setValue(u"e");
    query->Update();
    EXPECT_EQ(query->Fields(u"progad").Value(), u"P0");  // the current row stays
    query->MoveLast();
    // Three rows matched P* and Q joined them, which makes four.
    EXPECT_EQ(query->RecordCount(), 4);
    EXPECT_EQ(query->Fields(u"progad").Value(), u"Q");
    EXPECT_EQ(records(path).back(), (Record{u"Q", u"e"}));
}

TEST_F(Writing, DeleteLeavesNoCurrentRowUntilAMove) {
    addRow(path, u"A", u"1");
    addRow(path, u"B", u"2");
    auto db = jet::dao::DBEngine::Workspaces(0).OpenDatabase(path);
    auto rs = db->OpenRecordset(u"tbldata");
    rs->MoveFirst();
    rs->Delete();
    // The deleted row is no longer readable, and a second Delete has nothing to act on. Without
    // this rule a repeated Delete could take the next row, B.
    EXPECT_EQ(testsupport::errorCodeOf([&] { rs->Fields(u"progad").Value(); }),
              ErrorCode::NoCurrentRecord);
    EXPECT_EQ(testsupport::errorCodeOf([&] { rs->Delete(); }), ErrorCode::NoCurrentRecord);
    EXPECT_EQ(rs->RecordCount(), 1);
    // From the gap left by the deleted row, MoveNext goes to the row that followed it and does not
    // skip one.
    rs->MoveNext();
    EXPECT_EQ(rs->Fields(u"progad").Value(), u"B");
    // B is current, but neither AddNew nor Edit has been called, so Update has no pending change
    // and is refused.
    EXPECT_EQ(testsupport::errorCodeOf([&] { rs->Update(); }), ErrorCode::NoCurrentRecord);
    EXPECT_EQ(records(path), (std::vector<Record>{{u"B", u"2"}}));
}

TEST_F(Writing, RefusedWritesWriteNothingAndKeepTheValues) {
    addRow(path, u"A", u"1");
    auto before = testsupport::readFile(path);
    auto db = jet::dao::DBEngine::Workspaces(0).OpenDatabase(path);
    auto rs = db->OpenRecordset(u"tbldata");
    rs->AddNew();
    // One character more than the 255 a Jet text column can hold.
    rs->Fields(u"progad").setValue(std::u16string(256, u'x'));
    EXPECT_EQ(testsupport::errorCodeOf([&] { rs->Update(); }), ErrorCode::InvalidArgument);
    // A failed Update does not end the add: the values stay, so a caller can correct one and call
    // Update again. CancelUpdate is what gives the row up.
    EXPECT_EQ(rs->Fields(u"progad").Value(), std::u16string(256, u'x'));  // still being added
    rs->CancelUpdate();
    EXPECT_EQ(testsupport::readFile(path), before);
    EXPECT_FALSE(fs::exists(jet::journalPath(path)));

    // Opened for reading only, every write is refused.
    jet::Database ro(path, jet::Database::Access::ReadOnly);
    EXPECT_TRUE(ro.readOnly());
    // Starting the transaction is already refused, so on a read-only database no page change can
    // even be prepared.
    EXPECT_EQ(testsupport::errorCodeOf([&] { jet::Transaction tx(ro.file()); }),
              ErrorCode::ReadOnly);
    EXPECT_EQ(testsupport::readFile(path), before);
}

TEST_F(Writing, AChangeByAnotherProgramSinceTheRowWasReadIsRefused) {
    addRow(path, u"A", u"1");
    auto db = jet::dao::DBEngine::Workspaces(0).OpenDatabase(path);
    auto rs = db->OpenRecordset(u"tbldata");
    rs->MoveFirst();
    // The row set has read A with "1"; this separate open then stores "2". Writing "3" from the
    // older reading would silently lose that change.
    changeRow(path, u"A", u"A", u"2");  // another open of the file
    rs->Edit();
    rs->Fields(u"aciklama").setValue(u"3");
    // Edit itself goes through; the stored row is held against the one that was read when Update
    // runs. Delete makes the same comparison, so a row changed elsewhere is not removed either.
    EXPECT_EQ(testsupport::errorCodeOf([&] { rs->Update(); }), ErrorCode::Conflict);
    EXPECT_EQ(testsupport::errorCodeOf([&] { rs->Delete(); }), ErrorCode::Conflict);
    EXPECT_EQ(records(path), (std::vector<Record>{{u"A", u"2"}}));
}

TEST_F(Writing, GrowingShrinkingAndDeletingKeepTheFileSound) {
    for (int i = 0; i < 40; ++i) addRow(path, u"P" + num(i), std::u16string(10, u'a'));
    // Multiples of 3 grow from 10 to 255 characters, 14 rows in all, and may have to leave the
    // place they were stored in.
    for (int i = 0; i < 40; i += 3)
        changeRow(path, u"P" + num(i), u"P" + num(i), std::u16string(255, u'ü'));
    // Every multiple of 6 is also a multiple of 3, so these seven rows shrink after having grown.
    for (int i = 0; i < 40; i += 6) changeRow(path, u"P" + num(i), u"P" + num(i), u"kısa");
    // Takes 1, 5, 9 up to 37, ten rows, which leaves 40 - 10 = 30. Rows 9, 21 and 33 are among the
    // grown ones, so deleting a grown row is covered too.
    for (int i = 1; i < 40; i += 4) removeRow(path, u"P" + num(i));
    std::vector<Record> got = records(path);
    EXPECT_EQ(got.size(), 30u);
    jet::Database check(path);
    jet::CheckReport report = jet::checkDatabase(check);
    for (const auto& p : report.problems) ADD_FAILURE() << p;
    // The row count kept in the table's definition must follow the deletes; it is stored apart
    // from the rows counted above.
    EXPECT_EQ(check.tableDef(u"tbldata").rowCount, 30u);
}

// A cover CD: the file and its folder cannot be written. As root, permissions do not stop
// writes, so the folder is made read-only by a read-only bind mount instead.
TEST_F(Writing, ReadOnlyMediaOpenAndReadButRefuseWrites) {
    addRow(path, u"A", u"1");
    const fs::path cd = dir / "cd";
    fs::create_directory(cd);
    bool mounted = false;
    if (testsupport::permissionsBypassed()) {
#ifdef _WIN32
        GTEST_SKIP() << "read-only files can be written here (Wine run by root), and there is no "
                        "read-only mount";
#endif
        // The folder is mounted onto its own subfolder, so cd shows the same 7.mdb and no copy is
        // needed. Read-only is set by a second mount command, because a plain bind mount takes
        // over the options of its source.
        mounted =
            testsupport::runCommand("mount --bind " + testsupport::shellQuote(dir.path().string()) +
                                    " " + testsupport::shellQuote(cd.string()) +
                                    " 2>/dev/null && mount -o remount,bind,ro " +
                                    testsupport::shellQuote(cd.string()) + " 2>/dev/null") == 0;
        if (!mounted) GTEST_SKIP() << "running as root and cannot make a read-only mount here";
    } else {
        // The order matters: the copy needs a writable folder, so the folder loses its write
        // permission last.
        fs::copy_file(path, cd / path.filename());
        fs::permissions(cd / path.filename(), fs::perms::owner_read);
        fs::permissions(cd, fs::perms::owner_read | fs::perms::owner_exec);
    }
    // Undoes the mount or the permissions however the test ends. It is a local, so it runs before
    // the fixture's members are destroyed, and the temporary folder can then be removed.
    struct Restore {
        fs::path cd;
        bool mounted;
        ~Restore() {
            if (mounted)
                testsupport::runCommand("umount " + testsupport::shellQuote(cd.string()));
            else
                fs::permissions(cd, fs::perms::owner_all);
        }
    } restore{cd, mounted};
    const fs::path onCd = cd / path.filename();
    auto before = testsupport::readFile(onCd);
    {
        // Nothing asks for read-only access here: the open falls back to it by itself when the
        // file cannot be written, and readOnly() tells the caller.
        jet::dao::Database db(onCd);
        EXPECT_TRUE(db.readOnly());
        EXPECT_EQ(writetest::names(onCd), std::vector<std::u16string>{u"A"});
        // The stored name is "A"; the lower-case "a" finds it because the comparison ignores
        // letter case.
        auto found = db.OpenRecordset(jet::dao::Selection::equals(u"tbldata", u"progad", u"a"));
        found->MoveFirst();
        EXPECT_EQ(found->Fields(u"aciklama").Value(), u"1");
        EXPECT_EQ(testsupport::errorCodeOf([&] { addRow(onCd, u"B", u"2"); }), ErrorCode::ReadOnly);
        EXPECT_EQ(testsupport::errorCodeOf([&] { changeRow(onCd, u"A", u"A", u"3"); }),
                  ErrorCode::ReadOnly);
        EXPECT_EQ(testsupport::errorCodeOf([&] { removeRow(onCd, u"A"); }), ErrorCode::ReadOnly);
    }
    EXPECT_EQ(testsupport::readFile(onCd), before);
}

// ---- Killed writers -----------------------------------------------------------------------

struct Scenario {
    // Also the key by which a child process finds its scenario, as functions cannot be passed on a
    // command line. Names must therefore be unique.
    const char* name;
    std::function<void(const fs::path&)> prepare;  // builds the state before
    std::function<void(const fs::path&)> change;   // the change that is killed
};

// An absent file gets a marker row of its own. Without it, no file and a new file with no rows
// would both be an empty list, and the create scenario could not tell its old state from its new
// one.
std::vector<Record> stateOf(const fs::path& path) {
    return fs::exists(path) ? records(path) : std::vector<Record>{{u"<no file>", u""}};
}

// The changes a killed writer makes, by name, for the test and for its child processes.
const std::vector<Scenario>& scenarios() {
    // Static, so the capture-less lambda of the "new page" scenario can call it as well. It makes
    // twelve rows with descriptions of 200 characters.
    static const auto base = [](const fs::path& p) {
        makeIssue(p);
        for (int i = 0; i < 12; ++i) addRow(p, u"Program " + num(i), std::u16string(200, u'ğ'));
    };
    static const std::vector<Scenario> table = {
        {"create", [](const fs::path&) {}, [](const fs::path& p) { makeIssue(p); }},
        {"add", base, [](const fs::path& p) { addRow(p, u"Yeni", u"kayıt"); }},
        // An import that writes the pages it appends past the file's old end as it goes
        // (every few pages here, as a large import does every 32 MiB).
        {"import that spills", base,
         [](const fs::path& p) {
             // The limit holds for the whole process, and the test runs this change in its own
             // process too, so it is set back to 0 at the end. Sixty rows of 250 two-byte
             // characters are at least 30,000 bytes, more than seven 4 KiB pages, so a limit of 3
             // is passed during the import.
             jet::setSpillPages(3);
             jet::Database db(p);
             const jet::TableDef& def = db.tableDef(u"tbldata");
             int n = 0;
             jet::appendRows(db, u"tbldata", [&](std::vector<jet::Value>& row) {
                 // Returning false ends the import; the row argument is not used in that call.
                 if (n == 60) return false;
                 row.assign(def.columns.size(), jet::Value{});
                 for (std::size_t c = 0; c < row.size(); ++c) {
                     row[c].type = def.columns[c].type;
                     row[c].isNull = false;
                     row[c].text = c == 0 ? u"Toplu " + num(n) : std::u16string(250, u'ş');
                 }
                 ++n;
                 return true;
             });
             jet::setSpillPages(0);
         }},
        {"grow", base,
         [](const fs::path& p) {
             // The description grows from 200 to 255 characters, so the row may no longer fit
             // where it is stored.
             changeRow(p, u"Program 3", u"Program 3", std::u16string(255, u'Ş'));
         }},
        {"change", base, [](const fs::path& p) { changeRow(p, u"Program 4", u"P4", u"x"); }},
        {"delete", base, [](const fs::path& p) { removeRow(p, u"Program 5"); }},
        {"new page",
         [](const fs::path& p) {
             // Four longer rows on top of base's twelve, so this change starts from 16 rows and
             // then adds one with both columns at full length.
             base(p);
             for (int i = 12; i < 16; ++i)
                 addRow(p, u"Program " + num(i), std::u16string(255, u'ı'));
         },
         [](const fs::path& p) {
             addRow(p, std::u16string(255, u'a'), std::u16string(255, u'b'));
         }},
    };
    return table;
}

// A writer running one scenario's change, killed at the sync point its first argument names.
TEST_CHILD(killedWriter) {
    // The helper takes the arguments it needs and hands back the rest: the scenario's name, then
    // the file's path. Exit codes tell the outcomes apart: 0 for a finished change, 3 for one that
    // threw, 4 for an unknown name.
    const std::vector<std::string> rest = writetest::dieAtSyncPoint(args);
    for (const Scenario& s : scenarios()) {
        if (rest.at(0) != s.name) continue;
        try {
            s.change(text::utf8Path(rest.at(1)));
        } catch (...) {
            return 3;
        }
        return 0;
    }
    return 4;
}

TEST(Durability, AWriterKilledAtEveryWriteAndSyncPointLeavesTheOldOrTheNewState) {
    int points = 0, failures = 0;
    for (const Scenario& s : scenarios()) {
        SCOPED_TRACE(s.name);
        testsupport::TempDir dir;
        const fs::path original = dir / "orig.mdb", after = dir / "after.mdb",
                       work = dir / "work.mdb";
        // The change is first run undisturbed on a copy to learn the new state. For "create" there
        // is no file to copy, and the change makes it.
        s.prepare(original);
        if (fs::exists(original)) fs::copy_file(original, after);
        s.change(after);
        const auto oldState = stateOf(original), newState = stateOf(after);
        // If both states were equal, a result that matches either of them would prove nothing.
        ASSERT_NE(oldState, newState);
        // Each round starts from the same state. The journal has to go as well, or one left by the
        // round before could be rolled back into the fresh copy.
        auto reset = [&] {
            fs::remove(work);
            fs::remove(jet::journalPath(work));
            if (fs::exists(original)) fs::copy_file(original, work);
        };
        auto check = [&](int kill, bool killed) {
            // This has to come first: the checks below are about the file after recovery. A mix of
            // old and new rows equals neither state and fails.
            auto state = stateOf(work);  // opening rolls back what the writer left unfinished
            bool sound = state == oldState || state == newState;
            // A writer of the "create" scenario may die before its file exists; the old state is
            // then right and there is no database to check.
            if (fs::exists(work)) {
                jet::Database db(work);
                jet::CheckReport report = jet::checkDatabase(db);
                for (const auto& p : report.problems)
                    ADD_FAILURE() << "kill point " << kill << ": " << p;
                sound = sound && report.ok();
            }
            EXPECT_TRUE(sound) << "kill point " << kill;
            if (!sound) ++failures;
            // Recovery must also clear the journal away, or a later open would find it again.
            EXPECT_FALSE(fs::exists(jet::journalPath(work)));
            // A writer that ran to its end has committed, so the old state is no longer
            // acceptable.
            if (!killed) {
                EXPECT_EQ(state, newState);
            }
        };
        points += writetest::killAtEveryPoint("killedWriter", {s.name, text::pathText(work)}, reset,
                                              check);
    }
    RecordProperty("kill_points", points);
    std::cout << "kill points tried: " << points << ", failures: " << failures << "\n";
    // Guards the test itself: with no kill points the loop would check nothing and still pass.
    EXPECT_GT(points, 40);
}

// ---- Sharing between processes -------------------------------------------------------------

constexpr int kPerWriter = 40;

// A writer adding kPerWriter records whose names start with its letter.
TEST_CHILD(letterWriter) {
    try {
        jet::dao::Database db(text::utf8Path(args.at(0)));
        const std::u16string prefix = text::utf8ToUtf16(args.at(1));
        // One open database serves all 40 adds, but each add opens its own row set and updates
        // once, so the other writer can get in between. Descriptions run from 100 to 139
        // characters, so the rows differ in size.
        for (int i = 0; i < kPerWriter; ++i)
            add(db, prefix + num(i), std::u16string(100 + i, prefix[0]));
    } catch (const std::exception& e) {
        std::cerr << "writer: " << e.what() << "\n";
        return 3;
    }
    return 0;
}

// Reads until the writers are done; every row must be whole: its description is made of its
// name's first letter, as long as the writer made it.
TEST_CHILD(wholeRowReader) {
    // A fixed 200 rounds, each opening the file anew, so the reader meets the file at many stages
    // of the writers' work.
    for (int round = 0; round < 200; ++round) {
        try {
            for (const Record& r : records(text::utf8Path(args.at(0)))) {
                // The empty test comes first because progad[0] is used next. A7 with a description
                // of only A's passes; a single B in it would mean parts of two rows were mixed,
                // and the child exits with 4.
                if (r.progad.empty() ||
                    r.aciklama.find_first_not_of(r.progad[0]) != std::u16string::npos)
                    return 4;
            }
        } catch (const std::exception& e) {
            std::cerr << "reader: " << e.what() << "\n";
            return 5;
        }
    }
    return 0;
}

TEST_F(Writing, TwoWritersLoseNoUpdateAndAReaderSeesWholeRowsOnly) {
    const std::string file = text::pathText(path);
    // Started before the writers, so that it can overlap them from the first rows on.
    testsupport::ChildProcess reader("wholeRowReader", {file});
    testsupport::ChildProcess a("letterWriter", {file, "A"}), b("letterWriter", {file, "B"});
    for (auto* child : {&a, &b, &reader}) {
        const testsupport::ChildExit exit = child->wait();
        EXPECT_TRUE(exit.ok()) << "child exit status " << exit.code
                               << (exit.killed ? " (killed)" : "");
    }
    std::vector<Record> all = records(path);
    // Two writers with 40 rows each make 80. If one had written over a page the other had just
    // changed, rows would be lost and the count would fall short.
    EXPECT_EQ(all.size(), std::size_t(2 * kPerWriter));
    jet::Database db(path);
    EXPECT_TRUE(jet::checkDatabase(db).ok());
}

}  // namespace

// A file deleted or replaced while it is open is never written: the path no longer names the
// file the database opened, and a change there would be lost with it.
TEST(OpenFile, AChangeToADeletedOrReplacedFileIsRefused) {
#ifdef _WIN32
    GTEST_SKIP()
        << "Wine keeps the name of a file deleted while it is open until the last handle closes "
           "(delete pending), and nothing can be renamed over that name, so the deletion and the "
           "replacement this test makes do not happen here";
#endif
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "deleted");
        testsupport::TempDir dir;
        const fs::path path = dir / "12.mdb";
        makeIssue(path);
        jet::dao::Database db(path);
        // Succeeds while the path still names the open file, so the refusals below come from the
        // deletion or the replacement and nothing else.
        add(db, u"Nero", u"yazıcı");
        fs::remove(path);  // as another program deletes it (the name only: no lock is asked)
        if (replace) {
            // Built under another name and then moved into place, so the path leads to a complete,
            // sound database that is nevertheless a different file from the open one.
            makeIssue(dir / "other.mdb");
            fs::rename(dir / "other.mdb", path);
        }
        const auto before = replace ? testsupport::readFile(path) : std::vector<std::uint8_t>{};
        EXPECT_EQ(testsupport::errorCodeOf([&] { add(db, u"Winamp", u"çalar"); }),
                  ErrorCode::Replaced);
        EXPECT_EQ(testsupport::errorCodeOf([&] { remove(db, u"Nero"); }), ErrorCode::Replaced);
        if (replace) {
            // The refused changes must not have touched the file now at this path; in the deleted
            // case they must not have made a new one there.
            EXPECT_EQ(testsupport::readFile(path), before);
        } else {
            EXPECT_FALSE(fs::exists(path));
        }
    }
}

// Opens a database (args: the file, a file it makes once open) and waits to be killed.
TEST_CHILD(databaseHolder) {
    // The database is opened before the marker file is written, so a parent that sees the marker
    // knows the lock is held. Reading access is enough to hold it.
    jet::Database reader(text::utf8Path(args.at(0)), jet::Database::Access::ReadOnly);
    testsupport::writeFile(text::utf8Path(args.at(1)), {});
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// An open database holds its file's OPEN lock: deleting it fails Locked while any open, in
// this process or another, holds it, and works once the last is closed.
TEST(OpenFile, AnOpenDatabaseIsNotDeleted) {
    testsupport::TempDir dir;
    const fs::path path = dir / "12.mdb";
    makeIssue(path);
    {
        jet::dao::Database db(path);
        EXPECT_EQ(testsupport::errorCodeOf([&] { jet::removeDatabaseFile(path); }),
                  ErrorCode::Locked);
        EXPECT_TRUE(fs::exists(path));
        add(db, u"Nero", u"yazıcı");  // still written as ever
    }
    // Held by another process: a child opens it and waits.
    fs::path ready = path;
    // Appends to the file name itself, giving "12.mdb.open" in the same folder.
    ready += ".open";
    testsupport::ChildProcess child("databaseHolder",
                                    {text::pathText(path), text::pathText(ready)});
    // Waits at most 3000 times 10 ms, about 30 seconds, so a child that fails to start ends the
    // test instead of hanging it.
    for (int i = 0; i < 3000 && !fs::exists(ready); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(ready)) << "the child did not open the database";
    EXPECT_EQ(testsupport::errorCodeOf([&] { jet::removeDatabaseFile(path); }), ErrorCode::Locked);
    // The child has no way to close its database, so the lock must go with the process. The
    // removal below throws if it is still held.
    child.kill();
    fs::remove(ready);
    jet::removeDatabaseFile(path);
    EXPECT_FALSE(fs::exists(path));
}

namespace {

// A change that spills the pages it appends to the file as it goes: dropped midway, the file is
// byte for byte as it was; committed, it holds every row and checks sound.
TEST(Spill, ALargeChangeDroppedMidwayLeavesTheFileAsItWasAndOneCommittedHoldsEveryRow) {
    testsupport::TempDir dir;
    const fs::path path = dir / "7.mdb";
    makeIssue(path, 12);
    const auto before = testsupport::readFile(path);
    // Sets the limit back even when an assertion or an exception ends the test early; otherwise
    // later tests in this process would spill as well.
    struct Restore {
        ~Restore() { jet::setSpillPages(0); }
    } restore;
    jet::setSpillPages(3);
    auto append = [&](int rows, bool failAtEnd) {
        jet::Database db(path);
        const jet::TableDef& def = db.tableDef(u"tbldata");
        int n = 0;
        return jet::appendRows(db, u"tbldata", [&](std::vector<jet::Value>& row) {
            if (n == rows) {
                // Fails only after all the rows have been handed over. By then 300 rows of 250
                // characters have gone far past the 3-page limit, so appended pages are already in
                // the file when the change is dropped.
                if (failAtEnd) jet::fail(ErrorCode::InvalidArgument, "the input ends badly");
                return false;
            }
            row.assign(def.columns.size(), jet::Value{});
            for (std::size_t c = 0; c < row.size(); ++c) {
                row[c].type = def.columns[c].type;
                row[c].isNull = false;
                row[c].text = c == 0 ? u"Toplu " + num(n) : std::u16string(250, u'ç');
            }
            ++n;
            return true;
        });
    };
    EXPECT_EQ(testsupport::errorCodeOf([&] { append(300, true); }), ErrorCode::InvalidArgument);
    // The comparison covers the length too, so the spilled pages must have been cut off again and
    // not just left unused.
    EXPECT_EQ(testsupport::readFile(path), before);
    EXPECT_FALSE(fs::exists(jet::journalPath(path)));
    EXPECT_EQ(append(300, false), 300u);
    // The 12 rows made at the start plus the 300 appended.
    EXPECT_EQ(writetest::names(path).size(), 312u);
    EXPECT_TRUE(writetest::checksClean(path));
}

// The database's own tables are the engine's: a caller's add is refused with the file
// unchanged, whether the table carries Jet's system mark or only a name in Jet's "MSys"
// space (a damaged mark); check reports such a missing mark.
TEST_F(Writing, TheDatabasesOwnTablesRefuseTheCallersWrites) {
    // Covers the whole sequence from opening to Update, so the test does not depend on which of
    // the steps refuses.
    auto addTo = [&](const char16_t* table) {
        auto db = jet::dao::DBEngine::Workspaces(0).OpenDatabase(path);
        auto rs = db->OpenRecordset(table);
        rs->AddNew();
        rs->Fields(u"Name").setValue(u"x");
        rs->Update();
    };
    const std::vector<unsigned char> sound = testsupport::readFile(path);
    EXPECT_EQ(testsupport::errorCodeOf([&] { addTo(u"MSysObjects"); }), ErrorCode::ReadOnly);
    EXPECT_EQ(testsupport::readFile(path), sound);

    // MSysQueries's mark cleared, as a flipped byte would: it lists as the user's table.
    std::vector<unsigned char> bytes = sound;
    {
        jet::Database db(path, jet::Database::Access::ReadOnly);
        const jet::ColumnDef* flags = db.catalogDef().findColumn(u"Flags");
        ASSERT_NE(flags, nullptr);
        bool found = false;
        for (const jet::CatalogEntry& e : db.tables()) {
            if (e.name != u"MSysQueries") continue;
            ASSERT_EQ(e.kind, jet::TableKind::System);
            // The database serves only to locate the row; the edit is made in the copy of the file
            // held in memory. The position is the page's start, the row's start on that page, 2
            // bytes more, and the offset of Flags among the fixed columns.
            const std::uint8_t* page =
                bytes.data() + std::size_t(e.row.page) * jet::format::kPageSize;
            const std::size_t at = std::size_t(e.row.page) * jet::format::kPageSize +
                                   jet::slotAt(page, e.row.row).start + 2 + flags->fixedOffset;
            std::fill(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + 4),
                      0);
            found = true;
        }
        ASSERT_TRUE(found);
    }
    // The open above ended with its block, so no database of this test holds the file while it is
    // overwritten.
    testsupport::writeFile(path, bytes);
    {
        jet::Database db(path, jet::Database::Access::ReadOnly);
        bool listedAsUsers = false;
        for (const jet::CatalogEntry& e : db.tables())
            if (e.name == u"MSysQueries") listedAsUsers = e.kind == jet::TableKind::User;
        // Makes sure the damage took: the table now counts as the user's, so the refusal below can
        // rest only on its name.
        ASSERT_TRUE(listedAsUsers);
    }
    jet::Database checked(path, jet::Database::Access::ReadOnly);
    const jet::CheckReport report = jet::checkDatabase(checked);
    // Exactly one problem, so clearing the four bytes disturbed nothing else that the check looks
    // at.
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_NE(report.problems[0].find("MSysQueries"), std::string::npos);
    auto addQuery = [&] {
        auto db = jet::dao::DBEngine::Workspaces(0).OpenDatabase(path);
        auto rs = db->OpenRecordset(u"MSysQueries");
        rs->AddNew();
        rs->Fields(u"Name1").setValue(u"x");
        rs->Update();
    };
    EXPECT_EQ(testsupport::errorCodeOf(addQuery), ErrorCode::ReadOnly);
    EXPECT_EQ(testsupport::readFile(path), bytes);
}

}  // namespace
