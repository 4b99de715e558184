#include "writetest.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "jet/adox.h"
#include "jet/check.h"
#include "jet/dao.h"
#include "jet/database.h"
#include "jet/filelock.h"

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

bool killedAt(int n, const std::function<void()>& change) {
    pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return false;
    }
    if (pid == 0) {
        int count = 0;
        jet::setSyncPointHook([&](const char*) {
            if (++count == n) raise(SIGKILL);
        });
        try {
            change();
        } catch (...) {
            _exit(3);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return true;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer failed, status " << status;
    return false;
}

}  // namespace writetest
