// Reading whole issues for the browser: per-file failures, the search filter and the
// details lookup, on issue databases the tests create.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "catalogue/catalogueload.h"
#include "catalogue/entrydetails.h"
#include "catalogue/entrysearch.h"
#include "catalogue/issuefolder.h"
#include "catalogue/journalnotice.h"
#include "catalogue/records.h"
#include "jet/adox.h"
#include "testsupport/fixtures.h"
#include "testsupport/records.h"
#include "testsupport/testsupport.h"
#include "text/codepage1254.h"

namespace {

namespace fs = std::filesystem;
using catalogue::EntryForm;
using catalogue::ListEntry;
using catalogue::Record;

// Builds an issue through the record model itself. createIssueDatabase refuses a path that already
// exists, so a test names each file once. `db` is closed when the function returns, which leaves
// the file free for the reading under test; an empty list leaves a readable issue without records.
void makeIssue(const fs::path& file, std::initializer_list<Record> records) {
    catalogue::createIssueDatabase(file);
    catalogue::IssueDatabase db(file);
    for (const Record& r : records) db.add(r);
}

// Makes a file that opens as a database but may lack the table or a column an issue needs. The
// columns are of the same type and size as createIssueDatabase gives them, so a refusal can only
// come from the names.
void makeTable(const fs::path& file, const std::u16string& table,
               std::initializer_list<std::u16string> columns) {
    jet::adox::Table t;
    t.Name = table;
    for (const auto& c : columns) t.columns.Append(c, jet::adox::adVarWChar, 255);
    jet::adox::createDatabase(file, {t});
}

// An empty `text` still creates the file, with no bytes in it, which is a different case from a
// missing file. Binary mode keeps the bytes as given.
void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Gathers what a sink is handed, one push to each vector per entry, so the three stay parallel.
// The function sink() returns holds `this`: the object must stay where it is and outlive the
// reading.
struct Collected {
    std::vector<std::u16string> texts;
    std::vector<std::u16string> issues;
    std::vector<std::size_t> positions;
    catalogue::EntrySink sink() {
        return [this](const ListEntry& e, std::size_t i) {
            texts.push_back(e.text);
            issues.push_back(e.issue);
            positions.push_back(i);
        };
    }
};

TEST(LoadAllIssues, ListsEveryReadableIssueAndCollectsEachFailureWithItsCode) {
    testsupport::TempDir dir;
    makeIssue(dir / "12.MDB", {{u"Oyun-X", u"a"}, {u"Çizim", u"b"}});
    // An issue without records is no failure: it adds neither an entry nor an error below, yet
    // still takes up position 1.
    makeIssue(dir / "13.mdb", {});
    writeText(dir / "20.mdb",
              "this is no database at all, only text that is long enough to fill a header");
    writeText(dir / "21.mdb", "");
    // The two ways a sound database is no issue: 22 has both columns but no tbldata, 23 has
    // tbldata but no progad. Both are expected as NotFound, unlike the Corrupt of the two files
    // that are no database.
    makeTable(dir / "22.mdb", u"baska", {u"progad", u"aciklama"});
    makeTable(dir / "23.mdb", u"tbldata", {u"ad", u"aciklama"});
    makeIssue(dir / "30.mdb", {{u"Sürücü", u"c"}});
    makeIssue(dir / "31.mdb", {});
    fs::remove(dir / "31.mdb");  // gone since the folder was scanned

    auto issues = catalogue::findIssueDatabases(dir.path());
    // Added by hand, because the scan above ran after the file was removed and cannot list it.
    issues.push_back({dir / "31.mdb", u"31"});
    Collected got;
    const auto failures = catalogue::loadAllIssues(issues, got.sink());

    EXPECT_EQ(got.texts, (std::vector<std::u16string>{u"Oyun-X-12", u"Çizim-12", u"Sürücü-30"}));
    EXPECT_EQ(got.issues, (std::vector<std::u16string>{u"12", u"12", u"30"}));
    // A position is the issue's index in `issues`, not a count of entries. The scan gives 12, 13,
    // 20, 21, 22, 23, 30, so both entries of issue 12 carry 0 and the one of issue 30 carries 6,
    // although it is only the third entry.
    EXPECT_EQ(got.positions, (std::vector<std::size_t>{0, 0, 6}));
    struct Expected {
        const char* file;
        catalogue::ErrorCode code;
    };
    const Expected expected[] = {{"20.mdb", catalogue::ErrorCode::Corrupt},
                                 {"21.mdb", catalogue::ErrorCode::Corrupt},
                                 {"22.mdb", catalogue::ErrorCode::NotFound},
                                 {"23.mdb", catalogue::ErrorCode::NotFound},
                                 {"31.mdb", catalogue::ErrorCode::NotFound}};
    // ASSERT, since the loop indexes `expected` by the failures' count and would run past the
    // array if there were more of them. Failures are compared in the order of the issues.
    ASSERT_EQ(failures.size(), std::size(expected));
    for (std::size_t i = 0; i < failures.size(); ++i) {
        SCOPED_TRACE(expected[i].file);
        EXPECT_EQ(failures[i].file.filename(), expected[i].file);
        EXPECT_EQ(failures[i].code, expected[i].code);
        EXPECT_FALSE(failures[i].detail.empty());
    }
}

TEST(LoadAllIssues, AnIssueIsReadWholeOrAddsNothing) {
    testsupport::TempDir dir;
    makeIssue(dir / "1.mdb", {{u"a", u"x"}});
    // Shared by the failing and the succeeding read: an entry left behind by the missing 2.mdb
    // would show up in the comparison after the second.
    Collected got;
    EXPECT_THROW(
        catalogue::readIssueEntries({{dir / "2.mdb", u"2"}}, 0, EntryForm::Plain, got.sink()),
        catalogue::Error);
    catalogue::readIssueEntries({{dir / "1.mdb", u"1"}}, 0, EntryForm::Plain, got.sink());
    EXPECT_EQ(got.texts, std::vector<std::u16string>{u"a"});
    EXPECT_EQ(got.issues, std::vector<std::u16string>{u"1"});

    // A sink that reads another issue meanwhile leaves the entries of the first whole.
    makeIssue(dir / "3.mdb", {{u"uzun bir program adı", u"y"}, {u"b", u"z"}});
    const std::vector<catalogue::IssueFile> issues = {{dir / "3.mdb", u"3"}, {dir / "1.mdb", u"1"}};
    Collected outer, inner;
    // The nested read runs before `e` is used, so `e` must survive it. If both reads shared a
    // buffer, the short name of issue 1 would overwrite the long one of issue 3. Issue 3 has two
    // entries, so the inner read happens twice and collects "a-1" twice.
    catalogue::readIssueEntries(
        issues, 0, EntryForm::Combined, [&](const ListEntry& e, std::size_t i) {
            catalogue::readIssueEntries(issues, 1, EntryForm::Combined, inner.sink());
            outer.sink()(e, i);
        });
    EXPECT_EQ(outer.texts, (std::vector<std::u16string>{u"uzun bir program adı-3", u"b-3"}));
    EXPECT_EQ(inner.texts, (std::vector<std::u16string>{u"a-1", u"a-1"}));
}

TEST(LoadAllIssues, ManyIssuesReadAheadComeInTheirOrderWithTheirFoldedNames) {
    // More issues than the readers hold at a time, every seventh one unreadable.
    const auto ascii = [](const std::string& text) {
        // One UTF-16 unit per char, right for ASCII only; it is given nothing but digits.
        return std::u16string(text.begin(), text.end());
    };
    testsupport::TempDir dir;
    std::vector<catalogue::IssueFile> issues;
    std::vector<std::vector<std::u16string>> expected;
    for (int i = 0; i < 45; ++i) {
        const std::u16string n = ascii(std::to_string(i));
        const fs::path file = dir / (std::to_string(i) + ".mdb");
        issues.push_back({file, n});
        // A slot for unreadable issues too, so that `expected` can be indexed by the issue's
        // number.
        expected.emplace_back();
        if (i % 7 == 3) {
            writeText(file, "no database");
            continue;
        }
        catalogue::createIssueDatabase(file);
        catalogue::IssueDatabase db(file);
        // From none to three records an issue: issue 8 has none, issue 5 one, issue 7 three. Those
        // without records must still be handed to the sink.
        for (int r = 0; r < i % 4; ++r) {
            // The name carries the issue's and the record's number, as in "ılık şarkı 6/1", so
            // names handed over under the wrong issue or in the wrong order fail the comparison.
            expected.back().push_back(u"ılık şarkı " + n + u"/" + ascii(std::to_string(r)));
            db.add({expected.back().back(), u"x"});
        }
    }
    std::vector<std::size_t> order;
    const auto failures = catalogue::loadAllIssueNames(
        issues, catalogue::NameForm::StoredAndFolded,
        [&](std::size_t issue, const catalogue::IssueNames& read) {
            // Written without a lock: the test counts on the sink being called by one thread at a
            // time, however many read.
            order.push_back(issue);
            std::vector<std::u16string> names;
            std::size_t at = 0;
            // The names lie end to end in one string and `lengths` cuts them apart. For issue 6
            // the lengths are 14 and 14, so the second name starts at 14 and `at` ends at 28. The
            // folded names are cut by the same numbers, which holds only while folding keeps each
            // name's length.
            for (std::size_t length : read.lengths) {
                names.push_back(read.names.substr(at, length));
                EXPECT_EQ(read.folded.substr(at, length), catalogue::foldText(names.back()));
                at += length;
            }
            // The lengths must use up the whole string: a character belonging to no name would be
            // missed by the loop.
            EXPECT_EQ(at, read.names.size());
            EXPECT_EQ(read.folded.size(), read.names.size());
            // The code page's bytes of the folded names, exactly when they all fit it.
            std::vector<unsigned char> bytes(read.folded.size());
            const bool fits = text::writeCodePage1254(read.folded, bytes.data());
            EXPECT_EQ(read.foldedBytes, fits ? bytes : std::vector<unsigned char>()) << issue;
            EXPECT_EQ(names, expected[issue]) << "issue " << issue;
        });
    std::vector<std::size_t> readable, unreadable;
    // The same rule that spoiled the files: 3, 10, 17, 24, 31 and 38 are unreadable, the other 39
    // are readable.
    for (std::size_t i = 0; i < issues.size(); ++i)
        (i % 7 == 3 ? unreadable : readable).push_back(i);
    // Readers may finish in another order; the sink must still see the issues in ascending order,
    // the unreadable ones left out.
    EXPECT_EQ(order, readable);
    ASSERT_EQ(failures.size(), unreadable.size());
    for (std::size_t k = 0; k < failures.size(); ++k) {
        EXPECT_EQ(failures[k].file, issues[unreadable[k]].path);
        EXPECT_EQ(failures[k].code, catalogue::ErrorCode::Corrupt);
    }

    // A sink that throws ends the reading: the exception comes out, nothing more is handed over.
    std::size_t handed = 0;
    EXPECT_THROW(catalogue::loadAllIssueNames(issues, catalogue::NameForm::Stored,
                                              [&](std::size_t issue, const catalogue::IssueNames&) {
                                                  // Counted before the throw, so issue 20 is itself
                                                  // among those handed over.
                                                  ++handed;
                                                  if (issue == 20) throw std::runtime_error("stop");
                                              }),
                 std::runtime_error);
    EXPECT_EQ(handed, 18u);  // issues 0 to 20 less the unreadable 3, 10 and 17
}

// The journal troubles met by the reader threads reach the record model's notices, each file
// once, whatever thread read it.
TEST(LoadAllIssues, JournalNoticesComeFromTheReaderThreadsOnceAFile) {
    // Collecting has to be on before the troubled files are read, and what earlier tests left is
    // taken away, or it would count as noticed here.
    catalogue::collectJournalNotices();
    catalogue::takeNewJournalNotices();  // none from before
    testsupport::TempDir dir;
    std::vector<catalogue::IssueFile> issues;
    std::set<fs::path> troubled;
    for (int i = 0; i < 24; ++i) {
        const std::string n = std::to_string(i);
        const fs::path file = dir / (n + ".mdb");
        issues.push_back({file, std::u16string(n.begin(), n.end())});
        catalogue::createIssueDatabase(file);
        // The temporary is closed at the end of the statement, before any trouble is placed beside
        // the file.
        catalogue::IssueDatabase(file).add({u"kayıt", u"x"});
        // Of the 24 files, 8 are left as they are, 8 get a foreign journal and 8 a mark without
        // its journal, so 16 are in `troubled`.
        if (i % 3 == 0) continue;
        testsupport::leaveJournalTrouble(
            file, i % 3 == 1 ? testsupport::JournalTrouble::ForeignJournal
                             : testsupport::JournalTrouble::MarkWithoutJournal);
        troubled.insert(file);
    }
    // The second round reads the same files again and must bring no notice. In both rounds a
    // journal trouble is no failure to load: all 24 issues are still read.
    for (int round = 0; round < 2; ++round) {
        std::size_t read = 0;
        const auto failures = catalogue::loadAllIssueNames(
            issues, catalogue::NameForm::Stored,
            [&](std::size_t, const catalogue::IssueNames&) { ++read; });
        EXPECT_TRUE(failures.empty());
        EXPECT_EQ(read, issues.size());
        std::set<fs::path> noticed;
        // insert() tells by `second` whether the file was new, so a file noticed twice within a
        // round fails here. A set is compared because the order among the reader threads is not
        // what is tested.
        for (const auto& n : catalogue::takeNewJournalNotices())
            EXPECT_TRUE(noticed.insert(n.file).second) << n.file;
        EXPECT_EQ(noticed, round == 0 ? troubled : std::set<fs::path>{});
    }
}

TEST(EntrySearch, MatchesAnywhereByTheSearchRule) {
    const std::vector<std::u16string> entries = {
        u"WinZip-12",        u"winamp-13",        u"",         u"Bulunamadı.",
        u"İzmir Rehberi-12", u"Ses Kaydedici-12", u"Sesli-13", u"ılık-7"};
    std::vector<std::u16string> folded;
    // The matcher takes the searched text as typed but the entry already folded, so the entries
    // are folded once, ahead of all the cases.
    for (const auto& e : entries) folded.push_back(catalogue::foldText(e));
    struct Case {
        std::u16string text;
        std::vector<std::size_t> hits;
    };
    // The hits are indexes into `entries`, ascending as the loop finds them. Index 2, the empty
    // entry, is in none of them.
    const Case cases[] = {
        {u"WZ", {}},
        {u"winzip", {0}},  // small letters find capitals
        {u"WİN", {0, 1}},  // and capitals small letters: i, ı, I and İ are one letter
        {u"WIN", {0, 1}},
        {u"wınzıp", {0}},
        {u"-12", {0, 4, 5}},           // the issue part of combined entries counts
        {u"-", {0, 1, 4, 5, 6, 7}},    // every combined entry
        {u"", {0, 1, 3, 4, 5, 6, 7}},  // an empty text keeps every entry but the empty one
        {u"ses ", {5}},                // a trailing space is a character of its own
        {u"ama", {3}},                 // "Bulunamadı." is an entry like the others
        {u"izmir", {4}},
        {u"ILIK", {7}},
        {u"w*", {}},  // no wildcards
    };
    for (const Case& c : cases) {
        // Narrows each UTF-16 unit to a char, so Turkish letters come out garbled; it only labels
        // a failure.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        const catalogue::TextMatcher matcher(c.text);
        std::vector<std::size_t> hits;
        for (std::size_t i = 0; i < folded.size(); ++i)
            if (matcher.matches(folded[i])) hits.push_back(i);
        EXPECT_EQ(hits, c.hits);
    }
}

// Each text finds both spellings of its word.
TEST(EntrySearch, TurkishPairsFindBothSpellings) {
    const struct {
        // `text` is what is typed; `small` and `capital` are two stored spellings that it must
        // both find, whichever case it is typed in itself.
        std::u16string text, small, capital;
    } pairs[] = {
        {u"ış", u"ışık Yazılım", u"IŞIK Yazılım"},
        {u"IŞ", u"ışık Yazılım", u"IŞIK Yazılım"},
        {u"istanbul", u"istanbul haritası", u"İstanbul Haritası"},
        {u"İSTANBUL", u"istanbul haritası", u"İSTANBUL HARİTASI"},
        {u"öğrenci", u"öğrenci takvimi", u"ÖĞRENCİ Takvimi"},
        {u"ÇİÇEK", u"çiçek sepeti", u"ÇİÇEK SEPETİ"},
        {u"αβγ", u"αβγ", u"ΑΒΓ"},  // Greek
        {u"жук", u"жук", u"ЖУК"},  // Cyrillic
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(std::string(p.capital.begin(), p.capital.end()));
        const catalogue::TextMatcher matcher(p.text);
        EXPECT_TRUE(matcher.matches(catalogue::foldText(p.capital)));
        EXPECT_TRUE(matcher.matches(catalogue::foldText(p.small)));
    }
}

// Entries kept compactly (SearchTexts: code page bytes, or UTF-16 for a form outside the code
// page), each cut into a head and an ending at every place: the text is found exactly where it
// is found in the whole entry, in the head, in the ending or across both.
TEST(EntrySearch, SearchTextsAndEndingsFindWhatTheWholeEntryHolds) {
    const std::vector<std::u16string> entries = {
        u"WinZip-12",
        u"Ağ İzleyici-13",
        u"µ-Wert ÿ",
        u"Žurnal-Ж",
        u"ışık",
        u"",
        u"Ses Kaydedici ve uzun bir ad, on altıdan uzun-2009"};
    const std::vector<std::u16string> texts = {u"",      u"i",      u"-1",          u"zip-1",
                                               u"ıZLEY", u"Μ",      u"ÿ",           u"l-ж",
                                               u"Ž",     u"uzun-2", u"ad, on altı", u"yok"};
    for (const std::u16string& entry : entries) {
        // Up to and including the size, so that the head and the ending are each empty once; the
        // empty entry gets one round with both empty.
        for (std::size_t cut = 0; cut <= entry.size(); ++cut) {
            // A new store for each cut, so that it holds this one head and nothing of the round
            // before.
            catalogue::SearchTexts kept;
            const bool folded = cut % 2 == 0;  // given folded, or folded by the store
            const std::u16string head = entry.substr(0, cut);
            const catalogue::SearchTexts::Ref ref =
                kept.append(folded ? catalogue::foldText(head) : head, folded);
            const std::u16string ending = catalogue::foldText(entry.substr(cut));
            for (const std::u16string& text : texts) {
                // The indexes come from the addresses of the loop variables, which works only
                // because both loops go by reference.
                SCOPED_TRACE(std::to_string(cut) + " " + std::to_string(&text - texts.data()) +
                             " in entry " + std::to_string(&entry - entries.data()));
                // The answer for the uncut entry, the same at every cut. With "WinZip-12" cut at 7
                // the head is "WinZip-" and the ending "12", so "-1" lies in neither and is found
                // only across the seam.
                const bool expected =
                    catalogue::entryMatches(catalogue::foldText(entry), catalogue::foldText(text));
                const catalogue::TextMatcher matcher(text);
                EXPECT_EQ(matcher.matches(kept, ref, ending), expected);
            }
        }
    }
}

TEST(EntryDetails, FindsTheStoredNameAndNothingForAGoneRecord) {
    testsupport::TempDir dir;
    makeIssue(dir / "7.mdb", {{u"  Boşluklu  ", u"baştaki ve sondaki boşluklar"},
                              {u"O'Reilly", u"kesme işareti"},
                              {u"Aynı", u"ilk"},
                              {u"aynı", u"ikinci"}});
    // A `description` of nullopt means that no record may be found.
    struct Case {
        std::u16string name;
        std::optional<std::u16string> description;
    };
    const Case cases[] = {
        {u"  Boşluklu  ", u"baştaki ve sondaki boşluklar"},
        {u"  Boşluklu", u"baştaki ve sondaki boşluklar"},  // trailing blanks do not count
        {u"O'Reilly", u"kesme işareti"},
        {u"aynı", u"ilk"},  // the first of two equal names
        {u"Bulunamadı.", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        const auto record = catalogue::lookUpRecord(dir / "7.mdb", c.name);
        // ASSERT, so that the description is read below only when the record and the expected text
        // both exist.
        ASSERT_EQ(record.has_value(), c.description.has_value());
        if (record) {
            EXPECT_EQ(record->aciklama, *c.description);
        }
    }
    // Deletes through a database of its own, closed with the statement; the next lookup must see
    // the file as it is now. A record that is gone gives an empty result, while a file that is not
    // there throws.
    testsupport::removeRecord(catalogue::IssueDatabase(dir / "7.mdb"), u"O'Reilly");
    EXPECT_FALSE(catalogue::lookUpRecord(dir / "7.mdb", u"O'Reilly").has_value());
    EXPECT_THROW(catalogue::lookUpRecord(dir / "8.mdb", u"x"), catalogue::Error);
}

}  // namespace
