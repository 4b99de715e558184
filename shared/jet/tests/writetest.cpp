/*
 * Makes and reads small test databases with a single table, tbldata, and runs writers that die at
 * a chosen moment. The row helpers each open the file anew, so what one call wrote is read back
 * from the file by the next. For the kill tests, killedAt puts the number n before the child's
 * arguments, and dieAtSyncPoint, called in that child, takes it off again and arms the hook.
 */
#include "writetest.h"

#include <gtest/gtest.h>

#include "jet/adox.h"
#include "jet/check.h"
#include "jet/dao.h"
#include "jet/database.h"
#include "jet/filelock.h"
#include "testsupport/child.h"

namespace writetest {

void makeIssue(const std::filesystem::path& path, int rows) {
    jet::adox::Table table;
    table.Name = u"tbldata";
    table.columns.Append(u"progad", jet::adox::adVarWChar, 255);
    table.columns.Append(u"aciklama", jet::adox::adVarWChar, 255);
    jet::adox::createDatabase(path, {table});
    if (rows == 0) return;
    jet::dao::Database db(path);
    auto rs = db.OpenRecordset(u"tbldata");
    for (int i = 0; i < rows; ++i) {
        rs->AddNew();
        // The letter repeats after 26 rows, so a '+' is added for each full round: row 0 is
        // "Program A", row 25 "Program Z", row 26 "Program A+".
        rs->Fields(u"progad").setValue(u"Program " + std::u16string(1, char16_t(u'A' + i % 26)) +
                                       std::u16string(std::size_t(i / 26), u'+'));
        rs->Fields(u"aciklama").setValue(std::u16string(150, u'ğ'));
        rs->Update();
    }
}

void addRow(const std::filesystem::path& path, const std::u16string& name, const std::u16string& description) {
    jet::dao::Database db(path);
    auto rs = db.OpenRecordset(u"tbldata");
    rs->AddNew();
    rs->Fields(u"progad").setValue(name);
    rs->Fields(u"aciklama").setValue(description);
    rs->Update();
}

std::vector<std::u16string> names(const std::filesystem::path& path) {
    jet::dao::Database db(path);
    auto rs = db.OpenRecordset(u"tbldata");
    std::vector<std::u16string> out;
    for (; !rs->EOF_(); rs->MoveNext()) out.push_back(rs->Fields(u"progad").Value().value_or(u"<null>"));
    return out;
}

bool checksClean(const std::filesystem::path& path) {
    jet::Database db(path, jet::Database::Access::ReadOnly);
    jet::CheckReport report = jet::checkDatabase(db);
    for (const auto& p : report.problems) ADD_FAILURE() << path << ": " << p;
    return report.ok();
}

bool killedAt(int n, const std::string& child, std::vector<std::string> args) {
    args.insert(args.begin(), std::to_string(n));
    testsupport::ChildExit exit = testsupport::ChildProcess(child, args).wait();
    // False means the child ran to its end, so n lies past its last sync point.
    if (exit.killed) return true;
    EXPECT_EQ(exit.code, 0) << "the writer failed";
    return false;
}

std::vector<std::string> dieAtSyncPoint(const std::vector<std::string>& args) {
    const int n = std::stoi(args.at(0));
    // The counter lives in the hook, so counting starts when the hook is set.
    jet::setSyncPointHook([n, count = 0](const char*) mutable {
        if (++count == n) testsupport::killThisProcess();
    });
    return std::vector<std::string>(args.begin() + 1, args.end());
}

}  // namespace writetest
