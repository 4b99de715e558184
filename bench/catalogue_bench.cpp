// Loading one column of one table from every issue database of a catalogue, four ways:
//   DergiDao      the engine's DAO API (what the catalogue programs use)
//   DergiScan     the engine's table scan and text decoder
//   PageBaseline  only opening each file and reading the pages the table needs, undecoded:
//                 page 0, the catalog's TDEF chain, usage map and data pages, then the
//                 table's TDEF chain, usage map and data pages
//   Libmdb        mdbtools' library: catalog, table, columns, bound column, fetch per row
// One iteration is the whole catalogue. Counters: files, rows, and units (characters for
// the engine, UTF-8 bytes for libmdb, pages for the baseline).
//
// Usage: catalogue_bench --catalogue=DIR [--table=tbldata] [--column=progad] [benchmark flags]
#include <benchmark/benchmark.h>
#include <mdbtools.h>
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "catalogue_work.h"
#include "jet/bytes.h"
#include "jet/usagemap.h"

namespace {

using bench::Catalogue;
using bench::Loaded;

// Reads a TDEF page and its continuation pages; returns the first.
jet::PageRef readTdefChain(jet::PageFile& file, std::uint32_t first, std::size_t& pages) {
    jet::PageRef head = file.page(first);
    ++pages;
    std::uint32_t next = jet::readU32(head.get() + jet::format::kTdefNextPageOffset);
    for (std::size_t guard = 0; next != 0 && guard < file.pageCount(); ++guard) {
        jet::PageRef p = file.page(next);
        ++pages;
        next = jet::readU32(p.get() + jet::format::kTdefNextPageOffset);
    }
    return head;
}

// Reads the TDEF chain at `tdef`, its owned-pages usage map and every page the map lists.
void readTablePages(jet::PageFile& file, std::uint32_t tdef, std::size_t& pages) {
    jet::PageRef head = readTdefChain(file, tdef, pages);
    auto owned = jet::RowPointer::decode(jet::readU32(head.get() + jet::format::kTdefOwnedMapOffset));
    for (std::uint32_t p : jet::readUsageMap(file, owned, "owned-pages map")) {
        jet::PageRef data = file.page(p);
        benchmark::DoNotOptimize(data[0]);
        ++pages;
    }
}

Loaded pageBaseline(const Catalogue& c, const std::vector<std::uint32_t>& tdefPages) {
    Loaded out;
    for (std::size_t i = 0; i < c.files.size(); ++i) {
        jet::PageFile file(c.files[i], jet::PageFile::Mode::ReadOnly);
        std::uint8_t header[jet::format::kPageSize];
        if (file.readRaw(0, header, sizeof header) != sizeof header)
            jet::fail(jet::ErrorCode::Corrupt, c.files[i].string() + ": no header page");
        benchmark::DoNotOptimize(header[0]);
        ++out.units;
        readTablePages(file, jet::format::kCatalogTdefPage, out.units);
        readTablePages(file, tdefPages[i], out.units);
        ++out.rows;  // one per file: the loop decodes no rows
    }
    return out;
}

Loaded loadWithLibmdb(const Catalogue& c) {
    Loaded out;
    std::string table = jet::narrow(c.table);
    std::string column = jet::narrow(c.column);
    std::vector<char> bound(MDB_BIND_SIZE);
    for (const auto& file : c.files) {
        MdbHandle* mdb = mdb_open(file.c_str(), MDB_NOFLAGS);
        if (!mdb) jet::fail(jet::ErrorCode::IOError, "libmdb cannot open " + file.string());
        if (!mdb_read_catalog(mdb, MDB_TABLE)) {
            mdb_close(mdb);
            jet::fail(jet::ErrorCode::Corrupt, "libmdb cannot read the catalog of " + file.string());
        }
        MdbTableDef* t = mdb_read_table_by_name(mdb, table.data(), MDB_TABLE);
        if (!t) {
            mdb_close(mdb);
            jet::fail(jet::ErrorCode::NotFound, "libmdb finds no table " + table + " in " + file.string());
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
            jet::fail(jet::ErrorCode::NotFound, "libmdb cannot bind column " + column + " in " + file.string());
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
        std::fprintf(stderr, "usage: %s --catalogue=DIR [--table=NAME] [--column=NAME] [benchmark flags]\n", argv[0]);
        return 2;
    }
    static Catalogue c;
    static std::vector<std::uint32_t> tdefPages;
    try {
        c.files = bench::catalogueFiles(folder);
        c.table = bench::widen(table);
        c.column = bench::widen(column);
        // The baseline is told where each table's definition is; finding it is catalog work.
        for (const auto& f : c.files) {
            jet::Database db(f, jet::Database::Access::ReadOnly);
            tdefPages.push_back(db.tableDef(c.table).page);
        }
        // Every path must see the same rows, or the comparison means nothing.
        Loaded dao = bench::loadWithDao(c);
        Loaded scan = bench::loadWithScan(c);
        Loaded mdb = loadWithLibmdb(c);
        if (dao.rows != scan.rows || dao.units != scan.units || dao.rows != mdb.rows) {
            std::fprintf(stderr, "row counts differ: DAO %zu rows/%zu chars, scan %zu/%zu, libmdb %zu rows\n", dao.rows,
                         dao.units, scan.rows, scan.units, mdb.rows);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "catalogue_bench: %s\n", e.what());
        return 1;
    }
    auto add = [](const char* name, auto work) {
        benchmark::RegisterBenchmark(name, [work](benchmark::State& s) { runCatalogue(s, c, work); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    };
    add("DergiDao", [] { return bench::loadWithDao(c); });
    add("DergiScan", [] { return bench::loadWithScan(c); });
    add("PageBaseline", [] { return pageBaseline(c, tdefPages); });
    add("Libmdb", [] { return loadWithLibmdb(c); });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
