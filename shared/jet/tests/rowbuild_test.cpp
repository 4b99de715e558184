// Row encoding: real catalog rows of the ADOX sample rebuilt byte for byte, and the
// encoding rules on small tables.
#include "jet/rowbuild.h"

#include <gtest/gtest.h>

#include "jet/bytes.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/pagebuild.h"
#include "jet/rowdecode.h"
#include "jet/systemtables.h"
#include "jet/tests/adoxsample.h"

namespace jet {
namespace {

using namespace format;
using Bytes = std::vector<std::uint8_t>;

// The initialiser fills Value by position: type, null flag, integer, real, text, bytes. The
// parameter is wider than the column, so a test can also hand over a number that is out of range.
Value longV(std::int64_t v) {
    return {kTypeLong, false, v, 0, {}, {}};
}
Value intV(std::int64_t v) {
    return {kTypeInteger, false, v, 0, {}, {}};
}
// A boolean travels in the integer field as 1 or 0.
Value boolV(bool v) {
    return {kTypeBoolean, false, v ? 1 : 0, 0, {}, {}};
}
Value dateV(double d) {
    return {kTypeDateTime, false, 0, d, {}, {}};
}
Value textV(std::u16string s, ColumnType t = kTypeText) {
    return {t, false, 0, 0, std::move(s), {}};
}
Value bytesV(Bytes b, ColumnType t = kTypeBinary) {
    return {t, false, 0, 0, {}, std::move(b)};
}
// A default Value is null and carries no particular column's type, so buildRow has to accept it in
// columns of differing types.
Value nullV() {
    return {};
}

TEST(RowBuild, RebuildsTheCatalogRowsOfTheAdoxSample) {
    auto page = samplePage(sysdb::kObjectsData);
    if (!page) GTEST_SKIP() << "ADOX sample not found in " << DERGI_SHARED_DIR << "/corpus";
    // The creation date can't be written down as a constant, so it is read from slot 0: 2 bytes of
    // column count, then 10 bytes of fixed data (id 4, parent id 4, type 2) come before it. The
    // same value is then expected in both date columns of each row.
    const double date = readF64(rowBytes(*page, 0).data() + 2 + 10);
    struct Row {
        std::int32_t id, parentId;
        std::u16string name;
        std::int16_t type;
        Bytes owner;
    } rows[] = {
        // slot order, as Jet wrote them
        {0x0F000001, 0x0F000000, u"Tables", 3, {0x06, 0xEA}},
        {0x0F000002, 0x0F000000, u"Databases", 3, {0x06, 0xEA}},
        {0x0F000003, 0x0F000000, u"Relationships", 3, {0x06, 0xEA}},
        {0x10000000, 0x0F000002, u"MSysDb", 2, {0x07, 0xE8}},
        {2, 0x0F000001, u"MSysObjects", 1, {0x06, 0xEA}},
        {3, 0x0F000001, u"MSysACEs", 1, {0x06, 0xEA}},
        {4, 0x0F000001, u"MSysQueries", 1, {0x06, 0xEA}},
        {5, 0x0F000001, u"MSysRelationships", 1, {0x06, 0xEA}},
    };
    const TableDef objects = sysdb::objectsTable();
    // This has to stop the test on a mismatch, because the loop below asks the page for one slot
    // per expected row.
    ASSERT_EQ(dataPageRowCount(*page), std::size(rows));
    for (std::uint8_t slot = 0; slot < std::size(rows); ++slot) {
        const Row& r = rows[slot];
        // One value per column, matched by position. The entries not assigned below stay null and
        // must still be encoded as such.
        std::vector<Value> values(17);
        values[0] = longV(r.id);
        values[1] = longV(r.parentId);
        values[2] = textV(r.name);
        values[3] = intV(r.type);
        values[4] = values[5] = dateV(date);
        values[6] = bytesV(r.owner);
        // The cast turns 0x80000000 into -2147483648. Passed on unsigned it would widen to
        // +2147483648, which a Long can't hold.
        values[7] = longV(std::int32_t(0x80000000u));
        auto expected = rowBytes(*page, slot);
        EXPECT_TRUE(std::ranges::equal(buildRow(objects, values), expected))
            << "slot " << int(slot);
        // rowSize has to agree with the length of the row buildRow makes from the same values.
        EXPECT_EQ(rowSize(objects, values), expected.size());
    }
}

TEST(RowBuild, RebuildsTheAccessControlRowsOfTheAdoxSample) {
    auto page = samplePage(sysdb::kAcesData);
    if (!page) GTEST_SKIP() << "ADOX sample not found in " << DERGI_SHARED_DIR << "/corpus";
    struct Row {
        std::int32_t objectId;
        std::uint8_t sid0, sid1;
        std::int32_t acm;
        bool inheritable;
    } rows[] = {
        {2, 0x07, 0xE8, 0x00060000, false},          {3, 0x07, 0xE8, 0x00060000, false},
        {4, 0x07, 0xE8, 0x00060000, false},          {5, 0x07, 0xE8, 0x000E0000, false},
        {0x0F000001, 0x06, 0xED, 0x000F00FE, true},  {0x0F000001, 0x07, 0xE8, 0x00060001, false},
        {0x0F000003, 0x06, 0xED, 0x000F00FE, true},  {0x0F000003, 0x07, 0xE8, 0x00060001, false},
        {0x0F000002, 0x07, 0xE8, 0x00060000, false}, {0x10000000, 0x07, 0xE8, 0x0006000E, false},
        {0x10000000, 0x06, 0xE8, 0x0000000E, false}, {4, 0x06, 0xE8, 0x00000014, false},
        {5, 0x06, 0xE8, 0x00000014, false},          {2, 0x06, 0xE8, 0x00000014, false},
        {0x0F000001, 0x06, 0xE8, 0x000FFEFF, true},  {0x0F000003, 0x06, 0xE8, 0x000FFFFF, true},
    };
    const TableDef aces = sysdb::acesTable();
    ASSERT_EQ(dataPageRowCount(*page), std::size(rows));
    for (std::uint8_t slot = 0; slot < std::size(rows); ++slot) {
        const Row& r = rows[slot];
        // The boolean adds no bytes to the fixed data; its value shows only as this column's bit
        // in the null mask at the end of the row.
        std::vector<Value> values = {longV(r.objectId), bytesV({r.sid0, r.sid1}), longV(r.acm),
                                     boolV(r.inheritable)};
        EXPECT_TRUE(std::ranges::equal(buildRow(aces, values), rowBytes(*page, slot)))
            << "slot " << int(slot);
    }
}

// Builds a nullable column. `place` is a byte offset into the fixed data when `fixed` is set,
// otherwise the index of a variable slot. `length` counts bytes, so a text column of 20 holds ten
// plain UTF-16 characters.
ColumnDef column(const char16_t* name, ColumnType type, std::uint16_t number, std::uint16_t place,
                 std::uint16_t length, bool fixed, std::uint8_t extraFlags = 0) {
    ColumnDef c;
    c.name = name;
    c.type = type;
    c.number = number;
    c.length = length;
    c.flags = kColFlagNullable | (fixed ? kColFlagFixed : 0);
    c.extraFlags = extraFlags;
    (fixed ? c.fixedOffset : c.varIndex) = place;
    return c;
}

// A table as it is after deleting a column: max_cols 5 and 3 var slots, but column 3 and
// var slot 1 are gone. Compressed Text, Memo and Boolean columns besides.
TableDef mixedTable() {
    TableDef t;
    t.name = u"mixed";
    // The null mask is sized and indexed by column number, not by the four columns left: "note" is
    // number 4 and owns bit 4, while bit 3 stays clear.
    t.maxCols = 5;
    t.numVarCols = 3;
    // Values are given in the order of this list, so the fourth value belongs to column number 4.
    // "flag" can share offset 0 with "id" because a boolean has no bytes in the fixed data.
    t.columns = {
        column(u"id", kTypeLong, 0, 0, 4, true),
        column(u"name", kTypeText, 1, 0, 20, false, kColExtraCompressed),
        column(u"flag", kTypeBoolean, 2, 0, 1, true),
        column(u"note", kTypeMemo, 4, 2, 0, false, kColExtraCompressed),
    };
    return t;
}

// A row is the column count, fixed data, variable data, the end offset, the slot offsets from last
// to first, the slot count and the null mask. In the first case "abc" starts at 6 and the memo at
// 11, and the data ends at 27 (0x1B). Deleted slot 1 repeats offset 11, which makes it empty. Mask
// 0x17 sets bits 0, 1, 2 and 4.
TEST(RowBuild, EncodesEachKindOfColumn) {
    const TableDef t = mixedTable();
    struct Case {
        const char* what;
        std::vector<Value> values;
        // An inline memo has a 12-byte header before its text: the length, 4 for "hi", with 0x80
        // in the fourth byte, then zeros. A null fixed column keeps its zeroed bytes, so variable
        // data starts at 6 in all three cases. A false boolean and a null one both leave the bit
        // clear.
        Bytes row;
    } cases[] = {
        {"compressed text, true boolean, inline memo",
         {longV(-2), textV(u"abc"), boolV(true), textV(u"hi", kTypeMemo)},
         {0x05, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x61, 0x62, 0x63, 0x04, 0x00,
          0x00, 0x80, 0,    0,    0,    0,    0,    0,    0,    0,    0x68, 0x00, 0x69,
          0x00, 0x1B, 0x00, 0x0B, 0x00, 0x0B, 0x00, 0x06, 0x00, 0x03, 0x00, 0x17}},
        {"all null: fixed bytes kept, no var data",
         {nullV(), nullV(), nullV(), nullV()},
         {0x05, 0x00, 0, 0, 0, 0, 0x06, 0x00, 0x06, 0x00, 0x06, 0x00, 0x06, 0x00, 0x03, 0x00,
          0x00}},
        {"two characters and non-Latin-1 text stay plain UTF-16; false boolean",
         {longV(1), textV(u"\u011Fa"), boolV(false), nullV()},
         {0x05, 0x00, 0x01, 0,    0,    0,    0x1F, 0x01, 0x61, 0x00, 0x0A,
          0x00, 0x0A, 0x00, 0x0A, 0x00, 0x06, 0x00, 0x03, 0x00, 0x03}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(buildRow(t, c.values), c.row);
        EXPECT_EQ(rowSize(t, c.values), c.row.size());
    }
}

// Compression needs the column's flag and has to save space: "abc" takes 5 bytes instead of 6, but
// "ab" would take 4 either way. The cases also pin the upper limit at 1024 characters and show
// that NUL characters and ones beyond Latin-1 keep the text plain.
TEST(RowBuild, CompressesOnlyWhatQualifies) {
    struct Case {
        std::u16string text;
        bool flag;
        bool compressed;
    } cases[] = {
        {u"abc", true, true},
        {u"abc", false, false},
        {u"ab", true, false},
        {u"caf\u00E9", true, true},
        {u"a\u0100c", true, false},
        {std::u16string(3, u'\0'), true, false},
        {std::u16string(1024, u'x'), true, true},
        {std::u16string(1025, u'x'), true, false},
    };
    for (const Case& c : cases) {
        Bytes out = encodeText(c.text, c.flag);
        // FF FE marks the compressed form. The size test comes first so that short output is not
        // read past its end.
        bool marked = out.size() >= 2 && out[0] == 0xFF && out[1] == 0xFE;
        EXPECT_EQ(marked, c.compressed) << c.text.size() << " chars";
        // The marker costs 2 bytes and each character then 1, so 1024 characters give 1026 bytes,
        // while 1025 stay plain at 2050.
        EXPECT_EQ(out.size(), c.compressed ? 2 + c.text.size() : 2 * c.text.size());
    }
}

// A text that begins with U+FEFF reads back whole, with or without the compression flag:
// stored plain, its bytes would begin with the compressed form's marker (a CSV import lost the
// character so). One that also holds a character whose low byte is 0 has no such form.
TEST(RowBuild, KeepsALeadingByteOrderMark) {
    // The text of U+FEFF alone is the sharpest case: its plain bytes are exactly the marker with
    // nothing after it, which would read back as empty.
    for (const std::u16string text : {u"\uFEFF-abc", u"\uFEFF", u"\uFEFF\u011Fx\uFEFF"}) {
        for (bool flag : {false, true}) {
            std::u16string back;
            const Bytes stored = encodeText(text, flag);
            jet::decodeText(stored.data(), stored.size(), back);
            EXPECT_EQ(back, text) << text.size() << " chars, flag " << flag;
        }
    }
    EXPECT_THROW(encodeText(u"\uFEFF\u0100", false), jet::Error);
}

TEST(RowBuild, HandsLongMemoToTheStoreOrRefusesIt) {
    const TableDef t = mixedTable();
    std::vector<Value> values = {longV(1), nullV(), nullV(),
                                 textV(std::u16string(65, u'z'), kTypeMemo)};
    // ADD_FAILURE only records a failure and does not throw, so a row that is wrongly accepted is
    // reported and the test goes on.
    try {
        buildRow(t, values);
        ADD_FAILURE() << "a 65-byte memo without a store was accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), ErrorCode::Unsupported);
    }
    std::size_t stored = 0;
    // The store receives the memo's text already encoded and returns the header that goes into the
    // row in its place.
    LongValueStore store = [&](const ColumnDef& c, std::span<const std::uint8_t> data) {
        EXPECT_EQ(c.name, u"note");
        stored = data.size();
        // 0x43 is 67, the stored length, and the fourth byte holds 0x40 where an inline memo has
        // 0x80.
        return std::array<std::uint8_t, kLongValueHeader>{0x43, 0, 0, 0x40, 0x01, 0x20,
                                                          0,    0, 0, 0,    0,    0};
    };
    Bytes row = buildRow(t, values, store);
    EXPECT_EQ(stored, 67u);  // FF FE + 65 one-byte characters
    const Bytes header = {0x43, 0, 0, 0x40, 0x01, 0x20, 0, 0, 0, 0, 0, 0};
    // The memo's header starts at 6, after the 2-byte count and the 4-byte id, because the null
    // name adds no variable data.
    EXPECT_TRUE(std::equal(header.begin(), header.end(), row.begin() + 6));
}

TEST(RowBuild, RejectsValuesTheColumnCannotHold) {
    TableDef t;
    t.name = u"limits";
    t.maxCols = 4;
    t.numVarCols = 1;
    t.columns = {column(u"b", kTypeByte, 0, 0, 1, true), column(u"i", kTypeInteger, 1, 1, 2, true),
                 column(u"t", kTypeText, 2, 0, 6, false), column(u"g", kTypeGuid, 3, 3, 16, true)};
    // Sets one value and leaves the others null, which these nullable columns accept, so a refusal
    // can only come from the value under test.
    auto with = [&](std::size_t i, Value v) {
        std::vector<Value> values(4);
        values[i] = std::move(v);
        return values;
    };
    // Each value lies just outside its column: 256 and -1 for a byte, 32768 for an integer, 8
    // bytes of text where 6 fit, 15 bytes for a 16-byte GUID. The last case has three values for
    // four columns.
    const std::vector<Value> cases[] = {
        with(0, {kTypeByte, false, 256, 0, {}, {}}),
        with(0, {kTypeByte, false, -1, 0, {}, {}}),
        with(1, intV(32768)),
        with(2, textV(u"four")),
        with(3, bytesV(Bytes(15, 1), kTypeGuid)),
        std::vector<Value>(3),
    };
    for (const auto& values : cases) {
        try {
            buildRow(t, values);
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), ErrorCode::InvalidArgument) << e.what();
        }
    }
    // "thr" takes exactly the 6 bytes allowed, so the limit itself is still accepted.
    EXPECT_NO_THROW(buildRow(t, with(2, textV(u"thr"))));
}

}  // namespace
}  // namespace jet
