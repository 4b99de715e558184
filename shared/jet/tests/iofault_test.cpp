// Failing I/O: every read, write, sync and truncate that a change makes is made to fail in
// turn, with EIO and with ENOSPC. A failed write, sync or truncate must be reported as an
// error and leave a file that opens, checks clean and holds the state from before the change.
// A failed read may also come after the change is stored (the row set reading its pages
// again): then the change is reported done and the file holds the state after it; such runs
// are counted.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include "jet/check.h"
#include "jet/dao.h"
#include "jet/database.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/journal.h"
#include "jet/rows.h"
#include "jet/tests/support/writetest.h"
#include "testsupport/testsupport.h"

namespace {

namespace fs = std::filesystem;
using writetest::FailingEnv;
using writetest::textValue;

struct Change {
    const char* name;
    std::function<void(const fs::path&)> prepare;         // the state before, made without faults
    std::function<void(const fs::path&, jet::Env&)> run;  // the change the faults hit
};

std::u16string num(int i) {
    const std::string s = std::to_string(i);
    return std::u16string(s.begin(), s.end());
}

const std::vector<Change>& changes() {
    static const auto base = [](const fs::path& p) { writetest::makeIssue(p, 12); };
    static const std::vector<Change> all = {
        {"create", [](const fs::path&) {},
         [](const fs::path& p, jet::Env& env) { writetest::makeIssue(p, 0, env); }},
        {"add", base,
         [](const fs::path& p, jet::Env& env) { writetest::addRow(p, u"Yeni", u"kayıt", env); }},
        {"change", base,
         [](const fs::path& p, jet::Env& env) {
             writetest::changeRow(p, u"Program C", u"Program C", std::u16string(255, u'Ş'), env);
         }},
        {"delete", base,
         [](const fs::path& p, jet::Env& env) { writetest::removeRow(p, u"Program E", env); }},
        {"import", base,
         [](const fs::path& p, jet::Env& env) {
             std::vector<std::vector<jet::Value>> rows;
             for (int i = 0; i < 60; ++i)
                 rows.push_back(
                     {textValue(u"İçe aktarılan " + num(i)), textValue(std::u16string(200, u'ç'))});
             jet::Database db(p, jet::Database::Access::ReadWriteOrReadOnly, env);
             jet::appendRows(db, u"tbldata", rows);
         }},
    };
    return all;
}

std::vector<std::u16string> stateOf(const fs::path& p) {
    return fs::exists(p) ? writetest::names(p) : std::vector<std::u16string>{u"<no file>"};
}

TEST(FailingIo, EveryFailedReadWriteSyncOrTruncateLeavesTheOldStateAndIsReported) {
    const struct {
        FailingEnv::Op op;
        const char* name;
    } ops[] = {{FailingEnv::Op::Read, "read"},
               {FailingEnv::Op::Write, "write"},
               {FailingEnv::Op::Sync, "sync"},
               {FailingEnv::Op::Truncate, "truncate"}};
    for (const Change& c : changes()) {
        int points = 0, madeDespiteFault = 0;
        std::vector<std::u16string> after;
        {
            testsupport::TempDir dir;
            c.prepare(dir / "7.mdb");
            c.run(dir / "7.mdb", jet::Env::platform());
            after = stateOf(dir / "7.mdb");
        }
        for (const auto& op : ops) {
            for (int error : {EIO, ENOSPC}) {
                for (int nth = 1;; ++nth) {
                    SCOPED_TRACE(std::string(c.name) + ", " + op.name + " " + std::to_string(nth) +
                                 " fails with " + std::to_string(error));
                    testsupport::TempDir dir;
                    const fs::path path = dir / "7.mdb";
                    c.prepare(path);
                    const auto before = stateOf(path);
                    bool failed = false, fired = false;
                    {
                        FailingEnv env(op.op, nth, error);
                        try {
                            c.run(path, env);
                        } catch (const jet::Error&) {
                            failed = true;
                        }
                        fired = env.fired();
                    }
                    if (!fired) {
                        EXPECT_FALSE(failed) << "an error without a fault";
                        break;  // the change made fewer such calls than nth
                    }
                    ++points;
                    // The file opens (rolling back what a failed change left), checks clean,
                    // and holds what it held before a reported failure, what it holds after
                    // the change otherwise (a read the change could do without, or one after
                    // the change was stored).
                    const auto state = stateOf(path);
                    if (failed) {
                        EXPECT_EQ(state, before);
                    } else {
                        EXPECT_EQ(state, after);
                        ++madeDespiteFault;
                    }
                    if (fs::exists(path)) {
                        EXPECT_TRUE(writetest::checksClean(path));
                    }
                    EXPECT_FALSE(fs::exists(jet::journalPath(path)));
                }
            }
        }
        RecordProperty(std::string("fault_points_") + c.name, points);
        std::cout << "fault points tried for " << c.name << ": " << points
                  << " (the change made and reported done: " << madeDespiteFault << ")\n";
        EXPECT_GT(points, 0);
    }
}

// A change whose pages could not be read again after it was stored is reported done; its row
// set then reads them on its next use, and reports that read's own failure there. A record
// appended beside the row set and then joined to it (as the editor adds one) is read again
// after its change; the row set's own changes (Update, Delete) take their pages from the
// change itself while it still holds the file, and read nothing after it.
TEST(FailingIo, ARowSetReadsAgainThePagesItCouldNotReadAfterItsChange) {
    int madeDespiteFault = 0;
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE("read " + std::to_string(nth) + " fails");
        testsupport::TempDir dir;
        writetest::makeIssue(dir / "7.mdb", 12);
        FailingEnv env(FailingEnv::Op::Read, nth, EIO);  // the file reads through it
        std::unique_ptr<jet::dao::Database> db;
        std::unique_ptr<jet::dao::Recordset> rs;
        try {
            db = std::make_unique<jet::dao::Database>(dir / "7.mdb", env);
            rs = db->OpenRecordset(u"tbldata");
            std::vector<jet::RowPointer> placed;
            bool given = false;
            jet::appendRows(
                db->engineDatabase(), u"tbldata",
                [&](std::vector<jet::Value>& row) {
                    if (given) return false;
                    row = {textValue(u"Eklendi"), textValue(u"yeni")};
                    return given = true;
                },
                &placed);
            rs->joinAppended(placed.at(0));
        } catch (const jet::Error&) {
            if (!env.fired()) throw;
            continue;  // the first test checks these
        }
        if (!env.fired()) break;
        ++madeDespiteFault;
        env.nth = env.calls + 1;  // and now the next read
        rs->MoveLast();
        EXPECT_THROW(rs->Fields(u"aciklama").Value(), jet::Error);
        EXPECT_TRUE(env.fired());
        EXPECT_EQ(rs->Fields(u"progad").Value(), u"Eklendi");
    }
    EXPECT_GT(madeDespiteFault, 0);
}

}  // namespace

namespace {

// A data page whose slot count runs past its own row table: the check names it, and a change
// that would write into it is refused with nothing written.
TEST(DamagedPage, IsFoundByTheCheckAndNeverWrittenInto) {
    testsupport::TempDir dir;
    const fs::path path = dir / "7.mdb";
    writetest::makeIssue(path, 3);
    std::uint32_t dataPage = 0;
    {
        jet::Database db(path);
        jet::RowReader rows(db, db.tableDef(u"tbldata"));
        ASSERT_FALSE(rows.pages().empty());
        dataPage = rows.pages().front();
    }
    writetest::patchPage(path, dataPage, jet::format::kDataRowCountOffset, {0xF0, 0x00});
    const auto before = testsupport::readFile(path);
    {
        jet::Database db(path, jet::Database::Access::ReadOnly);
        EXPECT_FALSE(jet::checkDatabase(db).ok());
    }
    try {
        writetest::addRow(path, u"Yeni", u"kayıt");
        ADD_FAILURE() << "a row was added to a damaged page";
    } catch (const jet::Error& e) {
        EXPECT_EQ(e.code(), jet::ErrorCode::Corrupt) << e.what();
    }
    EXPECT_EQ(testsupport::readFile(path), before);
}

}  // namespace
