/*
 * Builds small databases through the ADOX and DAO layers, edits them a row at a time, kills
 * writers at chosen points and touches raw pages. Each row helper opens its own Database, so the
 * helpers share only the file and the env. For a kill, the parent puts the point's number in front
 * of the child's arguments, and the child takes it off again and arms a hook that counts down to
 * it. The page helpers use plain file streams and bypass the engine.
 */
#include "jet/tests/support/writetest.h"

#include <gtest/gtest.h>

#include <fstream>

#include "jet/adox.h"
#include "jet/check.h"
#include "jet/dao.h"
#include "jet/database.h"
#include "jet/format.h"
#include "jet/testhooks.h"
#include "testsupport/child.h"
#include "text/utf.h"

namespace writetest {

void makeIssue(const std::filesystem::path& path, int rows, jet::Env& env) {
    jet::adox::Table table;
    table.Name = u"tbldata";
    table.columns.Append(u"progad", jet::adox::adVarWChar, 255);
    table.columns.Append(u"aciklama", jet::adox::adVarWChar, 255);
    jet::adox::createDatabase(path, {table}, env);
    if (rows == 0) return;
    jet::dao::Database db(path, env);
    auto rs = db.OpenRecordset(u"tbldata");
    for (int i = 0; i < rows; ++i) {
        rs->AddNew();
        // The letter cycles through A to Z and each full cycle adds a '+', so no two rows share a
        // name: row 0 is "Program A", row 27 "Program B+".
        rs->Fields(u"progad").setValue(u"Program " + std::u16string(1, char16_t(u'A' + i % 26)) +
                                       std::u16string(std::size_t(i / 26), u'+'));
        rs->Fields(u"aciklama").setValue(std::u16string(150, u'ğ'));
        rs->Update();
    }
}

void addRow(const std::filesystem::path& path, const std::u16string& name,
            const std::u16string& description, jet::Env& env) {
    jet::dao::Database db(path, env);
    auto rs = db.OpenRecordset(u"tbldata");
    rs->AddNew();
    rs->Fields(u"progad").setValue(name);
    rs->Fields(u"aciklama").setValue(description);
    rs->Update();
}

namespace {

// The first record named `name`, as the current row of an equality query row set.
std::unique_ptr<jet::dao::Recordset> find(jet::dao::Database& db, const std::u16string& name) {
    auto rs = db.OpenRecordset(jet::dao::Selection::equals(u"tbldata", u"progad", name));
    // Checked before MoveFirst, so a missing name ends as NotFound and callers get a recordset
    // that stands on a record.
    if (rs->RecordCount() == 0)
        jet::fail(jet::ErrorCode::NotFound, "no record named " + text::utf16ToUtf8(name));
    rs->MoveFirst();
    return rs;
}

}  // namespace

void changeRow(const std::filesystem::path& path, const std::u16string& name,
               const std::u16string& newName, const std::u16string& newDescription, jet::Env& env) {
    jet::dao::Database db(path, env);
    auto rs = find(db, name);
    rs->Edit();
    rs->Fields(u"progad").setValue(newName);
    rs->Fields(u"aciklama").setValue(newDescription);
    rs->Update();
}

void removeRow(const std::filesystem::path& path, const std::u16string& name, jet::Env& env) {
    jet::dao::Database db(path, env);
    // The temporary recordset dies at the end of this statement, before db does.
    find(db, name)->Delete();
}

std::vector<std::u16string> names(const std::filesystem::path& path, jet::Env& env) {
    jet::dao::Database db(path, env);
    auto rs = db.OpenRecordset(u"tbldata");
    std::vector<std::u16string> out;
    // A null name still yields an entry, so the result has one element per record, in recordset
    // order.
    for (; !rs->EOF_(); rs->MoveNext())
        out.push_back(rs->Fields(u"progad").Value().value_or(u"<null>"));
    return out;
}

bool checksClean(const std::filesystem::path& path) {
    jet::Database db(path, jet::Database::Access::ReadOnly);
    jet::CheckReport report = jet::checkDatabase(db);
    // Each problem also fails the running test, so a caller that expects damage cannot use this as
    // a plain query.
    for (const auto& p : report.problems) ADD_FAILURE() << path << ": " << p;
    return report.ok();
}

bool killedAt(int n, const std::string& child, std::vector<std::string> args) {
    args.insert(args.begin(), std::to_string(n));
    testsupport::ChildExit exit = testsupport::ChildProcess(child, args).wait();
    if (exit.killed) return true;
    // A writer that ends by itself with a nonzero code fails the test but still counts as not
    // killed, which ends the loop in killAtEveryPoint.
    EXPECT_EQ(exit.code, 0) << "the writer failed";
    return false;
}

std::vector<std::string> dieAtSyncPoint(const std::vector<std::string>& args) {
    const int n = std::stoi(args.at(0));
    // The count lives in the closure and starts at 0: with n = 3 two calls pass and the third
    // kills the process.
    jet::setSyncPointHook([n, count = 0](const char*) mutable {
        if (++count == n) testsupport::killThisProcess();
    });
    return std::vector<std::string>(args.begin() + 1, args.end());
}

int killAtEveryPoint(const std::string& child, const std::vector<std::string>& args,
                     const std::function<void()>& reset,
                     const std::function<void(int, bool)>& check) {
    int killed = 0;
    // Nothing but a run that survives ends this loop. A writer with 5 points is killed in runs 1
    // to 5, finishes in run 6, and the result is 5; check sees all six runs.
    for (int point = 1;; ++point) {
        reset();
        const bool k = killedAt(point, child, args);
        check(point, k);
        if (!k) return killed;
        ++killed;
    }
}

std::vector<std::uint8_t> readPage(const std::filesystem::path& file, std::uint32_t page) {
    std::ifstream in(file, std::ios::binary);
    // Both factors are widened first, so a high page number does not overflow 32 bits.
    in.seekg(std::streamoff(page) * std::streamoff(jet::format::kPageSize));
    std::vector<std::uint8_t> bytes(jet::format::kPageSize);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    // After a short read the test fails, yet the vector keeps its full page size, with zeros where
    // nothing was read.
    if (in.gcount() != std::streamsize(bytes.size()))
        ADD_FAILURE() << file << " has no page " << page;
    return bytes;
}

void patchPage(const std::filesystem::path& file, std::uint32_t page, std::size_t offset,
               const std::vector<std::uint8_t>& bytes) {
    // A patch may end exactly at the page's end but not run into the next page; a failed assertion
    // returns before the file is opened.
    ASSERT_LE(offset + bytes.size(), jet::format::kPageSize);
    // Opening for both in and out keeps the existing contents and does not create a missing file.
    std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(std::streamoff(page) * std::streamoff(jet::format::kPageSize) +
             std::streamoff(offset));
    io.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(io.good()) << "cannot damage page " << page << " of " << file;
}

}  // namespace writetest
