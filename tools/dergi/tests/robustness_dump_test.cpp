// The whole reader against damaged files: real files cut at every page boundary, random
// bytes, seeded byte flips over the header, table-definition, usage-map and data pages,
// and hand-made damage. Each file is dumped as JSON and read through DAO row sets; every
// read ends in a jet::Error with a fitting code or in a result, and a dump that succeeds is
// well-formed JSON whose unreadable tables name a Corrupt error.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>

#include "dergi/dump.h"
#include "jet/dao.h"
#include "jet/database.h"
#include "jet/error.h"
#include "jet/tests/support/layout.h"
#include "testsupport/testsupport.h"
#include "text/utf.h"

namespace {

namespace fs = std::filesystem;
using jet::ErrorCode;
using Bytes = std::vector<unsigned char>;
using Codes = std::set<ErrorCode>;
constexpr std::size_t kPage = jet::format::kPageSize;

const Codes kCorrupt = {ErrorCode::Corrupt};
// Damage to page 0 may also turn a file into one of a kind the engine refuses.
const Codes kCorruptOrRefused = {ErrorCode::Corrupt, ErrorCode::Unsupported};

// Rows of each table whose fields are also read through a DAO row set.
constexpr std::size_t kDaoRowsRead = 40;

// What dumping one file gave.
struct Survey {
    std::optional<ErrorCode> error;  // the dump failed as a whole
    nlohmann::json dump;             // the dump, when it succeeded
};

// Dumps the file, then walks every table through a DAO row set, reading the fields of its
// first rows. Checks that
// every error is a jet::Error with a code in `allowed`, that scans end, and that a dump is
// well-formed JSON in which every unreadable local table names a Corrupt error.
Survey survey(const fs::path& path, const Codes& allowed, const std::string& label) {
    Survey s;
    auto check = [&](ErrorCode code, const std::string& what) {
        EXPECT_TRUE(allowed.count(code)) << label << ": " << what;
    };
    // The local tables the dump read, with their column names.
    std::vector<std::pair<std::u16string, std::vector<std::u16string>>> tables;
    std::size_t rowLimit = 0;
    try {
        jet::Database db(path, jet::Database::Access::ReadOnly);
        rowLimit = std::size_t(db.pageCount()) * jet::format::kMaxRowsPerPage;
        std::ostringstream out;
        dergi::writeJsonDump(out, db, path.filename().string(), u"");
        s.dump = nlohmann::json::parse(out.str(), nullptr, false);
        if (s.dump.is_discarded()) {
            ADD_FAILURE() << label << ": the dump is not well-formed JSON";
            return s;
        }
        for (const auto& t : s.dump["tables"]) {
            if (t.contains("error")) {
                std::string e = t["error"];
                bool linked = t["kind"] == "linked";
                EXPECT_EQ(e.rfind(linked ? "unsupported: " : "corrupt: ", 0), 0u)
                    << label << ": " << e;
            } else if (t["kind"] != "linked") {
                std::vector<std::u16string> columns;
                for (const auto& c : t["columns"])
                    columns.push_back(text::utf8ToUtf16(c["name"].get<std::string>()));
                tables.emplace_back(text::utf8ToUtf16(t["name"].get<std::string>()),
                                    std::move(columns));
                EXPECT_LE(t["rows"].size(), rowLimit) << label;
            }
        }
    } catch (const jet::Error& e) {
        check(e.code(), e.what());
        s.error = e.code();
        return s;
    } catch (const std::exception& e) {
        ADD_FAILURE() << label << ": an exception that is not a jet::Error: " << e.what();
        return s;
    }
    try {
        jet::dao::Database db(path);
        for (const auto& [name, columns] : tables) {
            try {
                auto rs = db.OpenRecordset(name);
                std::size_t n = 0;
                for (; !rs->EOF_(); rs->MoveNext()) {
                    if (++n > rowLimit) {
                        ADD_FAILURE() << label << ": a row set does not end";
                        break;
                    }
                    // The dump has decoded every value already; here the row set's own reads.
                    if (n <= kDaoRowsRead)
                        for (const auto& c : columns) rs->Fields(c).Value();
                }
            } catch (const jet::Error& e) {
                check(e.code(), e.what());
            }
        }
    } catch (const jet::Error& e) {
        check(e.code(), e.what());
    } catch (const std::exception& e) {
        ADD_FAILURE() << label << ": an exception that is not a jet::Error: " << e.what();
    }
    return s;
}

// ---- Where things are, read from the raw bytes -------------------------------------------

std::uint8_t pageType(const Bytes& b, std::size_t page) {
    return b[page * kPage];
}

// First pages of table definitions (continuation pages lack the table header).
std::vector<std::uint32_t> tdefPages(const Bytes& b) {
    std::vector<std::uint32_t> out;
    for (std::size_t p = 1; p < b.size() / kPage; ++p)
        if (pageType(b, p) == jet::format::kPageTableDef &&
            jet::readU32(&b[p * kPage + jet::format::kTdefMagicOffset]) ==
                jet::format::kMagicTableNumber)
            out.push_back(std::uint32_t(p));
    return out;
}

// Pages that hold usage maps: the pages named by the table definitions' map pointers, and
// the bitmap pages of reference maps.
std::vector<std::uint32_t> usageMapPages(const Bytes& b) {
    std::set<std::uint32_t> out;
    for (std::uint32_t t : tdefPages(b))
        for (std::size_t off :
             {jet::format::kTdefOwnedMapOffset, jet::format::kTdefFreeMapOffset}) {
            std::uint32_t page = jet::readU32(&b[t * kPage + off]) >> 8;
            if (page > 0 && page < b.size() / kPage) out.insert(page);
        }
    for (std::size_t p = 1; p < b.size() / kPage; ++p)
        if (pageType(b, p) == jet::format::kPageUsageMap) out.insert(std::uint32_t(p));
    return {out.begin(), out.end()};
}

// Data pages that hold rows of some table.
std::vector<std::uint32_t> tableDataPages(const Bytes& b, std::uint32_t owner = 0) {
    std::vector<std::uint32_t> tdefs = tdefPages(b);
    std::vector<std::uint32_t> out;
    for (std::size_t p = 1; p < b.size() / kPage; ++p) {
        if (pageType(b, p) != jet::format::kPageData) continue;
        std::uint32_t o = jet::readU32(&b[p * kPage + jet::format::kDataOwnerOffset]);
        if (owner ? o == owner : std::find(tdefs.begin(), tdefs.end(), o) != tdefs.end())
            out.push_back(std::uint32_t(p));
    }
    return out;
}

// Byte range of row `row` of data page `page`.
std::pair<std::size_t, std::size_t> rowRange(const Bytes& b, std::uint32_t page, std::uint8_t row) {
    const std::uint8_t* p = &b[page * kPage];
    std::size_t start =
        jet::readU16(p + jet::format::kDataRowTableOffset + 2 * row) & jet::format::kRowOffsetMask;
    std::size_t end = row == 0
                          ? kPage
                          : jet::readU16(p + jet::format::kDataRowTableOffset + 2 * (row - 1)) &
                                jet::format::kRowOffsetMask;
    return {page * kPage + start, page * kPage + end};
}

// A copy of a corpus file in a temporary folder that the tests change in place.
class Scratch {
  public:
    explicit Scratch(const std::string& name)
        : bytes_(testsupport::readFile(testsupport::corpusFile(name))), path_(dir_ / name) {
        testsupport::writeFile(path_, bytes_);
    }
    const Bytes& original() const { return bytes_; }
    const fs::path& path() const { return path_; }
    void write(const Bytes& b) { testsupport::writeFile(path_, b); }

  private:
    testsupport::TempDir dir_;
    Bytes bytes_;
    fs::path path_;
};

const char* const kFiles[] = {"jackcess-testV2000.mdb", "northwind-Northwind.mdb",
                              "linq2db-TestData.mdb"};

// ---- Truncation ----------------------------------------------------------------------------

// Every page boundary of a file, split over shards that run side by side.
constexpr int kTruncationShards = 8;
class Truncation : public ::testing::TestWithParam<std::tuple<const char*, int>> {};

TEST_P(Truncation, EveryCutAtAPageBoundaryAndSomeWithinPagesIsReadOrCorrupt) {
    REQUIRE_CORPUS();
    const auto [name, shard] = GetParam();
    Scratch file(name);
    const std::size_t pages = file.original().size() / kPage;
    std::vector<std::size_t> cuts;
    for (std::size_t p = std::size_t(shard); p < pages; p += kTruncationShards)
        cuts.push_back(p * kPage);
    if (shard == 0)
        for (std::size_t p : {std::size_t(1), std::size_t(3), pages / 2})
            for (std::size_t within : {std::size_t(1), kPage / 2, kPage - 1})
                cuts.push_back(p * kPage + within);
    // From the longest cut down, so that each is one truncation of the same file.
    std::sort(cuts.rbegin(), cuts.rend());
    std::size_t readable = 0;
    for (std::size_t cut : cuts) {
        fs::resize_file(file.path(), cut);
        Survey s =
            survey(file.path(), kCorrupt, std::string(name) + " cut at " + std::to_string(cut));
        if (cut == 0) {
            EXPECT_EQ(s.error, ErrorCode::Corrupt);
        }
        if (!s.error) ++readable;
    }
    // Cuts past the catalog keep the file open; the damage stays with the tables it hits.
    if (cuts.size() > 4) {
        EXPECT_GT(readable, 0u);
    }
}

// "northwindNorthwind" for "northwind-Northwind.mdb".
std::string testName(const char* file) {
    std::string n = file;
    n = n.substr(0, n.find('.'));
    n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
    return n;
}

INSTANTIATE_TEST_SUITE_P(Corpus, Truncation,
                         ::testing::Combine(::testing::ValuesIn(kFiles),
                                            ::testing::Range(0, kTruncationShards)),
                         [](const auto& info) {
                             return testName(std::get<0>(info.param)) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

// ---- Random bytes ---------------------------------------------------------------------------

TEST(RandomBytes, WithAndWithoutAPlausibleHeaderAreRefused) {
    REQUIRE_CORPUS();
    const Bytes realHeader = [] {
        Bytes b = testsupport::readFile(testsupport::corpusFile("jackcess-adox_jet4.mdb"));
        b.resize(kPage);
        return b;
    }();
    testsupport::TempDir dir;
    const fs::path path = dir / "random.mdb";
    std::mt19937 rng(20240611);
    struct Kind {
        const char* label;
        const Codes* allowed;
        std::function<void(Bytes&)> shape;
    } kinds[] = {
        {"random bytes", &kCorrupt, [](Bytes&) {}},
        {"random bytes behind a Jet 4 signature", &kCorruptOrRefused,
         [](Bytes& b) {
             std::memcpy(b.data(), "\x00\x01\x00\x00Standard Jet DB\x00\x01\x00\x00\x00", 24);
         }},
        {"random pages after a real page 0", &kCorrupt,
         [&](Bytes& b) { std::copy(realHeader.begin(), realHeader.end(), b.begin()); }},
        {"random pages of valid types after a real page 0", &kCorrupt,
         [&](Bytes& b) {
             std::copy(realHeader.begin(), realHeader.end(), b.begin());
             for (std::size_t p = 1; p < b.size() / kPage; ++p) {
                 static const std::uint8_t types[] = {1, 1, 1, 2, 5};
                 b[p * kPage] = types[rng() % 5];
                 b[p * kPage + 1] = 1;
                 if (b[p * kPage] == 1)
                     b[p * kPage + jet::format::kDataRowCountOffset + 1] = 0;  // <= 255 slots
             }
             b[2 * kPage] = jet::format::kPageTableDef;
             jet::writeU32(&b[2 * kPage + jet::format::kTdefLengthOffset], 200 + rng() % 3000);
         }},
    };
    for (const auto& k : kinds) {
        for (int i = 0; i < 40; ++i) {
            Bytes b((4 + rng() % 28) * kPage + (i % 5 == 0 ? rng() % kPage : 0));
            for (auto& x : b) x = std::uint8_t(rng());
            k.shape(b);
            testsupport::writeFile(path, b);
            Survey s = survey(path, *k.allowed, std::string(k.label) + " #" + std::to_string(i));
            if (&k == &kinds[0]) {
                EXPECT_TRUE(s.error);  // no Jet signature
            }
        }
    }
}

// ---- Byte flips ----------------------------------------------------------------------------

enum class Region { Header, TableDefs, UsageMaps, DataPages };
const char* regionName(Region r) {
    switch (r) {
        case Region::Header:
            return "Header";
        case Region::TableDefs:
            return "TableDefs";
        case Region::UsageMaps:
            return "UsageMaps";
        case Region::DataPages:
            return "DataPages";
    }
    return "?";
}

class ByteFlips : public ::testing::TestWithParam<std::tuple<const char*, Region>> {};

TEST_P(ByteFlips, SeededFlipsAreReadOrCorrupt) {
    REQUIRE_CORPUS();
    const auto [name, region] = GetParam();
    Scratch file(name);
    const Bytes& orig = file.original();
    std::vector<std::uint32_t> pages;
    switch (region) {
        case Region::Header:
            pages = {0};
            break;
        case Region::TableDefs:
            pages = tdefPages(orig);
            break;
        case Region::UsageMaps:
            pages = usageMapPages(orig);
            break;
        case Region::DataPages:
            pages = tableDataPages(orig);
            break;
    }
    ASSERT_FALSE(pages.empty());
    const Codes& allowed = region == Region::Header ? kCorruptOrRefused : kCorrupt;
    std::mt19937 rng(std::uint32_t(std::hash<std::string>{}(name) ^ unsigned(region)));
    Bytes b = orig;
    int failed = 0;
    const int iterations = 150;
    for (int i = 0; i < iterations; ++i) {
        const std::uint32_t page = pages[rng() % pages.size()];
        // Mostly the structure at the start of a page; sometimes anywhere in it.
        const std::size_t span = (i % 3 == 0) ? kPage : 256;
        const int flips = 1 + int(rng() % 8);
        std::vector<std::size_t> at;
        for (int f = 0; f < flips; ++f) {
            std::size_t off = page * kPage + rng() % span;
            at.push_back(off);
            b[off] ^= std::uint8_t(1u << (rng() % 8));
            if (rng() % 4 == 0) b[off] = std::uint8_t(rng());
        }
        file.write(b);
        Survey s = survey(file.path(), allowed,
                          std::string(name) + " " + regionName(region) + " flip #" +
                              std::to_string(i) + " on page " + std::to_string(page));
        if (s.error) ++failed;
        for (std::size_t off : at) b[off] = orig[off];
    }
    // Flips away from page 0 leave the catalog's definition on page 2 alone most of the time.
    if (region != Region::Header && region != Region::TableDefs) {
        EXPECT_LT(failed, iterations);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, ByteFlips,
    ::testing::Combine(::testing::Values("jackcess-testV2000.mdb", "linq2db-TestData.mdb"),
                       ::testing::Values(Region::Header, Region::TableDefs, Region::UsageMaps,
                                         Region::DataPages)),
    [](const auto& info) {
        return testName(std::get<0>(info.param)) + "_" + regionName(std::get<1>(info.param));
    });

// ---- Hand-made damage, through the dump ------------------------------------------------------

// A user table of a small file: its definition page, its owned-pages map row and a data
// page, read from the raw bytes; each case damages one of them.
struct Target {
    std::uint32_t tdef = 0;
    std::pair<std::size_t, std::size_t> mapRow;
    std::uint32_t dataPage = 0;
};

Target findTarget(const Bytes& b) {
    for (std::uint32_t t : tdefPages(b)) {
        if (t == jet::format::kCatalogTdefPage ||
            b[t * kPage + jet::format::kTdefTableTypeOffset] != 'N')
            continue;
        std::vector<std::uint32_t> data = tableDataPages(b, t);
        if (data.empty()) continue;
        std::uint32_t map = jet::readU32(&b[t * kPage + jet::format::kTdefOwnedMapOffset]);
        return {t, rowRange(b, map >> 8, std::uint8_t(map)), data.front()};
    }
    return {};
}

struct Crafted {
    const char* label;
    std::function<void(Bytes&, const Target&)> damage;
    const char* detail;  // in the damaged table's "error"; nullptr: it reads, maybe with fewer rows
};

TEST(CraftedDamage, TheDumpNamesTheDamageAndGoesOn) {
    REQUIRE_CORPUS();
    const char* name = "autocomplete-veritabani.mdb";
    Scratch file(name);
    const Target t = findTarget(file.original());
    ASSERT_NE(t.tdef, 0u);
    auto tdef = [](Bytes& b, const Target& t) { return &b[t.tdef * kPage]; };
    auto referenceMap = [](Bytes& b, const Target& t, std::uint32_t bitmapPage) {
        std::fill(b.begin() + std::ptrdiff_t(t.mapRow.first),
                  b.begin() + std::ptrdiff_t(t.mapRow.second), 0);
        b[t.mapRow.first] = jet::format::kMapReference;
        jet::writeU32(&b[t.mapRow.first + 1], bitmapPage);
    };
    const Crafted cases[] = {
        {"inline map starting at a huge page",
         [](Bytes& b, const Target& t) { jet::writeU32(&b[t.mapRow.first + 1], 0xFFFFFF00u); },
         "past the end of the file"},
        {"reference map naming its own page",
         [&](Bytes& b, const Target& t) {
             referenceMap(b, t, std::uint32_t(t.mapRow.first / kPage));
         },
         "not a usage-map page"},
        {"reference map naming page 0", [&](Bytes& b, const Target& t) { referenceMap(b, t, 0); },
         nullptr},
        {"reference map naming a page past the end",
         [&](Bytes& b, const Target& t) { referenceMap(b, t, 0x00FFFFFF); }, "outside the file"},
        {"definition continuing into itself",
         [&](Bytes& b, const Target& t) {
             jet::writeU32(tdef(b, t) + jet::format::kTdefLengthOffset, 3 * kPage);
             jet::writeU32(tdef(b, t) + jet::format::kTdefNextPageOffset, t.tdef);
         },
         "continues into itself"},
        {"definition chain looping over two pages",
         [&](Bytes& b, const Target& t) {
             jet::writeU32(tdef(b, t) + jet::format::kTdefLengthOffset, 3 * kPage);
             jet::writeU32(tdef(b, t) + jet::format::kTdefNextPageOffset, 3);
             jet::writeU32(&b[3 * kPage + jet::format::kTdefNextPageOffset], t.tdef);
         },
         "continues into itself"},
        {"definition of 2 GB",
         [&](Bytes& b, const Target& t) {
             jet::writeU32(tdef(b, t) + jet::format::kTdefLengthOffset, 0x80000000u);
         },
         "claims more bytes"},
        {"definition of 65535 columns",
         [&](Bytes& b, const Target& t) {
             jet::writeU16(tdef(b, t) + jet::format::kTdefNumColsOffset, 0xFFFF);
         },
         "run past the definition's end"},
        {"255 row slots with garbage offsets",
         [](Bytes& b, const Target& t) {
             std::uint8_t* p = &b[t.dataPage * kPage];
             jet::writeU16(p + jet::format::kDataRowCountOffset, 255);
             for (int i = 0; i < 255; ++i)
                 jet::writeU16(p + jet::format::kDataRowTableOffset + 2 * i,
                               std::uint16_t(0x9E37 * (i + 1)));
         },
         "impossible bounds"},
        {"overflow pointer naming its own slot",
         [](Bytes& b, const Target& t) {
             std::uint8_t* p = &b[t.dataPage * kPage];
             std::uint16_t raw = jet::readU16(p + jet::format::kDataRowTableOffset);
             jet::writeU16(p + jet::format::kDataRowTableOffset,
                           std::uint16_t(raw | jet::format::kRowOverflowFlag));
             jet::writeU32(p + (raw & jet::format::kRowOffsetMask), t.dataPage << 8);
         },
         nullptr},
    };
    const std::string tdefName = [&] {
        // The damaged table's name, from the intact dump: the user table whose rows are there.
        Survey s = survey(file.path(), kCorrupt, "intact");
        for (const auto& tb : s.dump["tables"])
            if (tb["kind"] == "user" && !tb["rows"].empty()) return tb["name"].get<std::string>();
        return std::string();
    }();
    ASSERT_FALSE(tdefName.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Bytes b = file.original();
        c.damage(b, t);
        file.write(b);
        Survey s = survey(file.path(), kCorrupt, c.label);
        ASSERT_FALSE(s.error);
        bool seen = false;
        for (const auto& tb : s.dump["tables"]) {
            if (tb["name"] != tdefName) {
                EXPECT_FALSE(tb.contains("error")) << tb["name"];
                continue;
            }
            seen = true;
            if (c.detail) {
                ASSERT_TRUE(tb.contains("error"));
                EXPECT_NE(tb["error"].get<std::string>().find(c.detail), std::string::npos)
                    << tb["error"];
            } else {
                EXPECT_FALSE(tb.contains("error")) << tb["error"];
            }
        }
        EXPECT_TRUE(seen);
    }
}

}  // namespace
