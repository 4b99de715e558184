// The DAO-style API on real files: counts, storage order, moving, lookups with bound values
// under Jet's comparison rules.
#include "jet/dao.h"

#include <gtest/gtest.h>

#include "testsupport/child.h"
#include "testsupport/errorcode.h"
#include "testsupport/testsupport.h"

namespace {

using jet::ErrorCode;
using jet::dao::DBEngine;
using jet::dao::Recordset;
using jet::dao::Selection;

std::unique_ptr<jet::dao::Database> openCorpus(const char* name) {
    return DBEngine::Workspaces(0).OpenDatabase(testsupport::corpusFile(name));
}

// Reads a column the way every listing does: count, last, first, count, then row by row.
std::vector<std::u16string> readAll(Recordset& rs, const char16_t* column) {
    std::vector<std::u16string> out;
    if (rs.RecordCount() == 0) return out;
    rs.MoveLast();
    rs.MoveFirst();
    long n = rs.RecordCount();
    rs.MoveFirst();
    std::u16string into = u"left over";
    for (long i = 0; i < n; ++i) {
        std::optional<std::u16string> value = rs.Fields(column).Value();
        out.push_back(value.value_or(u"<null>"));
        // The reading that reuses one buffer gives the same text, and empty text for NULL.
        EXPECT_EQ(rs.Fields(column).valueInto(into), value.has_value());
        EXPECT_EQ(into, value.value_or(u""));
        rs.MoveNext();
    }
    EXPECT_TRUE(rs.EOF_());
    return out;
}

TEST(Dao, TableRowSetCountsAtOnceAndKeepsStorageOrder) {
    REQUIRE_CORPUS();
    auto db = openCorpus("autocomplete-veritabani.mdb");
    auto rs = db->OpenRecordset(u"isimler");
    EXPECT_EQ(rs->RecordCount(), 17);
    auto names = readAll(*rs, u"AdSoyad");
    ASSERT_EQ(names.size(), 17u);
    EXPECT_EQ(names[0], u"Alper Dereli");
    EXPECT_EQ(names[1], u"Yılmaz Özdil");
    EXPECT_EQ(names[16], u"Şükrü Kızılot");
    EXPECT_EQ(testsupport::errorCodeOf([&] { rs->MoveNext(); }), ErrorCode::NoCurrentRecord);
    EXPECT_EQ(testsupport::errorCodeOf([&] { rs->Fields(u"AdSoyad").Value(); }),
              ErrorCode::NoCurrentRecord);
    EXPECT_EQ(testsupport::errorCodeOf([&] { rs->Fields(u"nosuch"); }), ErrorCode::NotFound);
    EXPECT_EQ(testsupport::errorCodeOf([&] { db->OpenRecordset(u"nosuch"); }), ErrorCode::NotFound);
}

TEST(Dao, OverflowAndDeletedRowsReadAsTheOtherReadersDo) {
    REQUIRE_CORPUS();
    // doktorlar has rows moved by growing updates and deleted rows; ids come back in the
    // order the other readers give.
    auto db = openCorpus("hospitalreg-vt.mdb");
    auto rs = db->OpenRecordset(u"doktorlar");
    auto ids = readAll(*rs, u"dktr_id");
    std::vector<std::u16string> want = {
        u"1",  u"2",  u"3",  u"4",  u"5",  u"6",  u"7",  u"9",  u"11", u"22", u"23", u"8", u"10",
        u"21", u"24", u"25", u"12", u"13", u"14", u"15", u"16", u"17", u"18", u"19", u"20"};
    EXPECT_EQ(ids, want);
}

TEST(Dao, ExactNameLookupFollowsJetComparison) {
    REQUIRE_CORPUS();
    auto db = openCorpus("autocomplete-veritabani.mdb");
    struct Case {
        const char16_t* name;
        long matches;
    } cases[] = {
        {u"Alper Dereli", 1},
        {u"ALPER DERELI", 1},     // letter case does not count; I equals i
        {u"alper dereli   ", 1},  // trailing spaces do not count
        {u"  Alper Dereli", 0},   // leading ones do
        {u"yılmaz özdil", 1},     // Turkish letters fold to themselves
        {u"YıLMAZ ÖZDIL", 1},
        {u"YILMAZ ÖZDİL", 0},  // ı is not I, İ is not i
        {u"Alper", 0},
        {u"Alper Dereli' OR '1'='1", 0},  // a bound value, never query text
    };
    for (const auto& c : cases) {
        auto rs = db->OpenRecordset(Selection::equals(u"isimler", u"AdSoyad", c.name));
        EXPECT_EQ(rs->RecordCount(), c.matches) << "case " << (&c - cases);
        if (c.matches) {
            auto first = rs->Fields(u"AdSoyad").Value();
            EXPECT_EQ(first, readAll(*rs, u"AdSoyad").front());
        }
    }
}

TEST(Dao, LookupsTakeTheFirstDuplicateAndCountOnlyAfterMoveLast) {
    REQUIRE_CORPUS();
    auto db = openCorpus("hospitalreg-vt.mdb");
    auto rs = db->OpenRecordset(Selection::equals(u"doktorlar", u"dktr_bransi", u"genel cerrahi"));
    EXPECT_EQ(rs->RecordCount(), 1);  // not exact before MoveLast
    EXPECT_EQ(rs->Fields(u"dktr_id").Value(), u"22");
    rs->MoveLast();
    EXPECT_EQ(rs->RecordCount(), 5);
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields(u"dktr_id").Value(), u"22");
}

TEST(Dao, LikePatterns) {
    REQUIRE_CORPUS();
    auto db = openCorpus("autocomplete-veritabani.mdb");
    struct Case {
        const char16_t* pattern;
        std::vector<std::u16string> names;
    } cases[] = {
        {u"ahmet*", {u"Ahmet Mümtaz Taylan", u"Ahmet Hakan Coşkun"}},
        {u"?mit*", {u"Ümit Alan"}},
        {u"*oğlu", {u"Hakan Kulaçoğlu"}},
        {u"[ŞÖ]*", {u"Ömer Üründül", u"Şükrü Kızılot"}},
        {u"[!A-R]*",
         {u"Yılmaz Özdil", u"Sergen Yalçın", u"Ömer Üründül", u"Ümit Alan", u"Şükrü Kızılot"}},
        {u"alper dereli ", {}},  // Like keeps trailing spaces
        {u"[A*", {}},            // malformed: matches nothing
        {u"#*", {}},
    };
    for (const auto& c : cases) {
        auto rs = db->OpenRecordset(Selection::like(u"isimler", u"AdSoyad", c.pattern));
        EXPECT_EQ(readAll(*rs, u"AdSoyad"), c.names);
        if (c.names.empty()) {
            EXPECT_EQ(rs->RecordCount(), 0);
            EXPECT_EQ(testsupport::errorCodeOf([&] { rs->MoveFirst(); }),
                      ErrorCode::NoCurrentRecord);
            EXPECT_EQ(testsupport::errorCodeOf([&] { rs->MoveLast(); }),
                      ErrorCode::NoCurrentRecord);
        }
    }
}

TEST(Dao, ApostrophesAreOrdinaryText) {
    REQUIRE_CORPUS();
    auto db = openCorpus("northwind-Northwind.mdb");
    auto rs = db->OpenRecordset(Selection::equals(u"Customers", u"CompanyName", u"B's Beverages"));
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields(u"CustomerID").Value(), u"BSBEV");
    auto like = db->OpenRecordset(Selection::like(u"Customers", u"CompanyName", u"Bon app'*"));
    EXPECT_EQ(readAll(*like, u"CustomerID"), std::vector<std::u16string>{u"BONAP"});
}

TEST(Dao, ClosedDatabaseAndWorkspaceIndex) {
    REQUIRE_CORPUS();
    auto db = openCorpus("autocomplete-veritabani.mdb");
    auto rs = db->OpenRecordset(u"isimler");
    db->Close();
    EXPECT_FALSE(db->isOpen());
    EXPECT_EQ(testsupport::errorCodeOf([&] { rs->Fields(u"AdSoyad").Value(); }),
              ErrorCode::InvalidArgument);
    EXPECT_EQ(testsupport::errorCodeOf([&] { DBEngine::Workspaces(1); }),
              ErrorCode::InvalidArgument);
    EXPECT_EQ(testsupport::errorCodeOf(
                  [&] { DBEngine::Workspaces(0).OpenDatabase("/nonexistent/x.mdb"); }),
              ErrorCode::NotFound);
}

TEST(Dao, ReadOnlyFilesStillOpen) {
    REQUIRE_CORPUS();
    // The corpus folder is not writable in CI; a copy made read-only shows the same.
    testsupport::TempDir dir;
    auto copy =
        testsupport::copyInto(testsupport::corpusFile("autocomplete-veritabani.mdb"), dir.path());
    std::filesystem::permissions(copy, std::filesystem::perms::owner_read);
    auto db = DBEngine::Workspaces(0).OpenDatabase(copy);
    if (!testsupport::permissionsBypassed()) {
        EXPECT_TRUE(db->readOnly());
    }
    EXPECT_EQ(db->OpenRecordset(u"isimler")->RecordCount(), 17);
}

}  // namespace
