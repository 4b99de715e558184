// The record model on issue databases the tests create: finding issues in a folder, entries,
// and listing, looking up, adding, changing and deleting records.
#include <gtest/gtest.h>

#include <fstream>

#include "catalogue/entries.h"
#include "catalogue/issuefolder.h"
#include "catalogue/records.h"
#include "jet/check.h"
#include "jet/database.h"
#include "jet/error.h"
#include "testsupport/errorcode.h"
#include "testsupport/testsupport.h"

namespace {

namespace fs = std::filesystem;
using catalogue::IssueDatabase;
using catalogue::Record;

void touch(const std::filesystem::path& p) {
    std::ofstream(p) << "x";
}

TEST(IssueFolder, FindsIssuesByTheLastThreeLettersAndNamesThem) {
    testsupport::TempDir dir;
    for (const char* n :
         {"12.mdb", "13.MDB", "Sayı 7.Mdb", ".mdb", "notes.txt", "xmdb", "12.mdb-journal"})
        touch(dir / n);
    std::filesystem::create_directory(dir / "sub.mdb");
    std::vector<std::u16string> names;
    for (const auto& f : catalogue::findIssueDatabases(dir.path())) names.push_back(f.issueName);
    // ".mdb" and "xmdb" would name no issue: they are none.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"12", u"13", u"Sayı 7"}));
    EXPECT_EQ(catalogue::listMdbFiles(dir.path()),
              (std::vector<std::u16string>{u".mdb", u"12.mdb", u"13.MDB", u"Sayı 7.Mdb"}));
    EXPECT_TRUE(catalogue::findIssueDatabases(dir / "missing").empty());
}

TEST(Entries, CombinedEntriesSplitAtTheFirstDash) {
    auto e = catalogue::combinedEntry(u"Win-Zip", u"12");
    EXPECT_EQ(e.text, u"Win-Zip-12");
    EXPECT_EQ(e.progad, u"Win-Zip");
    auto s = catalogue::splitEntryText(e.text);
    EXPECT_TRUE(s.combined);
    EXPECT_EQ(s.program, u"Win");
    EXPECT_EQ(s.issue, u"Zip-12");
    EXPECT_FALSE(catalogue::splitEntryText(u"WinZip").combined);
    EXPECT_EQ(catalogue::trimSpaces(u"  a b  "), u"a b");
}

class Records : public ::testing::Test {
  protected:
    void SetUp() override {
        path = dir / "12.mdb";
        catalogue::createIssueDatabase(path);
    }
    testsupport::TempDir dir;
    std::filesystem::path path;
};

TEST_F(Records, NewIssueIsEmptyAndCannotBeCreatedTwice) {
    IssueDatabase db(path);
    EXPECT_TRUE(db.listNames().empty());
    EXPECT_FALSE(db.findByName(u"x").has_value());
    EXPECT_TRUE(db.namesWithPrefix(u"").empty());
    EXPECT_EQ(testsupport::errorCodeOf([&] { catalogue::createIssueDatabase(path); }),
              jet::ErrorCode::InvalidArgument);
}

TEST_F(Records, AddListFindChangeDelete) {
    IssueDatabase db(path);
    db.add({u"Ağ İzleyici", u"Ağ trafiğini gösterir"});
    db.add({u"WinZip", u"Sıkıştırma"});
    db.add({u"winzip  ", u"ikinci kayıt"});
    db.add({u"O'Reilly Okuyucu", u"kesme işareti"});
    EXPECT_EQ(db.listNames(), (std::vector<std::u16string>{u"Ağ İzleyici", u"WinZip", u"winzip  ",
                                                           u"O'Reilly Okuyucu"}));
    EXPECT_EQ(db.findByName(u"WINZIP")->aciklama, u"Sıkıştırma");  // the first duplicate
    EXPECT_EQ(db.findByName(u"O'Reilly Okuyucu")->aciklama, u"kesme işareti");
    EXPECT_EQ(db.namesWithPrefix(u"win"), (std::vector<std::u16string>{u"WinZip", u"winzip  "}));
    EXPECT_EQ(db.namesWithPrefix(u"AĞ İ"), (std::vector<std::u16string>{u"Ağ İzleyici"}));
    EXPECT_TRUE(db.namesWithPrefix(u"ağ i").empty());  // i is not İ

    db.change(u"WinZip", {u"WinZip 9", std::u16string(255, u'ş')});
    EXPECT_EQ(db.findByName(u"WinZip 9")->aciklama, std::u16string(255, u'ş'));
    db.remove(u"winzip");
    EXPECT_EQ(db.listNames(),
              (std::vector<std::u16string>{u"Ağ İzleyici", u"WinZip 9", u"O'Reilly Okuyucu"}));

    // A second open sees the same file.
    IssueDatabase again(path);
    EXPECT_EQ(again.listNames(), db.listNames());
}

TEST_F(Records, TooLongTextsAreRefusedBeforeAnythingIsWritten) {
    IssueDatabase db(path);
    db.add({std::u16string(255, u'a'), std::u16string(255, u'b')});
    auto before = testsupport::readFile(path);
    EXPECT_EQ(testsupport::errorCodeOf([&] {
                  db.add({std::u16string(256, u'a'), u"x"});
              }),
              jet::ErrorCode::InvalidArgument);
    EXPECT_EQ(testsupport::errorCodeOf([&] {
                  db.change(std::u16string(255, u'a'), {u"x", std::u16string(256, u'b')});
              }),
              jet::ErrorCode::InvalidArgument);
    EXPECT_EQ(testsupport::readFile(path), before);
}

TEST_F(Records, ChangesCheckedAgainstWhatWasShown) {
    IssueDatabase editor(path);
    editor.add({u"A", u"bir"});
    IssueDatabase other(path);
    other.change(u"A", {u"A", u"iki"});
    EXPECT_EQ(testsupport::errorCodeOf([&] {
                  editor.change(u"A", {u"A", u"üç"}, Record{u"A", u"bir"});
              }),
              jet::ErrorCode::Conflict);
    EXPECT_EQ(editor.findByName(u"A")->aciklama, u"iki");
    other.remove(u"A");
    EXPECT_EQ(testsupport::errorCodeOf([&] {
                  editor.remove(u"A", Record{u"A", u"iki"});
              }),
              jet::ErrorCode::NotFound);
}

TEST_F(Records, ManyRowsOverManyPagesKeepTheirOrder) {
    IssueDatabase db(path);
    std::vector<std::u16string> want;
    for (int i = 0; i < 300; ++i) {
        const std::string digits = std::to_string(i);
        std::u16string name = u"Program " + std::u16string(digits.begin(), digits.end());
        db.add({name, std::u16string(200 + i % 55, u'ç')});
        want.push_back(name);
    }
    EXPECT_EQ(db.listNames(), want);
    // Growing a record moves it; it then reads where it now lies, as the other readers see it.
    db.change(u"Program 0", {u"Program 0", std::u16string(255, u'Ğ')});
    EXPECT_EQ(db.findByName(u"program 0")->aciklama, std::u16string(255, u'Ğ'));
    EXPECT_EQ(db.listNames().size(), 300u);
}

// A tbldata with an index is read, listed, searched and changed with its index; a value whose
// key the engine cannot build exactly is refused before anything is written, with the error
// that names the index.
TEST(IndexedIssue, IsReadSearchedAndWrittenWithItsIndex) {
    REQUIRE_CORPUS();
    testsupport::TempDir dir;
    const fs::path path = dir / "issue.mdb";
    fs::copy_file(testsupport::corpusFile("issue-shapes/issue-index-progad.mdb"), path);
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
    IssueDatabase db(path);
    const auto names = db.listNames();
    EXPECT_EQ(names.size(), 25u);
    ASSERT_FALSE(names.empty());
    EXPECT_TRUE(db.findByName(names[0]).has_value());
    EXPECT_FALSE(db.namesWithPrefix(names[0].substr(0, 1)).empty());
    db.add({u"Yeni", u"kayıt"});
    db.remove(names[0]);
    EXPECT_EQ(db.listNames().size(), 25u);
    const auto before = testsupport::readFile(path);
    // U+0416 (Cyrillic Zhe) has no sort code this engine knows.
    EXPECT_EQ(testsupport::errorCodeOf([&] {
                  db.add({u"\u0416ivago", u"kayıt"});
              }),
              jet::ErrorCode::IndexNotKept);
    EXPECT_EQ(testsupport::readFile(path), before);
    jet::Database check(path, jet::Database::Access::ReadOnly);
    EXPECT_TRUE(jet::checkDatabase(check).ok());
}

}  // namespace
