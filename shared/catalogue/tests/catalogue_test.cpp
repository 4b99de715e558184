// The record model on issue databases the tests create: finding issues in a folder, entries,
// and listing, looking up, adding, changing and deleting records.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include "catalogue/entries.h"
#include "catalogue/error.h"
#include "catalogue/issuefolder.h"
#include "catalogue/journalnotice.h"
#include "catalogue/records.h"
#include "jet/adox.h"
#include "jet/check.h"
#include "jet/database.h"
#include "testsupport/errorcode.h"
#include "testsupport/fixtures.h"
#include "testsupport/records.h"
#include "testsupport/testsupport.h"

namespace {

namespace fs = std::filesystem;
using catalogue::IssueDatabase;
using catalogue::Record;
using catalogue::RecordList;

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

TEST(Entries, CombinedEntriesKeepTheStoredName) {
    auto e = catalogue::combinedEntry(u"Win-Zip", u"12");
    EXPECT_EQ(e.text, u"Win-Zip-12");
    EXPECT_EQ(e.progad, u"Win-Zip");
    EXPECT_EQ(e.issue, u"12");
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
    EXPECT_TRUE(db.records().names().empty());
    EXPECT_FALSE(db.findByName(u"x").has_value());
    EXPECT_TRUE(db.recordsWithPrefix(u"").names().empty());
    EXPECT_EQ(
        testsupport::errorCodeOf<catalogue::Error>([&] { catalogue::createIssueDatabase(path); }),
        catalogue::ErrorCode::InvalidArgument);
}

TEST_F(Records, AddListFindChangeDelete) {
    IssueDatabase db(path);
    db.add({u"Ağ İzleyici", u"Ağ trafiğini gösterir"});
    db.add({u"WinZip", u"Sıkıştırma"});
    db.add({u"winzip  ", u"ikinci kayıt"});
    db.add({u"O'Reilly Okuyucu", u"kesme işareti"});
    EXPECT_EQ(
        db.records().names(),
        (std::vector<std::u16string>{u"Ağ İzleyici", u"WinZip", u"winzip  ", u"O'Reilly Okuyucu"}));
    EXPECT_EQ(db.findByName(u"WINZIP")->aciklama, u"Sıkıştırma");  // the first duplicate
    EXPECT_EQ(db.findByName(u"O'Reilly Okuyucu")->aciklama, u"kesme işareti");
    EXPECT_EQ(db.recordsWithPrefix(u"win").names(),
              (std::vector<std::u16string>{u"WinZip", u"winzip  "}));
    EXPECT_EQ(db.recordsWithPrefix(u"AĞ İ").names(), (std::vector<std::u16string>{u"Ağ İzleyici"}));
    // By the search rule: i, ı, I and İ one letter, ğ no g.
    EXPECT_EQ(db.recordsWithPrefix(u"ağ ı").names(), (std::vector<std::u16string>{u"Ağ İzleyici"}));
    EXPECT_TRUE(db.recordsWithPrefix(u"ag i").names().empty());

    testsupport::changeRecord(db, u"WinZip", {u"WinZip 9", std::u16string(255, u'ş')});
    EXPECT_EQ(db.findByName(u"WinZip 9")->aciklama, std::u16string(255, u'ş'));
    testsupport::removeRecord(db, u"winzip");
    EXPECT_EQ(db.records().names(),
              (std::vector<std::u16string>{u"Ağ İzleyici", u"WinZip 9", u"O'Reilly Okuyucu"}));

    // A second open sees the same file.
    IssueDatabase again(path);
    EXPECT_EQ(again.records().names(), db.records().names());
}

TEST_F(Records, TooLongTextsAreRefusedBeforeAnythingIsWritten) {
    IssueDatabase db(path);
    db.add({std::u16string(255, u'a'), std::u16string(255, u'b')});
    auto before = testsupport::readFile(path);
    EXPECT_EQ(testsupport::errorCodeOf<catalogue::Error>([&] {
                  db.add({std::u16string(256, u'a'), u"x"});
              }),
              catalogue::ErrorCode::InvalidArgument);
    EXPECT_EQ(testsupport::errorCodeOf<catalogue::Error>([&] {
                  testsupport::changeRecord(db, std::u16string(255, u'a'),
                                            {u"x", std::u16string(256, u'b')});
              }),
              catalogue::ErrorCode::InvalidArgument);
    EXPECT_EQ(testsupport::readFile(path), before);
}

// What the editor shows is what its change is checked against: another program's change since
// is kept and the editor's refused; shown again, the record carries the other program's text,
// and a delete by the other program since refuses the editor's delete in turn.
TEST_F(Records, ChangesCheckedAgainstWhatWasShown) {
    IssueDatabase editor(path);
    editor.add({u"A", u"bir"});
    auto shown = editor.show(u"A");
    ASSERT_TRUE(shown);
    IssueDatabase other(path);
    testsupport::changeRecord(other, u"A", {u"A", u"iki"});
    EXPECT_EQ(testsupport::errorCodeOf<catalogue::Error>([&] {
                  shown->change({u"A", u"üç"});
              }),
              catalogue::ErrorCode::Conflict);
    EXPECT_EQ(editor.findByName(u"A")->aciklama, u"iki");
    shown = editor.show(u"A");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->record(), (Record{u"A", u"iki"}));
    testsupport::removeRecord(other, u"A");
    EXPECT_EQ(testsupport::errorCodeOf<catalogue::Error>([&] { shown->remove(); }),
              catalogue::ErrorCode::Conflict);
    EXPECT_FALSE(editor.show(u"A"));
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
    EXPECT_EQ(db.records().names(), want);
    // Growing a record moves it; it then reads where it now lies, as the other readers see it.
    testsupport::changeRecord(db, u"Program 0", {u"Program 0", std::u16string(255, u'Ğ')});
    EXPECT_EQ(db.findByName(u"program 0")->aciklama, std::u16string(255, u'Ğ'));
    EXPECT_EQ(db.records().names().size(), 300u);
}

// A tbldata with an index is read, listed, searched and changed with its index; a value whose
// key the engine cannot build exactly (another sort order) is refused before anything is
// written, with the error that names the index.
TEST(IndexedIssue, IsReadSearchedAndWrittenWithItsIndex) {
    REQUIRE_CORPUS();
    testsupport::TempDir dir;
    const fs::path path = dir / "issue.mdb";
    fs::copy_file(testsupport::corpusFile("issue-shapes/issue-index-progad.mdb"), path);
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
    IssueDatabase db(path);
    const auto names = db.records().names();
    EXPECT_EQ(names.size(), 25u);
    ASSERT_FALSE(names.empty());
    EXPECT_TRUE(db.findByName(names[0]).has_value());
    EXPECT_FALSE(db.recordsWithPrefix(names[0].substr(0, 1)).names().empty());
    db.add({u"Yeni", u"kayıt"});
    testsupport::removeRecord(db, names[0]);
    EXPECT_EQ(db.records().names().size(), 25u);
    // Letters of any script have their keys.
    for (const std::u16string name : {u"\u0416ivago", u"Caf\u00E9", u"\u00D1and\u00FA",
                                      u"Stra\u00DFe Atlas\u0131", u"\u6F22\u5B57 \u20AC"})
        db.add({name, u"kayıt"});
    EXPECT_EQ(db.records().names().size(), 30u);
    EXPECT_TRUE(db.findByName(u"caf\u00C9").has_value());
    testsupport::changeRecord(db, u"Caf\u00E9", {u"Caf\u00E9 2", u"kayıt"});
    testsupport::removeRecord(db, u"\u00D1and\u00FA");
    EXPECT_EQ(db.records().names().size(), 29u);
    {
        jet::Database check(path, jet::Database::Access::ReadOnly);
        EXPECT_TRUE(jet::checkDatabase(check).ok());
    }

    // A copy whose progad sorts by the Turkish order (whose keys the engine does not build)
    // refuses every change before anything is written.
    const fs::path turkish = dir / "turkish.mdb";
    fs::copy_file(path, turkish);
    testsupport::setTextSortOrder(turkish, u"tbldata", u"progad", 1055);
    const auto before = testsupport::readFile(turkish);
    IssueDatabase other(turkish);
    EXPECT_EQ(testsupport::errorCodeOf<catalogue::Error>([&] {
                  other.add({u"Yeni 2", u"kayıt"});
              }),
              catalogue::ErrorCode::IndexNotKept);
    EXPECT_EQ(testsupport::readFile(turkish), before);
}

}  // namespace

namespace {

// A file with tbldata that lacks a column the record model needs.
void makeIssueWithColumns(const fs::path& path, std::initializer_list<const char16_t*> columns) {
    jet::adox::Table t;
    t.Name = catalogue::kTable;
    for (const char16_t* c : columns) t.columns.Append(c, jet::adox::adVarWChar, 255);
    jet::adox::createDatabase(path, {t});
}

}  // namespace

// The lists the editor shows: the whole table (with both columns checked), a prefix, the
// records of an entry's name; a record added through a list joins that list.
TEST_F(Records, ListsAndTheRecordAnEntryShows) {
    IssueDatabase db(path);
    for (const Record& r : {Record{u"Nero", u"ilk"}, Record{u"Winamp", u"x"},
                            Record{u"  Boşluklu", u"önde"}, Record{u"nero", u"ikinci"}})
        db.add(r);
    EXPECT_EQ(db.records().count(), 4);
    EXPECT_EQ(db.recordsWithPrefix(u"N").names(), (std::vector<std::u16string>{u"Nero", u"nero"}));
    EXPECT_EQ(db.recordsWithPrefix(u"[").count(), 0);  // no wildcards: characters as they are
    EXPECT_EQ(db.recordsWithPrefix(u"N*").count(), 0);
    EXPECT_EQ(db.recordsWithPrefix(u"  b").names(), (std::vector<std::u16string>{u"  Boşluklu"}));
    EXPECT_EQ(testsupport::recordsOf(db)[2], (Record{u"  Boşluklu", u"önde"}));

    // An entry stands for the first record of its name, blanks around it disregarded, else
    // (blanks before it) its stored text.
    const auto shown = db.show(u"nero  ");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->record(), (Record{u"Nero", u"ilk"}));
    EXPECT_EQ(shown->records().names(), (std::vector<std::u16string>{u"Nero", u"nero"}));
    EXPECT_EQ(db.show(u"  Boşluklu")->record().aciklama, u"önde");
    EXPECT_FALSE(db.show(u"Yok"));

    RecordList list = shown->records();
    list.add({u"Yeni", u"eklendi"});
    EXPECT_EQ(shown->records().names(),
              (std::vector<std::u16string>{u"Nero", u"nero", u"Yeni"}));  // copies share one list
    EXPECT_EQ(db.records().names().back(), u"Yeni");
    std::u16string names;
    std::vector<std::size_t> lengths;
    list.namesInto(names, lengths);
    EXPECT_EQ(names, u"NeroneroYeni");
    EXPECT_EQ(lengths, (std::vector<std::size_t>{4, 4, 4}));
    EXPECT_EQ(testsupport::errorCodeOf<catalogue::Error>([&] {
                  list.add({std::u16string(256, u'a'), u"x"});
              }),
              catalogue::ErrorCode::InvalidArgument);

    const fs::path noDescription = dir / "13.mdb";
    makeIssueWithColumns(noDescription, {u"progad"});
    IssueDatabase other(noDescription);
    EXPECT_EQ(testsupport::errorCodeOf<catalogue::Error>([&] { other.records(); }),
              catalogue::ErrorCode::NotFound);
    EXPECT_EQ(testsupport::errorCodeOf<catalogue::Error>([&] {
                  other.add({u"a", u"b"});
              }),
              catalogue::ErrorCode::NotFound);
}

// A list's entry stands for its own record, also among records of one name: shown, changed and
// deleted by its place in the list; one deleted by another program since is none.
TEST_F(Records, AnEntryByItsPlaceIsItsOwnRecord) {
    IssueDatabase db(path);
    for (const Record& r : {Record{u"Winamp", u"ilk"}, Record{u"Nero", u"x"},
                            Record{u"WINAMP ", u"ikinci"}, Record{u"winamp", u"üçüncü"}})
        db.add(r);
    const RecordList listed = db.records();
    ASSERT_EQ(listed.names().size(), 4u);
    EXPECT_EQ(db.show(listed, 2)->record(), (Record{u"WINAMP ", u"ikinci"}));
    EXPECT_EQ(db.show(listed, 3)->record(), (Record{u"winamp", u"üçüncü"}));
    EXPECT_EQ(db.show(listed, 3)->records().count(), 3);  // every record of the name
    EXPECT_FALSE(db.show(listed, 4));
    EXPECT_FALSE(db.show(RecordList(), 0));

    db.show(listed, 2)->change({u"Winamp 5", u"değişti"});
    db.show(db.records(), 3)->remove();
    EXPECT_EQ(
        testsupport::recordsOf(db),
        (std::vector<Record>{{u"Winamp", u"ilk"}, {u"Nero", u"x"}, {u"Winamp 5", u"değişti"}}));

    const RecordList before = db.records();
    testsupport::removeRecord(IssueDatabase(path),
                              u"winamp");  // another program deletes the first Winamp
    EXPECT_FALSE(db.show(before, 0));
    EXPECT_EQ(db.show(before, 2)->record(), (Record{u"Winamp 5", u"değişti"}));
}

// Records added through a list of the whole table, over new pages, join it in order and read
// back through it; the record shown afterwards is the added one; a closed database takes no
// add.
TEST_F(Records, RecordsAddedThroughAListJoinItOverNewPages) {
    IssueDatabase db(path);
    db.add({u"İlk", u"önce"});
    RecordList list = db.records();
    std::vector<std::u16string> want = {u"İlk"};
    for (int i = 0; i < 200; ++i) {
        const std::string digits = std::to_string(i);
        want.push_back(u"Yeni " + std::u16string(digits.begin(), digits.end()));
        list.add({want.back(), std::u16string(250, u'ş')});
    }
    EXPECT_EQ(list.count(), 201);
    EXPECT_EQ(list.names(), want);
    EXPECT_EQ(db.records().names(), want);
    auto shown = db.show(u"yeni 199");
    ASSERT_TRUE(shown);
    shown->change({u"Son", u"değişti"});
    want.back() = u"Son";
    EXPECT_EQ(db.records().names(), want);
    jet::Database engine(path, jet::Database::Access::ReadOnly);
    EXPECT_TRUE(jet::checkDatabase(engine).ok());
    db.close();
    EXPECT_EQ(testsupport::errorCodeOf<catalogue::Error>([&] {
                  list.add({u"a", u"b"});
              }),
              catalogue::ErrorCode::InvalidArgument);
}

// Records handed over one at a time are appended in one change: all of them, or none when one
// is refused or the caller fails; a table lacking a column is refused before any is asked for.
TEST_F(Records, RecordsAppendedInOneChange) {
    const std::vector<Record> given = {
        {u"Nero", u"yazıcı"}, {u"Ağ İzleyici", u"ağ"}, {u"Nero", u"2"}};
    std::size_t at = 0;
    const auto from = [&](const std::vector<Record>& records) {
        at = 0;
        return [&records, &at](Record& r) {
            if (at == records.size()) return false;
            r = records[at++];
            return true;
        };
    };
    EXPECT_EQ(catalogue::appendRecords(path, from(given)), 3u);
    EXPECT_EQ(testsupport::recordsOf(IssueDatabase(path)), given);
    const auto before = testsupport::readFile(path);
    const std::vector<Record> tooLong = {{u"a", u"b"}, {std::u16string(256, u'x'), u"c"}};
    EXPECT_EQ(testsupport::errorCodeOf<catalogue::Error>(
                  [&] { catalogue::appendRecords(path, from(tooLong)); }),
              catalogue::ErrorCode::InvalidArgument);
    at = 0;  // two records placed, then the caller fails
    EXPECT_EQ(testsupport::errorCodeOf<catalogue::Error>([&] {
                  catalogue::appendRecords(path, [&](Record& r) {
                      if (at++ == 2) throw catalogue::Error(catalogue::ErrorCode::IOError, "input");
                      r = {u"x", u"y"};
                      return true;
                  });
              }),
              catalogue::ErrorCode::IOError);
    EXPECT_EQ(testsupport::readFile(path), before);
    jet::Database check(path, jet::Database::Access::ReadOnly);
    EXPECT_TRUE(jet::checkDatabase(check).ok());

    const fs::path noDescription = dir / "13.mdb";
    makeIssueWithColumns(noDescription, {u"progad"});
    bool asked = false;
    EXPECT_EQ(testsupport::errorCodeOf<catalogue::Error>([&] {
                  catalogue::appendRecords(noDescription, [&](Record&) { return asked = true; });
              }),
              catalogue::ErrorCode::NotFound);
    EXPECT_FALSE(asked);
}

// A change or delete of the record shown acts on that record only, and on none when another
// program changed or deleted it since it was shown.
TEST_F(Records, TheRecordShownIsChangedOrDeletedAsShownOrNotAtAll) {
    IssueDatabase db(path);
    db.add({u"Nero", u"ilk"});
    db.add({u"nero", u"ikinci"});
    db.add({u"Winamp", u"x"});
    auto shown = db.show(u"Nero");
    ASSERT_TRUE(shown);
    shown->change({u"Nero 6", u"değişti"});
    EXPECT_EQ(testsupport::recordsOf(db)[0], (Record{u"Nero 6", u"değişti"}));
    EXPECT_EQ(testsupport::errorCodeOf<catalogue::Error>([&] {
                  shown->change({u"Nero", std::u16string(256, u'a')});
              }),
              catalogue::ErrorCode::InvalidArgument);

    for (const bool deleted : {false, true}) {
        auto winamp = db.show(u"Winamp");
        ASSERT_TRUE(winamp);
        IssueDatabase other(path);
        if (deleted) {
            testsupport::removeRecord(other, u"Winamp");
        } else {
            testsupport::changeRecord(other, u"Winamp", {u"Winamp", u"başka"});
        }
        const auto before = testsupport::readFile(path);
        EXPECT_EQ(testsupport::errorCodeOf<catalogue::Error>([&] {
                      winamp->change({u"W", u"y"});
                  }),
                  catalogue::ErrorCode::Conflict);
        EXPECT_EQ(testsupport::errorCodeOf<catalogue::Error>([&] { winamp->remove(); }),
                  catalogue::ErrorCode::Conflict);
        EXPECT_EQ(testsupport::readFile(path), before);
        if (!deleted) testsupport::removeRecord(db, u"Winamp");
        db.add({u"Winamp", u"x"});
    }
    auto second = db.show(u"nero");  // the first of the name is "Nero 6" no more: "nero"
    ASSERT_TRUE(second);
    second->remove();
    EXPECT_EQ(db.records().names(), (std::vector<std::u16string>{u"Nero 6", u"Winamp"}));
}

// Removing an issue database: refused while it is open anywhere, gone with its journal after.
TEST_F(Records, RemovingAnIssueDatabase) {
    {
        IssueDatabase open(path);
        EXPECT_EQ(testsupport::errorCodeOf<catalogue::Error>(
                      [&] { catalogue::removeIssueDatabase(path); }),
                  catalogue::ErrorCode::Locked);
        EXPECT_TRUE(fs::exists(path));
    }
    catalogue::removeIssueDatabase(path);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(
        testsupport::errorCodeOf<catalogue::Error>([&] { catalogue::removeIssueDatabase(path); }),
        catalogue::ErrorCode::NotFound);
    EXPECT_EQ(testsupport::errorCodeOf<catalogue::Error>([&] { IssueDatabase gone(path); }),
              catalogue::ErrorCode::NotFound);
}
// The journal troubles of issues reach the record model as notices, each file once a run, with
// a Turkish sentence that names the issue, the journal's kept name and what happens now; the
// other warnings still go where they went before.
TEST(JournalNotices, EachTroubleIsNoticedOnceAFileWithItsOwnSentence) {
    using testsupport::JournalTrouble;
    using Kind = catalogue::JournalNotice::Kind;
    using Cause = catalogue::JournalNotice::Cause;
    catalogue::collectJournalNotices();
    catalogue::takeNewJournalNotices();  // none from before
    testsupport::TempDir dir;
    const struct {
        const char* file;
        JournalTrouble trouble;
        Kind kind;
        Cause cause;
        bool readOnly;
    } troubles[] = {
        {"2.mdb", JournalTrouble::ForeignJournal, Kind::SetAside, Cause::OtherFile, false},
        {"3.mdb", JournalTrouble::DamagedJournal, Kind::SetAside, Cause::Damaged, true},
        {"4.mdb", JournalTrouble::MarkWithoutJournal, Kind::Unfinished, Cause::None, true},
        {"5.mdb", JournalTrouble::FolderAtJournal, Kind::Blocked, Cause::None, true},
    };
    for (const auto& t : troubles) {
        catalogue::createIssueDatabase(dir / t.file);
        IssueDatabase(dir / t.file).add({u"kayıt", u"açıklama"});
        testsupport::leaveJournalTrouble(dir / t.file, t.trouble);
    }
    std::set<std::string> sentences;
    for (int round = 0; round < 2; ++round) {
        for (const auto& t : troubles) {
            IssueDatabase db(dir / t.file);
            EXPECT_EQ(db.readOnly(), t.readOnly) << t.file;
            EXPECT_GE(db.records().count(), 1) << t.file;  // read as it is
        }
        const auto notices = catalogue::takeNewJournalNotices();
        if (round == 1) {
            EXPECT_TRUE(notices.empty()) << "told once a file and run";
            break;
        }
        ASSERT_EQ(notices.size(), std::size(troubles));
        for (std::size_t i = 0; i < notices.size(); ++i) {
            const auto& n = notices[i];
            const auto& t = troubles[i];
            SCOPED_TRACE(t.file);
            EXPECT_EQ(n.file, dir / t.file);
            EXPECT_EQ(n.kind, t.kind);
            EXPECT_EQ(n.cause, t.cause);
            EXPECT_EQ(n.readOnly, t.readOnly);
            const std::string text = catalogue::journalNoticeText(n);
            EXPECT_NE(text.find(std::string("'") + t.file + "'"), std::string::npos) << text;
            if (n.kind == Kind::SetAside) {
                EXPECT_TRUE(fs::exists(n.keptAs));
                EXPECT_NE(text.find("'" + n.keptAs.filename().string() + "'"), std::string::npos)
                    << text;
            }
            EXPECT_EQ(text.find("yalnızca okunmak") != std::string::npos, t.readOnly) << text;
            EXPECT_EQ(text.back(), '.');
            sentences.insert(text.substr(text.find(' ')));  // without the file's name
        }
        const auto message = catalogue::journalNoticesMessage(notices);
        for (const auto& n : notices) EXPECT_NE(message.details.find(n.detail), std::string::npos);
    }
    EXPECT_EQ(sentences.size(), std::size(troubles)) << "a sentence of its own for each";
}

// A message about many issues names the first few and says how many more.
TEST(JournalNotices, AMessageOfManyNamesTheFirstAndCountsTheRest) {
    std::vector<catalogue::JournalNotice> notices(catalogue::kJournalNoticesShown + 3);
    for (std::size_t i = 0; i < notices.size(); ++i) {
        notices[i].kind = catalogue::JournalNotice::Kind::Unfinished;
        notices[i].file = "/c/" + std::to_string(i + 10) + ".mdb";
        notices[i].journal = notices[i].file.string() + "-journal";
        notices[i].readOnly = true;
        notices[i].detail = "detail of " + notices[i].file.string();
    }
    const auto m = catalogue::journalNoticesMessage(notices);
    for (std::size_t i = 0; i < notices.size(); ++i) {
        const std::string name = "'" + std::to_string(i + 10) + ".mdb'";
        EXPECT_EQ(m.text.find(name) != std::string::npos, i < catalogue::kJournalNoticesShown)
            << name;
        EXPECT_NE(m.details.find(notices[i].detail), std::string::npos);
    }
    EXPECT_NE(m.text.find("3 dergi daha"), std::string::npos) << m.text;

    // An interrupted change whose journal an earlier open set aside names the kept journal.
    catalogue::JournalNotice kept = notices[0];
    kept.keptAs = "/c/10.mdb-journal-set-aside-1798858863";
    const std::string text = catalogue::journalNoticeText(kept);
    EXPECT_NE(text.find("'10.mdb-journal-set-aside-1798858863'"), std::string::npos) << text;
    EXPECT_NE(text, catalogue::journalNoticeText(notices[0]));
}

// Why nothing can be written, as the engine tells it on the open and as the folder answers: the
// reason a window shows before anyone types a record.
TEST_F(Records, WhyAnOpenIssueCannotBeWritten) {
    const struct {
        const char* name;
        std::function<void()> arrange;
        std::optional<catalogue::ErrorCode> code;
    } cases[] = {
        {"writable", [] {}, std::nullopt},
        {"a second name (hard link)", [&] { fs::create_hard_link(path, dir / "13.mdb"); },
         catalogue::ErrorCode::ReadOnly},
        {"a folder where the journal goes",
         [&] { fs::create_directory(fs::path(path).concat("-journal")); },
         catalogue::ErrorCode::JournalBlocked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* other : {"13.mdb", "12.mdb-journal"}) fs::remove_all(dir / other);
        catalogue::removeIssueDatabase(path);
        catalogue::createIssueDatabase(path);
        c.arrange();
        IssueDatabase db(path);
        const std::optional<catalogue::Error> why = db.whyReadOnly();
        ASSERT_EQ(why.has_value(), c.code.has_value());
        EXPECT_EQ(db.readOnly(), c.code.has_value());
        if (!why) continue;
        EXPECT_EQ(why->code(), *c.code);
        EXPECT_NE(why->detail().find("12.mdb"), std::string::npos) << why->detail();
        // What the window says is what a write then meets.
        EXPECT_EQ(testsupport::errorCodeOf<catalogue::Error>([&] {
                      db.add({u"a", u"b"});
                  }),
                  *c.code);
    }
    EXPECT_FALSE(catalogue::folderReadOnly(dir.path()));
    EXPECT_FALSE(catalogue::folderReadOnly(dir / "missing"));  // told by the operation itself
}

// On a read-only medium the file, and the folder for new and deleted files, say so with the
// system's reason.
TEST(ReadOnlyMedium, TheIssueAndItsFolderSayWhy) {
    testsupport::TempDir dir;
    const fs::path medium = dir / "cd";
    testsupport::ReadOnlyFolder folder(medium);
    const fs::path path = medium / "12.mdb";
    catalogue::createIssueDatabase(path);
    IssueDatabase(path).add({u"Winamp", u"müzik"});
    if (!folder.makeReadOnly()) GTEST_SKIP() << testsupport::ReadOnlyFolder::kCannot;
    const std::optional<catalogue::Error> inFolder = catalogue::folderReadOnly(medium);
    ASSERT_TRUE(inFolder);
    EXPECT_EQ(inFolder->code(), catalogue::ErrorCode::ReadOnly);
    EXPECT_TRUE(inFolder->systemError() == EROFS || inFolder->systemError() == EACCES)
        << inFolder->systemError();
    IssueDatabase db(path);
    const std::optional<catalogue::Error> why = db.whyReadOnly();
    ASSERT_TRUE(why);
    EXPECT_EQ(why->code(), catalogue::ErrorCode::ReadOnly);
    EXPECT_EQ(why->systemError(), inFolder->systemError());
    EXPECT_EQ(db.records().names(), (std::vector<std::u16string>{u"Winamp"}));  // it reads on
}
