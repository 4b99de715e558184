// A file grown past 200 MB by imports: `dergi import` fills a Jackcess-made issue file until
// the database's page map has filled its page and moved its start forward; Jackcess,
// mdbtools, mdb-reader and `dergi check` read it whole; then rows are deleted and edited all
// over it (below and past the map's start) and appended, and the readers read it again.
// It takes about two minutes, so it runs only when DERGI_LARGE_TESTS=1 (ctest -L large).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>

#include "jet/convert.h"
#include "jet/database.h"
#include "jet/tablescan.h"
#include "jet/tablewrite.h"
#include "jet/transaction.h"
#include "jet/usagemap.h"
#include "pagemaptest.h"
#include "testsupport/testsupport.h"

namespace {

namespace fs = std::filesystem;
using namespace pagemaptest;

constexpr std::uintmax_t kTarget = 200u << 20;

TEST(LargeFile, PastTwoHundredMegabytesReadByAllAndChangedAllOver) {
    const char* enabled = std::getenv("DERGI_LARGE_TESTS");
    if (!enabled || std::string(enabled) != "1")
        GTEST_SKIP() << "a file of 200 MB and two minutes: set DERGI_LARGE_TESTS=1 to run it";
    if (jackcessClassPath().empty()) GTEST_SKIP() << kNoJackcess;
    ASSERT_FALSE(dergiTool().empty()) << "the dergi tool is not built";
    testsupport::TempDir dir;
    const fs::path file = dir / "buyuk.mdb";
    ASSERT_EQ(runJackcess("GrowMaker.java", {file.string(), "12000"}), 0);
    std::size_t rows = 0;
    {
        jet::Database db(file, jet::Database::Access::ReadOnly);
        auto lock = db.beginRead();
        jet::TableScan scan(db.file(), db.tableDef(u"tbldata"));
        while (scan.next()) ++rows;
    }
    // 100,000 records a CSV (about 75 MB of file each), imported until the file is past
    // 200 MB.
    const fs::path csv = dir / "kayitlar.csv";
    {
        std::ofstream out(csv, std::ios::binary);
        out << "progad,aciklama\n";
        for (int i = 0; i < 100000; ++i) {
            out << "Program " << (i * 7919L) % 100000 << " " << std::string(40, 'x') << ",";
            for (int k = 0; k < 15; ++k) out << "Açıklama " << i << " ";
            out << "\n";
        }
    }
    while (fs::file_size(file) <= kTarget) {
        std::string out;
        ASSERT_EQ(runDergi({"import", file.string(), csv.string()}, &out), 0) << out;
        rows += 100000;
    }
    {
        jet::Database db(file, jet::Database::Access::ReadOnly);
        auto lock = db.beginRead();
        // The map's row has filled its page, and its window has moved past what Jackcess
        // left (its start at 1,024 in the made file).
        EXPECT_GT(jet::GlobalPageMap(db.file()).start(), 30000u);
    }
    expectReadersAgree(file, u"tbldata", rows);

    // Deletes and edits all over the file, in changes of 100 rows; then more appended.
    rows = changeTable(file, {3000, 3000, 5000, 100});
    expectReadersAgree(file, u"tbldata", rows);
}

}  // namespace
