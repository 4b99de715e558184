// The checker's index and long-value verification: clean on every index that Jet, Access
// and an independent library wrote, and a problem for each kind of damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "jet/bytes.h"
#include "jet/check.h"
#include "jet/database.h"
#include "jet/format.h"
#include "testsupport/testsupport.h"

namespace {

using testsupport::corpusFile;

// The database object lives only for this call, so the file is closed again before the caller
// looks at the report or overwrites the file.
jet::CheckReport check(const std::filesystem::path& file) {
    jet::Database db(file, jet::Database::Access::ReadOnly);
    return jet::checkDatabase(db);
}

// Matches a case-sensitive substring and keeps the order of the lines. The spaces in " index "
// restrict a search to the separate word, while "index" also matches inside longer words.
std::vector<std::string> linesWith(const std::vector<std::string>& lines, const std::string& word) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.find(word) != std::string::npos) out.push_back(l);
    return out;
}

TEST(IndexCheck, EveryIndexOfTheCorpusIsSound) {
    REQUIRE_CORPUS();
    const char* files[] = {
        "issue-shapes/issue-autonumber-pk.mdb",
        "issue-shapes/issue-unique-progad.mdb",
        "issue-shapes/issue-index-progad.mdb",
        "issue-shapes/issue-memo.mdb",
        "issue-shapes/issue-two-indexes.mdb",
        "issue-shapes/issue-index-many.mdb",
        "northwind-Northwind.mdb",
        "jackcess-compIndexTestV2000.mdb",
        "jackcess-indexTestV2000.mdb",
        "jackcess-testUnicodeCompV2003.mdb",
        "jackcess-test2V2000.mdb",
        "autocomplete-veritabani.mdb",
        "hospitalreg-vt.mdb",
        "linq2db-TestData.mdb",
    };
    for (const char* name : files) {
        SCOPED_TRACE(name);
        jet::CheckReport r = check(corpusFile(name));
        // Comparing with an empty vector, rather than testing empty(), makes a failure print the
        // offending lines.
        EXPECT_EQ(linesWith(r.problems, " index "), std::vector<std::string>{});
        EXPECT_EQ(linesWith(r.problems, "long-value"), std::vector<std::string>{});
        EXPECT_EQ(linesWith(r.problems, "column"), std::vector<std::string>{});
        // The issue databases' own indexes are compared entry by entry, node pages included.
        if (std::string(name).rfind("issue-shapes/", 0) == 0) {
            // Notes are not problems, so they are examined only for these files, where one naming
            // tbldata fails the test.
            EXPECT_EQ(linesWith(r.notes, "tbldata"), std::vector<std::string>{});
        }
    }
}

// Each apply is a lambda without captures, which is what lets it convert to a plain function
// pointer.
struct Damage {
    const char* what;
    const char* file;
    // Changes the file's bytes; returns false when the fixture lacks what it damages.
    bool (*apply)(std::vector<unsigned char>& bytes);
    const char* expected;  // a word of the problem it must cause
};

constexpr std::size_t kPage = jet::format::kPageSize;

// The first index leaf of the table whose definition is at page 24 (tbldata in the
// issue-shaped files) that has a left neighbour.
std::size_t tbldataLeaf(const std::vector<unsigned char>& b) {
    // The search starts at page 1, which leaves 0 free to mean that no such leaf was found.
    for (std::size_t p = 1; p < b.size() / kPage; ++p) {
        const unsigned char* page = b.data() + p * kPage;
        // Byte 0 is the page type, offset 4 the page of the owning table's definition, and offset
        // 0x0C the left neighbour, 0 when there is none.
        if (page[0] == 0x04 && jet::readU32(page + 4) == 24 && jet::readU32(page + 0x0C) != 0)
            return p;
    }
    return 0;
}

// Gives the offset, within the entry area at 0x1E0, where the first entry ends. The bitmap at 0x1B
// has one bit per byte of that area, lowest bit first: an end at 12 is bit 4 of byte 0x1C. A
// result of 0 means no bit is set.
std::size_t firstEntryEnd(const unsigned char* page) {
    for (std::size_t pos = 1; pos < 3616; ++pos)
        if (page[0x1B + pos / 8] & (1u << (pos % 8))) return pos;
    return 0;
}

const Damage damages[] = {
    {"an entry names another row", "issue-shapes/issue-index-many.mdb",
     [](std::vector<unsigned char>& b) {
         std::size_t p = tbldataLeaf(b);
         if (!p) return false;
         unsigned char* page = b.data() + p * kPage;
         // Flipping a bit always changes the byte, so the entry is certain to name a different
         // page: 0x19 would become 0x59.
         page[0x1E0 + firstEntryEnd(page) - 2] ^= 0x40;  // low byte of the data page
         return true;
     },
     "index"},
    {"a broken link between leaves", "issue-shapes/issue-index-many.mdb",
     [](std::vector<unsigned char>& b) {
         std::size_t p = tbldataLeaf(b);
         if (!p) return false;
         // A link left 0 is Jackcess's habit, a note; one naming a wrong page is damage.
         jet::writeU32(b.data() + p * kPage + 0x0C, std::uint32_t(p));
         return true;
     },
     "links"},
    {"a wrong shared prefix", "issue-shapes/issue-index-many.mdb",
     [](std::vector<unsigned char>& b) {
         std::size_t p = tbldataLeaf(b);
         if (!p) return false;
         unsigned char* page = b.data() + p * kPage;
         // Entries after the first leave out the leading bytes they share with it, and this field
         // holds how many. Adding 3 makes them be rebuilt with three bytes too many.
         jet::writeU16(page + 0x18, std::uint16_t(jet::readU16(page + 0x18) + 3));
         return true;
     },
     "index"},
    // Header damage that Jackcess's reader refuses: a leaf naming a tail page (read as a
    // child), the bitmap's first bit (an entry of no bytes), a bit past the stored bytes.
    {"a leaf naming a tail page", "issue-shapes/issue-index-many.mdb",
     [](std::vector<unsigned char>& b) {
         std::size_t p = tbldataLeaf(b);
         if (!p) return false;
         jet::writeU32(b.data() + p * kPage + 0x14, 1);
         return true;
     },
     "tail page"},
    {"an entry of no bytes", "issue-shapes/issue-index-many.mdb",
     [](std::vector<unsigned char>& b) {
         std::size_t p = tbldataLeaf(b);
         if (!p) return false;
         b[p * kPage + 0x1B] |= 1;
         return true;
     },
     "no bytes"},
    {"an entry end past the stored bytes", "issue-shapes/issue-index-many.mdb",
     [](std::vector<unsigned char>& b) {
         std::size_t p = tbldataLeaf(b);
         if (!p) return false;
         unsigned char* page = b.data() + p * kPage;
         const std::size_t past = 3616 - jet::readU16(page + 0x02) + 5;
         page[0x1B + past / 8] |= std::uint8_t(1u << (past % 8));
         return true;
     },
     "past the"},
    {"a long value's chain cut short", "issue-shapes/issue-memo.mdb",
     [](std::vector<unsigned char>& b) {
         // The first chained LVAL row: its next pointer is cleared.
         for (std::size_t p = 1; p < b.size() / kPage; ++p) {
             unsigned char* page = b.data() + p * kPage;
             if (page[0] != 0x01 || jet::readU32(page + 4) != jet::format::kLvalOwner) continue;
             std::uint16_t rows = jet::readU16(page + 0x0C);
             for (std::uint16_t r = 0; r < rows; ++r) {
                 // The low 13 bits of a row's slot are its offset in the page; the upper three are
                 // flags and must be masked off.
                 std::uint16_t start = jet::readU16(page + 0x0E + 2 * r) & 0x1FFF;
                 // The pointer holds the row number in its low byte and the page above it, so
                 // 0x00002A03 is row 3 of page 42.
                 std::uint32_t next = jet::readU32(page + start) >> 8;
                 // An unchained row has plain data in these four bytes, which could look like a
                 // pointer. The row is taken as chained only if the target lies within the file
                 // and is itself a long-value page.
                 if (next > 0 && next < b.size() / kPage && b[next * kPage] == 0x01 &&
                     jet::readU32(b.data() + next * kPage + 4) == jet::format::kLvalOwner) {
                     // A zero pointer ends the chain, so fewer bytes are found than the value's
                     // recorded length.
                     jet::writeU32(page + start, 0);
                     return true;
                 }
             }
         }
         return false;
     },
     "bytes"},
};

TEST(IndexCheck, DamageIsReported) {
    REQUIRE_CORPUS();
    testsupport::TempDir dir;
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::filesystem::path copy = dir / "damaged.mdb";
        std::vector<unsigned char> bytes = testsupport::readFile(corpusFile(d.file));
        // Without this stop, a fixture lacking the structure would be checked undamaged. Each case
        // reads the original again, so damage never accumulates.
        ASSERT_TRUE(d.apply(bytes));
        testsupport::writeFile(copy, bytes);
        jet::CheckReport r = check(copy);
        // One matching line is enough, since a single damaged byte may cause other problems too.
        EXPECT_FALSE(linesWith(r.problems, d.expected).empty())
            << testing::PrintToString(r.problems);
    }
}

}  // namespace
