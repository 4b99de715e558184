// What the tests of large and Jackcess-grown files share: running Jackcess's makers and its
// index walk, a row of the issue table, and the three other readers' view of a table.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "jet/database.h"
#include "jet/tabledef.h"
#include "jet/tablescan.h"
#include "jet/tablewrite.h"
#include "jet/transaction.h"
#include "jet/value.h"
#include "testsupport/testsupport.h"
#include "text/utf.h"

namespace pagemaptest {

inline constexpr const char kNoJackcess[] =
    "Jackcess is not at hand (java, ../shared/tools/jackcess/jackcess.jar and the Debian "
    "packages libcommons-lang3-java and libcommons-logging-java; scripts/setup.sh installs them)";

// The class path that runs Jackcess, or empty text when java or a jar is missing.
inline std::string jackcessClassPath() {
    const std::filesystem::path jar =
        testsupport::sharedDir() / "tools" / "jackcess" / "jackcess.jar";
    const std::vector<std::filesystem::path> jars{jar, "/usr/share/java/commons-lang3.jar",
                                                  "/usr/share/java/commons-logging.jar"};
    std::string path;
    for (const auto& j : jars) {
        if (!std::filesystem::exists(j)) return {};
        path += (path.empty() ? "" : ":") + j.string();
    }
    if (testsupport::runCommand("command -v java >/dev/null 2>&1") != 0) return {};
    return path;
}

// Runs a Java source file with Jackcess on the class path: one of the project's makers
// (testsupport/jackcess) or of Jackcess's tools (../shared/tools/jackcess). Returns java's
// exit status; its output goes to `output` when given, else to the test's log.
inline int runJackcess(const std::string& source, const std::vector<std::string>& args,
                       std::string* output = nullptr) {
    std::filesystem::path file =
        std::filesystem::path(DERGI_SOURCE_DIR) / "testsupport" / "jackcess" / source;
    if (!std::filesystem::exists(file))
        file = testsupport::sharedDir() / "tools" / "jackcess" / source;
    std::string command = "java -cp " + testsupport::shellQuote(jackcessClassPath()) + " " +
                          testsupport::shellQuote(file.string());
    for (const std::string& a : args) command += " " + testsupport::shellQuote(a);
    std::string out;
    const int status = testsupport::runCommand(command + " 2>&1", &out);
    if (output)
        *output = out;
    else if (status != 0)
        ADD_FAILURE() << command << ":\n" << out;
    return status;
}

// A row of the issue table with the name and description given, every other column null.
inline std::vector<jet::Value> issueRow(const jet::TableDef& def, const std::u16string& name,
                                        const std::u16string& desc) {
    std::vector<jet::Value> values(def.columns.size());
    for (std::size_t i = 0; i < def.columns.size(); ++i) {
        values[i].type = def.columns[i].type;
        if (def.columns[i].name == u"progad") values[i].isNull = false, values[i].text = name;
        if (def.columns[i].name == u"aciklama") values[i].isNull = false, values[i].text = desc;
    }
    return values;
}

// The dergi tool of this build, or an empty path when it is not built.
inline std::filesystem::path dergiTool() {
    const std::filesystem::path dergi =
        std::filesystem::path(DERGI_BINARY_DIR) / "tools" / "dergi" / "dergi";
    return std::filesystem::exists(dergi) ? dergi : std::filesystem::path();
}

// Runs the dergi tool of this build with `args`; returns its exit status.
inline int runDergi(const std::vector<std::string>& args, std::string* output = nullptr) {
    std::string command = testsupport::shellQuote(dergiTool().string());
    for (const std::string& a : args) command += " " + testsupport::shellQuote(a);
    return testsupport::runCommand(command + " 2>&1", output);
}

// Jackcess walks every index of `table` and finds every row through it; mdbtools and
// mdb-reader read `rows` rows of it; `dergi check` finds the file sound. A reader that is
// not installed is left out, and said so in the log.
inline void expectReadersAgree(const std::filesystem::path& file, const std::u16string& table,
                               std::size_t rows) {
    const std::string name(table.begin(), table.end());  // ASCII table names
    const std::string quoted = testsupport::shellQuote(file.string());
    if (!jackcessClassPath().empty()) {
        std::string out;
        EXPECT_EQ(runJackcess("JackIndex.java", {file.string(), name}, &out), 0) << out;
    } else {
        std::cout << kNoJackcess << "\n";
    }
    if (testsupport::haveMdbTools()) {
        std::string out;
        EXPECT_EQ(testsupport::runCommand("mdb-export " + quoted + " " + name + " | wc -l", &out),
                  0);
        EXPECT_EQ(std::stoul(out), rows + 1) << "mdb-export: a header and a line a row";
    } else {
        std::cout << "mdbtools is not installed\n";
    }
    const std::filesystem::path modules = testsupport::mdbReaderModules();
    if (!modules.empty()) {
        std::string out;
        const std::string script =
            "const R=require('mdb-reader').default;"
            "const r=new R(require('fs').readFileSync(process.argv[1]));"
            "console.log(r.getTable(process.argv[2]).getData().length)";
        EXPECT_EQ(testsupport::runCommand("NODE_PATH=" + testsupport::shellQuote(modules.string()) +
                                              " node -e " + testsupport::shellQuote(script) + " " +
                                              quoted + " " + name,
                                          &out),
                  0);
        EXPECT_EQ(std::stoul(out.empty() ? "0" : out), rows) << "mdb-reader";
    } else {
        std::cout << "mdb-reader is not installed\n";
    }
    if (!dergiTool().empty()) {
        std::string out;
        EXPECT_EQ(runDergi({"check", file.string()}, &out), 0) << out;
    }
}

struct Changes {
    std::size_t deleted, edited, added;
    std::size_t perChange;  // deletes or edits in one change
};

// Changes tbldata all over, as the editor and dergi do: rows picked at random (seeded) are
// deleted, others renamed, `perChange` to a change; then rows are appended in one change.
// Returns the rows the table has.
inline std::size_t changeTable(const std::filesystem::path& file, const Changes& c,
                               jet::Env& env = jet::Env::platform()) {
    jet::Database db(file, jet::Database::Access::ReadWriteOrReadOnly, env);
    std::uint32_t tdef = 0;
    std::vector<jet::RowPointer> rows;
    {
        auto lock = db.beginRead();
        const jet::TableDef& def = db.tableDef(u"tbldata");
        tdef = def.page;
        jet::TableScan scan(db.file(), def);
        while (scan.next()) rows.push_back(scan.position());
    }
    EXPECT_GE(rows.size(), c.deleted + c.edited);
    std::mt19937 random(20);
    std::shuffle(rows.begin(), rows.end(), random);
    for (std::size_t i = 0; i < c.deleted + c.edited; i += c.perChange) {
        jet::Transaction tx(db.file());
        jet::TableWriter w(tx, tdef);
        for (std::size_t k = i; k < std::min(i + c.perChange, c.deleted + c.edited); ++k) {
            if (k < c.deleted)
                w.remove(rows[k]);
            else
                w.update(rows[k],
                         issueRow(w.def(), u"Değişti " + text::utf8ToUtf16(std::to_string(k)),
                                  u"yeni açıklama"));
        }
        tx.commit();
    }
    jet::Transaction tx(db.file());
    jet::TableWriter w(tx, tdef);
    // Long descriptions of letters stored two bytes each: few rows fill many pages.
    for (std::size_t i = 0; i < c.added; ++i)
        w.insert(issueRow(w.def(),
                          u"Yeni program " + text::utf8ToUtf16(std::to_string(i * 7 % c.added)),
                          std::u16string(250, u'ş')));
    tx.commit();
    return rows.size() - c.deleted + c.added;
}

}  // namespace pagemaptest
