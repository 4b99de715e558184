// Loading one column of one table from every issue database of a catalogue, four ways:
//   DergiDao      the engine's DAO API (what the catalogue programs use)
//   DergiScan     the engine's table scan and text decoder
//   PageBaseline  only opening each file and reading the pages the table needs with plain
//                 positioned reads, undecoded: page 0, the catalog's TDEF chain, usage map
//                 and data pages, then the table's TDEF chain, usage map and data pages
//   Libmdb        mdbtools' library: catalog, table, columns, bound column, fetch per row
// One iteration is the whole catalogue. Counters: files, rows, and units (characters for
// the engine, UTF-8 bytes for libmdb, pages for the baseline).
//
// Usage: catalogue_bench --catalogue=DIR [--table=tbldata] [--column=progad] [benchmark flags]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <mdbtools.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "catalogue_work.h"
#include "jet/rows.h"
#include "text/utf.h"

namespace {

using bench::Catalogue;
using bench::Loaded;

// The pages a read of the catalog and of the table needs, in the order a read takes them:
// page 0, then for each of the two its TDEF chain, the page of its owned-pages map and every
// data page the map lists.
std::vector<std::uint32_t> pagesToRead(const std::filesystem::path& file,
                                       std::u16string_view table) {
    jet::Database db(file, jet::Database::Access::ReadOnly);
    std::vector<std::uint32_t> pages = {0};
    for (const jet::TableDef* def : {&db.catalogDef(), &db.tableDef(table)}) {
        pages.insert(pages.end(), def->pages.begin(), def->pages.end());
        pages.push_back(def->ownedMap.page);
        jet::RowReader rows(db, *def);
        pages.insert(pages.end(), rows.pages().begin(), rows.pages().end());
    }
    return pages;
}

// Opens each file and reads those pages with plain positioned reads, decoding nothing.
Loaded pageBaseline(const Catalogue& c, const std::vector<std::vector<std::uint32_t>>& pages) {
    Loaded out;
    std::uint8_t page[jet::format::kPageSize];
    for (std::size_t i = 0; i < c.files.size(); ++i) {
        int fd = ::open(c.files[i].c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) jet::fail(jet::ErrorCode::IOError, "cannot open " + c.files[i].string());
        for (std::uint32_t p : pages[i]) {
            if (::pread(fd, page, sizeof page, off_t(p) * off_t(sizeof page)) !=
                ssize_t(sizeof page)) {
                ::close(fd);
                jet::fail(jet::ErrorCode::Corrupt,
                          c.files[i].string() + ": page " + std::to_string(p) + " cannot be read");
            }
            benchmark::DoNotOptimize(page[0]);
            ++out.units;
        }
        ::close(fd);
        ++out.rows;  // one per file: the loop decodes no rows
    }
    return out;
}

Loaded loadWithLibmdb(const Catalogue& c) {
    Loaded out;
    std::string table = text::utf16ToUtf8(c.table);
    std::string column = text::utf16ToUtf8(c.column);
    std::vector<char> bound(MDB_BIND_SIZE);
    for (const auto& file : c.files) {
        MdbHandle* mdb = mdb_open(file.c_str(), MDB_NOFLAGS);
        if (!mdb) jet::fail(jet::ErrorCode::IOError, "libmdb cannot open " + file.string());
        if (!mdb_read_catalog(mdb, MDB_TABLE)) {
            mdb_close(mdb);
            jet::fail(jet::ErrorCode::Corrupt,
                      "libmdb cannot read the catalog of " + file.string());
        }
        MdbTableDef* t = mdb_read_table_by_name(mdb, table.data(), MDB_TABLE);
        if (!t) {
            mdb_close(mdb);
            jet::fail(jet::ErrorCode::NotFound,
                      "libmdb finds no table " + table + " in " + file.string());
        }
        mdb_read_columns(t);
        mdb_rewind_table(t);
        int columnNumber = 0;
        for (unsigned i = 0; i < t->num_cols; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
            if (strcasecmp(col->name, column.c_str()) == 0) columnNumber = int(i) + 1;
        }
        int length = 0;
        if (columnNumber == 0 || mdb_bind_column(t, columnNumber, bound.data(), &length) == -1) {
            mdb_free_tabledef(t);
            mdb_close(mdb);
            jet::fail(jet::ErrorCode::NotFound,
                      "libmdb cannot bind column " + column + " in " + file.string());
        }
        while (mdb_fetch_row(t)) {
            ++out.rows;
            out.units += std::size_t(length);
        }
        mdb_free_tabledef(t);
        mdb_close(mdb);
    }
    return out;
}

template <typename Work>
void runCatalogue(benchmark::State& state, const Catalogue& c, Work work) {
    Loaded last;
    for (auto _ : state) {
        last = work();
        benchmark::DoNotOptimize(last);
    }
    state.counters["files"] = double(c.files.size());
    state.counters["rows"] = double(last.rows);
    state.counters["units"] = double(last.units);
}

std::string takeFlag(int& argc, char** argv, const char* name, std::string fallback) {
    std::string prefix = std::string("--") + name + "=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) != 0) continue;
        std::string value = argv[i] + prefix.size();
        for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        return value;
    }
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = takeFlag(argc, argv, "catalogue", "");
    std::string table = takeFlag(argc, argv, "table", "tbldata");
    std::string column = takeFlag(argc, argv, "column", "progad");
    benchmark::Initialize(&argc, argv);
    if (folder.empty()) {
        std::fprintf(stderr,
                     "usage: %s --catalogue=DIR [--table=NAME] [--column=NAME] [benchmark flags]\n",
                     argv[0]);
        return 2;
    }
    static Catalogue c;
    static std::vector<std::vector<std::uint32_t>> pages;
    try {
        c.files = bench::catalogueFiles(folder);
        c.table = bench::widen(table);
        c.column = bench::widen(column);
        // The baseline is told which pages to read; finding them is the work it leaves out.
        for (const auto& f : c.files) pages.push_back(pagesToRead(f, c.table));
        // Every path must see the same rows, or the comparison means nothing.
        Loaded dao = bench::loadWithDao(c);
        Loaded scan = bench::loadWithScan(c);
        Loaded mdb = loadWithLibmdb(c);
        if (dao.rows != scan.rows || dao.units != scan.units || dao.rows != mdb.rows) {
            std::fprintf(
                stderr,
                "row counts differ: DAO %zu rows/%zu chars, scan %zu/%zu, libmdb %zu rows\n",
                dao.rows, dao.units, scan.rows, scan.units, mdb.rows);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "catalogue_bench: %s\n", e.what());
        return 1;
    }
    auto add = [](const char* name, auto work) {
        benchmark::RegisterBenchmark(name,
                                     [work](benchmark::State& s) { runCatalogue(s, c, work); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    };
    add("DergiDao", [] { return bench::loadWithDao(c); });
    add("DergiScan", [] { return bench::loadWithScan(c); });
    add("PageBaseline", [] { return pageBaseline(c, pages); });
    add("Libmdb", [] { return loadWithLibmdb(c); });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
