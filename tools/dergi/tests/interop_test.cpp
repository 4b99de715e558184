// Files our engine writes, read by the independent readers: mdbtools (mdb-tables, mdb-schema,
// mdb-export) and mdb-reader must read exactly what our reader reads, and the structural
// check must pass. A randomized run compares all three with a plain model at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "catalogue/records.h"
#include "dergi/commands.h"
#include "testsupport/errorcode.h"
#include "testsupport/fixtures.h"
#include "testsupport/readers.h"
#include "testsupport/records.h"
#include "testsupport/testsupport.h"
#include "text/utf.h"

namespace {

namespace fs = std::filesystem;
using catalogue::Record;
using Rows = std::vector<std::pair<std::string, std::string>>;

std::string u8(const std::u16string& s) {
    return text::utf16ToUtf8(s);
}

// Reads the table through the dump command, not through the library, so the command's JSON is
// tested as well. The rows keep their storage order. The values are taken by position, name first,
// and a null would make the conversion to a string throw.
Rows oursOf(const fs::path& file) {
    std::ostringstream out, err;
    EXPECT_EQ(dergi::runCommand({"dump", file.string(), "tbldata"}, out, err), 0) << err.str();
    const nlohmann::json dump = nlohmann::json::parse(out.str());
    Rows rows;
    for (const auto& r : dump["tables"][0]["rows"]) rows.emplace_back(r[0], r[1]);
    return rows;
}

// A table as text: the column names, then one line of values per row (null as "<null>").
using testsupport::Lines;

// A table without records still gives the line with its column names, so an empty result can only
// mean that the reader failed.
Lines mdbReaderTable(const fs::path& file) {
    Lines lines = testsupport::mdbReaderTable(file, "tbldata");
    EXPECT_FALSE(lines.empty()) << "mdb-reader could not read " << file;
    return lines;
}

Rows mdbReaderOf(const fs::path& file) {
    Rows rows;
    Lines lines = mdbReaderTable(file);
    for (std::size_t i = 1; i < lines.size(); ++i) rows.emplace_back(lines[i][0], lines[i][1]);
    return rows;
}

Lines mdbExportTable(const fs::path& file) {
    Lines lines = testsupport::mdbExportTable(file, "tbldata");
    EXPECT_FALSE(lines.empty()) << "mdb-export could not read " << file;
    return lines;
}

Rows mdbExportOf(const fs::path& file) {
    Rows rows;
    Lines lines = mdbExportTable(file);
    // A line without exactly two values can't be a record of this table. It is left out here, and
    // the comparison then reports the differing number of rows.
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (lines[i].size() == 2) rows.emplace_back(lines[i][0], lines[i][1]);
    return rows;
}

// Compares row lists, reporting the first difference rather than both lists whole.
void expectSameRows(const Rows& got, const Rows& want, const char* what) {
    EXPECT_EQ(got.size(), want.size()) << what;
    // A differing count doesn't end the comparison: the rows both lists have are still gone
    // through, which shows where they part.
    for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i)
        if (got[i] != want[i]) {
            ADD_FAILURE() << what << ": row " << i << " is (" << got[i].first << ", "
                          << got[i].second << "), want (" << want[i].first << ", " << want[i].second
                          << ")";
            return;
        }
}

// The model keeps the order in which the test made its changes, which need not be the storage
// order, so both sides are sorted for the first comparison. The other readers are compared with
// ours unsorted, which also proves that all of them find the rows in the same order.
void expectAllReadersAgree(const fs::path& file, const Rows& model) {
    Rows ours = oursOf(file);
    Rows sortedOurs = ours, sortedModel = model;
    std::sort(sortedOurs.begin(), sortedOurs.end());
    std::sort(sortedModel.begin(), sortedModel.end());
    expectSameRows(sortedOurs, sortedModel, "our reader against the model");
    expectSameRows(mdbReaderOf(file), ours, "mdb-reader against our reader");
    expectSameRows(mdbExportOf(file), ours, "mdb-export against our reader");
    std::string tables, schema;
    testsupport::runCommand("mdb-tables -1 " + testsupport::shellQuote(file.string()), &tables);
    testsupport::runCommand("mdb-schema " + testsupport::shellQuote(file.string()), &schema);
    // One line means that the table of records is the only one mdb-tables shows.
    EXPECT_EQ(tables, "tbldata\n");
    EXPECT_NE(schema.find("[progad]\t\t\tText (255)"), std::string::npos) << schema;
    EXPECT_NE(schema.find("[aciklama]\t\t\tText (255)"), std::string::npos) << schema;
    std::ostringstream out, err;
    EXPECT_EQ(dergi::runCommand({"check", file.string()}, out, err), 0) << out.str() << err.str();
}

TEST(Interop, TurkishTextLongValuesManyPagesDeletesAndGrowingUpdates) {
    REQUIRE_READERS();
    testsupport::TempDir dir;
    const fs::path file = dir / "Sayı 12.mdb";
    catalogue::createIssueDatabase(file);
    catalogue::IssueDatabase db(file);
    Rows model;
    // Each change goes to the database and to the model together, and the two have to stay in step
    // for the comparison at the end to mean anything.
    auto add = [&](std::u16string name, std::u16string desc) {
        db.add({name, desc});
        model.emplace_back(u8(name), u8(desc));
    };
    add(u"Ağ İzleyici", u"Çağrı, şifre ve ığdır: ÖÜ öü İı");
    add(u"O'Reilly \"Okuyucu\"", u"kesme ' ve tırnak \" işaretleri");
    // The longest texts a Text(255) column takes, in letters outside ASCII.
    add(std::u16string(255, u'ş'), std::u16string(255, u'Ğ'));
    add(u"a-b-c", u"çizgili - ad");
    for (int i = 0; i < 300; ++i) {
        std::string n = "Program " + std::to_string(i);
        // The lengths run from 30 to 229 characters, so the rows differ in size and fill many
        // pages.
        add(text::utf8ToUtf16(n), std::u16string(std::size_t(30 + i % 200), u"çğıöşü"[i % 6]));
    }
    // Deletes the records 0, 7, 14 and so on up to 294, 43 in all, which leaves gaps spread over
    // the pages.
    for (int i = 0; i < 300; i += 7) {
        std::u16string n = text::utf8ToUtf16("Program " + std::to_string(i));
        testsupport::removeRecord(db, n);
        model.erase(
            std::find_if(model.begin(), model.end(), [&](auto& r) { return r.first == u8(n); }));
    }
    for (int i = 1; i < 300; i += 5) {
        std::u16string n = text::utf8ToUtf16("Program " + std::to_string(i));
        // These were deleted above. For example, 21 is reached by this loop and is a multiple of
        // 7, and changing it would look for a record that is gone.
        if (i % 7 == 0) continue;
        // No description made by the loop is longer than 229 characters, so 255 makes each changed
        // row grow, in pages that are already filled.
        std::u16string grown(255, u'Ü');
        testsupport::changeRecord(db, n, {n, grown});
        std::find_if(model.begin(), model.end(), [&](auto& r) {
            return r.first == u8(n);
        })->second = u8(grown);
    }
    // The database is still open here, so what was changed must already be readable in the file
    // without closing it.
    expectAllReadersAgree(file, model);
}

TEST(Interop, ATableOutgrowingOneInlineUsageMapGetsAReferenceMap) {
    REQUIRE_READERS();
    testsupport::TempDir dir;
    const fs::path file = dir / "büyük.mdb";
    catalogue::createIssueDatabase(file);
    // Rows of 255 + 255 characters: three to a page, so 1600 rows need more than the 512
    // pages one inline map row can cover.
    std::string csv = "progad,aciklama\n";
    Rows model;
    // The number in front makes each name differ, and with the 250 letters it has 251 to 254
    // characters, within the 255 allowed. At three rows a page, 1600 rows take at least 534 pages.
    for (int i = 0; i < 1600; ++i) {
        std::string name = std::to_string(i) + std::string(250, 'n');
        std::string desc = u8(std::u16string(255, u"çğıöşü"[i % 6]));
        csv += name + "," + desc + "\n";
        model.emplace_back(name, desc);
    }
    testsupport::writeFile(dir / "rows.csv", std::vector<unsigned char>(csv.begin(), csv.end()));
    std::ostringstream out, err;
    ASSERT_EQ(dergi::runCommand({"import", file.string(), (dir / "rows.csv").string()}, out, err),
              0)
        << err.str();
    catalogue::IssueDatabase db(file);
    // One add and one delete after the import show that the table can still be changed once its
    // map has its other form.
    db.add({u"son", u"kayıt"});
    model.emplace_back("son", "kayıt");
    testsupport::removeRecord(db, text::utf8ToUtf16(model[0].first));
    model.erase(model.begin());
    EXPECT_EQ(oursOf(file), model);  // storage order: import order, the last add at the end
    expectAllReadersAgree(file, model);
}

TEST(Interop, RandomChangesAgainstAModel) {
    REQUIRE_READERS();
    testsupport::TempDir dir;
    const fs::path file = dir / "rastgele.mdb";
    catalogue::createIssueDatabase(file);
    catalogue::IssueDatabase db(file);
    // The seed is fixed and the numbers are cut down with a plain remainder, because the standard
    // fixes the output of this generator but not that of its distributions. A failure therefore
    // comes back on each run and with each library.
    std::mt19937 random(20261222);
    std::vector<Record> model;
    int serial = 0;
    auto text = [&](std::size_t length) {
        static const std::u16string letters =
            u"abcçdefgğhıijklmnoöprsştuüvyzABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ '-.0123456789";
        std::u16string s;
        for (std::size_t i = 0; i < length; ++i) s.push_back(letters[random() % letters.size()]);
        return s;
    };
    for (int op = 0; op < 2000; ++op) {
        // Of the ten values, 0 to 4 add, 5 to 7 change and 8 and 9 delete, so the table grows on
        // the whole. An empty model always adds, which also keeps the remainders below from
        // dividing by zero.
        int kind = int(random() % 10);
        if (model.empty() || kind < 5) {
            // The serial number sets the names apart, and the random part gives up to 39 more
            // characters. Descriptions have 1 to 255 characters and so are never empty. The braces
            // have the name made before the description, which keeps the random numbers in a fixed
            // order.
            Record r{u"#" + text::utf8ToUtf16(std::to_string(serial++)) + text(random() % 40),
                     text(1 + random() % 255)};
            db.add(r);
            model.push_back(r);
        } else if (kind < 8) {
            Record& r = model[random() % model.size()];
            // The name stays as it is, and only the description is replaced by one of another
            // length, so rows both shrink and grow.
            Record now{r.progad, text(1 + random() % 255)};
            testsupport::changeRecord(db, r.progad, now);
            r = now;
        } else {
            std::size_t i = random() % model.size();
            testsupport::removeRecord(db, model[i].progad);
            model.erase(model.begin() + std::ptrdiff_t(i));
        }
    }
    Rows rows;
    for (const Record& r : model) rows.emplace_back(u8(r.progad), u8(r.aciklama));
    expectAllReadersAgree(file, rows);
}

// --- dergi change and delete, and texts as long as their columns take

struct ToolRun {
    int status;
    std::string out, err;
};

ToolRun dergiRun(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = dergi::runCommand(args, out, err);
    return {status, out.str(), err.str()};
}

// mdb-export writes at most the first 199,999 bytes of a long value.
constexpr std::size_t kMdbExportLongValueBytes = 199999;

// Here the order counts for all three readers: each must give the expected rows in storage order,
// without sorting.
void expectReadersReadOurs(const fs::path& file, const Rows& want) {
    expectSameRows(oursOf(file), want, "our reader against the expected rows");
    expectSameRows(mdbReaderOf(file), want, "mdb-reader against the expected rows");
    Rows exported = mdbExportOf(file);
    for (std::size_t i = 0; i < std::min(exported.size(), want.size()); ++i) {
        std::string& description = exported[i].second;
        // A long value counts as correct if mdb-export stopped within four bytes of its limit, the
        // room one UTF-8 character may need, and what it wrote is the beginning of the expected
        // text. Anything else is left as it is, so that the comparison below reports it.
        if (description.size() + 4 > kMdbExportLongValueBytes &&
            want[i].second.size() > kMdbExportLongValueBytes &&
            want[i].second.compare(0, description.size(), description) == 0)
            description = want[i].second;  // cut where mdb-export cuts, and the same so far
    }
    expectSameRows(exported, want, "mdb-export against the expected rows");
    // Jackcess walks every index of the table and finds every row through each.
    if (!testsupport::jackcessClassPath().empty()) {
        // This runs only where Jackcess is set up; elsewhere the other readers have to do.
        std::string out;
        EXPECT_EQ(testsupport::runJackcess(
                      testsupport::sharedDir() / "tools" / "jackcess" / "JackIndex.java",
                      {file.string(), "tbldata"}, &out),
                  0)
            << out;
    }
    const ToolRun check = dergiRun({"check", file.string()});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
}

// Each step acts on the first record, in the table's order, that the editor's selection of the
// entry NAME shows: Jet's comparison (letter case, blanks at the ends disregarded), then the
// name as it stands. A step that is refused exits 1 with its reason and leaves the file as it
// was.
TEST(Interop, ChangeAndDeleteActOnTheRecordTheEditorShowsForTheName) {
    REQUIRE_READERS();
    testsupport::TempDir dir;
    const fs::path file = dir / "Sayı 7.mdb";
    catalogue::createIssueDatabase(file);
    // Four of the names differ only in case and blanks, which makes it matter which record a step
    // takes. After the first step " Nero " takes "NERO ". Then "nero" passes over "  Nero", whose
    // blanks in front count, and takes the last record.
    Rows rows = {{"Nero", "a"}, {"NERO ", "b"}, {"  Nero", "c"}, {"Gimp", "d"}, {"nero", "e"}};
    for (const auto& [name, description] : rows)
        ASSERT_EQ(dergiRun({"add", file.string(), name, description}).status, 0);
    const std::string longName(256, 'n');
    struct Step {
        std::vector<std::string> args;  // after the file
        Rows after;                     // empty: refused, nothing written
        const char* reason = "";        // in the refusal
    } steps[] = {
        {{"change", "nero", "Nero 7", "iki\r\nsatır"},
         {{"Nero 7", "iki\r\nsatır"},
          {"NERO ", "b"},
          {"  Nero", "c"},
          {"Gimp", "d"},
          {"nero", "e"}}},
        {{"delete", " Nero "},
         {{"Nero 7", "iki\r\nsatır"}, {"  Nero", "c"}, {"Gimp", "d"}, {"nero", "e"}}},
        {{"delete", "nero"}, {{"Nero 7", "iki\r\nsatır"}, {"  Nero", "c"}, {"Gimp", "d"}}},
        // No "Nero" is left once blanks are disregarded; the name as stored still finds it.
        {{"delete", "  Nero"}, {{"Nero 7", "iki\r\nsatır"}, {"Gimp", "d"}}},
        {{"delete", "Nero"}, {}, "no record named \"Nero\""},
        {{"change", "Nero", "a", "b"}, {}, "no record named \"Nero\""},
        {{"change", "Gimp", longName, "d"}, {}, "256 characters (255 at most)"},
        {{"change", "Gimp", "Gimp", std::string(256, 'd')}, {}, "256 characters (255 at most)"},
        {{"change", "Gimp", "Gimp", ""}, {}, "an empty field"},
        {{"change", "Gimp", "iki\nsatır", "d"}, {}, "a line break"},
        {{"delete", "G\xFFimp"}, {}, "invalid UTF-8"},
        {{"change", "gimp", "GIMP 2", "resim"}, {{"Nero 7", "iki\r\nsatır"}, {"GIMP 2", "resim"}}},
    };
    // Holds the rows expected at this point. A refused step doesn't touch it, so the reading after
    // such a step must give the same rows as before.
    Rows now = rows;
    for (const Step& step : steps) {
        // The steps are written without the file, which goes in after the command: "delete",
        // "nero" becomes "delete", the file, "nero".
        std::vector<std::string> args = {step.args[0], file.string()};
        args.insert(args.end(), step.args.begin() + 1, step.args.end());
        const auto before = testsupport::readFile(file);
        const ToolRun run = dergiRun(args);
        SCOPED_TRACE(step.args[0] + " " + step.args[1]);
        if (step.after.empty()) {
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find(step.reason), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;  // one line
            // The whole file is compared byte for byte, which also catches a write that leaves the
            // rows alone.
            EXPECT_EQ(testsupport::readFile(file), before);
        } else {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out, "");
            now = step.after;
        }
        EXPECT_EQ(oursOf(file), now);
    }
    expectReadersReadOurs(file, now);
    // Wrong use: the usage, exit 2.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"change", file.string(), "Gimp", "x"},
          {"delete", file.string()},
          {"delete", file.string(), "a", "b"}}) {
        const ToolRun run = dergiRun(wrong);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("usage: dergi " + wrong[0]), std::string::npos) << run.err;
    }
    // A missing file is a failure of the work and not wrong use, so it gives 1 where the lines
    // above give 2.
    const ToolRun missing = dergiRun({"delete", (dir / "yok.mdb").string(), "Gimp"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("yok.mdb"), std::string::npos) << missing.err;
}

// A unique index on progad: a change to a name another record has is refused, naming the
// index, and the file stays as it was; a delete and a rename keep the index whole.
TEST(Interop, ChangeAndDeleteKeepAUniqueIndex) {
    REQUIRE_READERS();
    REQUIRE_CORPUS();
    testsupport::TempDir dir;
    const fs::path file = testsupport::copyInto(
        testsupport::sharedDir() / "corpus" / "issue-shapes" / "issue-unique-progad.mdb",
        dir.path());
    // The copy may have come without write permission, and the changes below need it.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    Rows rows = oursOf(file);
    // The test uses the first two records and the one that moves up to second place after the
    // delete.
    ASSERT_GE(rows.size(), 3u);
    const auto before = testsupport::readFile(file);
    // The first record is to take the name of the second, which the index already holds.
    const ToolRun duplicate =
        dergiRun({"change", file.string(), rows[0].first, rows[1].first, "kopya"});
    EXPECT_EQ(duplicate.status, 1);
    EXPECT_NE(duplicate.err.find("duplicate key"), std::string::npos) << duplicate.err;
    EXPECT_EQ(testsupport::readFile(file), before);
    ASSERT_EQ(dergiRun({"change", file.string(), rows[0].first, "Yepyeni Ad", "yeni"}).status, 0);
    rows[0] = {"Yepyeni Ad", "yeni"};
    // The name is copied out because its row is erased from the list before the name is used
    // again.
    const std::string freed = rows[1].first;
    ASSERT_EQ(dergiRun({"delete", file.string(), freed}).status, 0);
    // From here rows[1] is what was the third record. It takes the freed name, which works only if
    // the delete removed the old key from the index.
    rows.erase(rows.begin() + 1);
    // The freed name can be taken again.
    ASSERT_EQ(dergiRun({"change", file.string(), rows[1].first, freed, "x"}).status, 0);
    rows[1] = {freed, "x"};
    expectReadersReadOurs(file, rows);
}

// A field holds what its own column holds: a Text(n) column n characters, a Memo Jet's
// limit. Every record of the Access-shaped file with a Memo description can be renamed and
// keeps its description, however long; add, import and change take descriptions far past
// 255 characters there, and a Text(40) column takes 40 and refuses 41.
TEST(Interop, FieldsHoldWhatTheirColumnsHold) {
    REQUIRE_READERS();
    REQUIRE_CORPUS();
    testsupport::TempDir dir;
    const fs::path memo = testsupport::copyInto(
        testsupport::sharedDir() / "corpus" / "issue-shapes" / "issue-memo.mdb", dir.path());
    fs::permissions(memo, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(catalogue::IssueDatabase(memo).fieldLimits(),
              (catalogue::FieldLimits{255, catalogue::kMaxMemoChars}));
    Rows rows = oursOf(memo);
    std::size_t longOnes = 0;
    for (auto& [name, description] : rows) {
        // Lengths are counted in UTF-16 units, as the column counts them, and not in UTF-8 bytes,
        // which would count Turkish letters twice.
        longOnes += text::utf8ToUtf16(description).size() > 255;
        const std::string renamed = "Yeni " + name;
        const ToolRun run = dergiRun({"change", memo.string(), name, renamed, description});
        ASSERT_EQ(run.status, 0) << name << ": " << run.err;
        name = renamed;
    }
    // Makes sure that the file really has descriptions past 255 characters; without them the loop
    // would prove nothing about long values.
    EXPECT_GE(longOnes, 9u);
    // Through the record model as the editor goes: the shown record changed, its text kept.
    {
        catalogue::IssueDatabase db(memo);
        auto shown = db.show(text::utf8ToUtf16(rows[1].first));
        ASSERT_TRUE(shown);
        // Only the name of the copy is changed, so the description passes through the record model
        // whole. The block closes the database before the commands below open the file.
        catalogue::Record now = shown->record();
        now.progad += u" 2";
        shown->change(now);
        rows[1].first = u8(now.progad);
    }
    std::string huge;
    // Each line has 16 characters and the digits of its number, 408,890 characters in all. That is
    // past what mdb-export writes, so the comparison at the end goes through its rule for cut
    // values.
    for (int i = 0; i < 20000; ++i) huge += "Satır " + std::to_string(i) + ": ığüşöç\r\n";
    ASSERT_GT(text::utf8ToUtf16(huge).size(), 300000u);
    ASSERT_EQ(dergiRun({"change", memo.string(), rows[2].first, rows[2].first, huge}).status, 0);
    rows[2].second = huge;
    ASSERT_EQ(dergiRun({"add", memo.string(), "Uzun", huge}).status, 0);
    rows.emplace_back("Uzun", huge);
    // The text has line breaks, so it stands in quotes; it has no quotes of its own that would
    // need doubling.
    const std::string csv = "progad,aciklama\r\nİçe Aktarılan,\"" + huge + "\"\r\n";
    testsupport::writeFile(dir / "uzun.csv", std::vector<unsigned char>(csv.begin(), csv.end()));
    const ToolRun imported = dergiRun({"import", memo.string(), (dir / "uzun.csv").string()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    rows.emplace_back("İçe Aktarılan", huge);
    // The name's column is still Text(255).
    const ToolRun tooLong = dergiRun({"change", memo.string(), "Uzun", std::string(256, 'n'), "x"});
    EXPECT_EQ(tooLong.status, 1);
    EXPECT_NE(tooLong.err.find("256 characters (255 at most)"), std::string::npos) << tooLong.err;
    expectReadersReadOurs(memo, rows);

    const fs::path narrow = dir / "dar.mdb";
    testsupport::makeDatabaseWithTable(narrow, u"tbldata", {u"progad", u"aciklama"}, 40);
    EXPECT_EQ(catalogue::IssueDatabase(narrow).fieldLimits(), (catalogue::FieldLimits{40, 40}));
    // This letter takes two bytes in UTF-8. The add below therefore shows that the limit counts
    // characters: 40 of them fit, although they are 80 bytes.
    const std::string forty = u8(std::u16string(40, u'ş'));
    ASSERT_EQ(dergiRun({"add", narrow.string(), forty, forty}).status, 0);
    const auto before = testsupport::readFile(narrow);
    for (const std::vector<std::string>& refused :
         {std::vector<std::string>{"add", narrow.string(), forty + "x", "d"},
          {"add", narrow.string(), "a", forty + "x"},
          {"change", narrow.string(), forty, forty, forty + "x"}}) {
        const ToolRun run = dergiRun(refused);
        EXPECT_EQ(run.status, 1) << refused[0];
        EXPECT_NE(run.err.find("41 characters (40 at most)"), std::string::npos) << run.err;
    }
    testsupport::writeFile(dir / "dar.csv", [&] {
        const std::string text = "progad,aciklama\na," + forty + "x\n";
        return std::vector<unsigned char>(text.begin(), text.end());
    }());
    const ToolRun narrowImport = dergiRun({"import", narrow.string(), (dir / "dar.csv").string()});
    EXPECT_EQ(narrowImport.status, 1);
    EXPECT_NE(narrowImport.err.find("line 2"), std::string::npos) << narrowImport.err;
    EXPECT_EQ(testsupport::readFile(narrow), before);
    catalogue::IssueDatabase db(narrow);
    auto shown = db.show(text::utf8ToUtf16(forty));
    ASSERT_TRUE(shown);
    // The same limit holds below the commands: changing a shown record and adding one through the
    // library are both refused with an error code, and the file stays as it was.
    EXPECT_EQ(testsupport::errorCodeOf<catalogue::Error>([&] {
                  shown->change({u"a", std::u16string(41, u'x')});
              }),
              catalogue::ErrorCode::InvalidArgument);
    EXPECT_EQ(testsupport::errorCodeOf<catalogue::Error>([&] {
                  db.add({std::u16string(41, u'x'), u"a"});
              }),
              catalogue::ErrorCode::InvalidArgument);
    EXPECT_EQ(testsupport::readFile(narrow), before);
}

}  // namespace
