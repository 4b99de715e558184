// The tool's command line (help, version, exit codes) and its commands over a whole catalogue
// folder: list, search and issues, on a catalogue with Turkish names, an empty issue and a
// damaged file.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>

#include "catalogue/catalogueindex.h"
#include "catalogue/catalogueload.h"
#include "catalogue/issuefolder.h"
#include "catalogue/records.h"
#include "dergi/commands.h"
#include "dergi/tests/dergirun.h"
#include "dergi/usage.h"
#include "testsupport/fixtures.h"
#include "testsupport/testsupport.h"
#include "text/path.h"
#include "text/utf.h"

namespace {

namespace fs = std::filesystem;

using dergitest::dergiRun;
using dergitest::Outcome;

// Each row runs one command line in the test's own process and fixes its exit status: 0 for help
// and version, 2 for a command line that is wrong in itself, 1 where the arguments are well formed
// but the folder or file can't be used. The rows also set which mistake wins. For example, "search
// x --help" gives help although "search x" alone lacks an argument, while "--help list" is refused
// because the tool's own "--help" must stand alone.
TEST(CommandLine, HelpVersionAndWrongUse) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* inOut;  // expected in standard output (empty: output must be empty)
        const char* inErr;  // expected in standard error (empty: it must be empty)
    } cases[] = {
        {{"--help"}, 0, "usage: dergi tables", ""},
        {{"-h"}, 0, "dergi issues KATALOG", ""},
        {{"--version"}, 0, "dergi ", ""},
        {{"list", "--help"}, 0, "usage: dergi list [--csv | --json] KATALOG", ""},
        {{"search", "x", "--help"}, 0, "usage: dergi search", ""},
        {{}, 2, "", "usage: dergi tables"},
        {{"frob"}, 2, "", "unknown command 'frob'"},
        {{"--frob"}, 2, "", "unknown option '--frob'"},
        {{"-x", "list"}, 2, "", "unknown option '-x'"},
        {{"--help", "list"},
         2,
         "",
         "'--help' takes no arguments; for the help of one command: dergi list --help"},
        {{"-h", "frob"}, 2, "", "'-h' takes no arguments ('frob' given after it)"},
        {{"--version", "extra"}, 2, "", "'--version' takes no arguments ('extra' given after it)"},
        {{"--version", "--help"}, 2, "", "'--version' takes no arguments"},
        {{"check", "--verbose", "--help"}, 0, "--verbose", ""},
        {{"list"}, 2, "", "usage: dergi list"},
        {{"list", "a", "b"}, 2, "", "too many arguments"},
        {{"list", "--xml", "a"}, 2, "", "unknown option '--xml'"},
        {{"list", "--csv", "--json", "a"}, 2, "", "exclude each other"},
        {{"search", "--csv", "a", "b"}, 2, "", "unknown option '--csv'"},
        {{"add", "f.mdb", "only-a-name"}, 2, "", "usage: dergi add"},
        {{"tables", "--all"}, 2, "", "usage: dergi tables"},
        {{"list", "/nonexistent/katalog"}, 1, "", "no such catalogue folder"},
        {{"issues", "/nonexistent/katalog"}, 1, "", "no such catalogue folder"},
        {{"export", "/nonexistent/x.mdb", "tbldata"}, 1, "", "x.mdb"},
        {{"list", DERGI_TOOL_PATH}, 1, "", "not a folder: "},
        {{"search", DERGI_TOOL_PATH, "x"}, 1, "", "not a folder: "},
        {{"issues", DERGI_TOOL_PATH}, 1, "", "not a folder: "},
        {{"index"}, 2, "", "usage: dergi index KATALOG"},
        {{"index", "a", "b"}, 2, "", "too many arguments"},
        {{"index", "/nonexistent/katalog"}, 1, "", "no such catalogue folder"},
        {{"index", DERGI_TOOL_PATH}, 1, "", "not a folder: "},
    };
    // The arguments are joined into one line only for the failure messages, so that a failing row
    // can be told from the others.
    for (const Case& c : cases) {
        const Outcome r = dergiRun(c.args);
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        EXPECT_EQ(r.status, c.status) << line << r.err;
        if (*c.inOut)
            EXPECT_NE(r.out.find(c.inOut), std::string::npos) << line << r.out;
        else
            EXPECT_EQ(r.out, "") << line;
        if (*c.inErr)
            EXPECT_NE(r.err.find(c.inErr), std::string::npos) << line << r.err;
        else
            EXPECT_EQ(r.err, "") << line;
    }
    // Every command has its help, on standard output, which tells how to end the options.
    // The tool's help, each command's and the version end as GNU tools do: the home page,
    // then the licence.
    const auto endsWithHomePageAndLicence = [](const std::string& text) {
        // Both searches run from the end of the text, so an earlier mention of either line doesn't
        // count. The line breaks in the patterns require each of them to start a line of its own.
        const std::size_t home = text.rfind("\nHome page: <https://www.zarvo.com.tr/>\n");
        const std::size_t licence = text.rfind("\nCopyright 2026 Zarvo Yayıncılık. License: ");
        // The order of the conditions matters. The substr below takes the last 22 characters, the
        // length of the closing line with its line break, and would throw on a shorter text. The
        // earlier conditions have by then proved that the text holds both longer lines.
        return home != std::string::npos && licence != std::string::npos && home < licence &&
               text.find('\n', licence + 1) != std::string::npos &&
               text.substr(text.size() - 22) == "magazine's cover CDs.\n";
    };
    // The loop takes its commands from the tool's own table, so a command added there is held to
    // these rules without a change here. It then needs a usage line, an exit status section, a
    // line for "--" and a line for each option.
    for (const dergi::CommandInfo& command : dergi::commands()) {
        const Outcome r = dergiRun({std::string(command.name), "--help"});
        EXPECT_EQ(r.status, 0) << command.name;
        // A backward search that starts at position 0 can only match there, so comparing its
        // result with 0 tests how the text begins. The blank after the name keeps a longer command
        // name from passing.
        EXPECT_EQ(r.out.rfind("usage: dergi " + std::string(command.name) + " ", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("Exit status"), std::string::npos);
        EXPECT_NE(r.out.find("\n  --       ends the options"), std::string::npos) << r.out;
        // The blanks around the option make it match as a whole word in the option list, not as
        // the start of a longer option.
        for (std::string_view option : command.options)
            EXPECT_NE(r.out.find("  " + std::string(option) + " "), std::string::npos) << r.out;
        EXPECT_TRUE(endsWithHomePageAndLicence(r.out)) << r.out;
    }
    EXPECT_TRUE(endsWithHomePageAndLicence(dergiRun({"--help"}).out));
    const Outcome version = dergiRun({"--version"});
    // The line break belongs to the expected start: the first line is the name and the version
    // with nothing after them.
    EXPECT_EQ(version.out.rfind("dergi " + std::string(dergi::toolVersion()) + "\n", 0), 0u);
    EXPECT_TRUE(endsWithHomePageAndLicence(version.out)) << version.out;
}

// Arguments that look like options are stored as plain record text here, and the export at the end
// shows what was really stored. The ASSERTs stop the test at the first failing step, since the
// final text depends on all of them.
TEST(CommandLine, DoubleDashEndsTheOptions) {
    testsupport::TempDir dir;
    const std::string file = (dir / "1.mdb").string();
    ASSERT_EQ(dergiRun({"create", file}).status, 0);
    // After "--" the words "--help" and "-h" are the name and the description of a record. Without
    // it "--help" would print the help and add nothing.
    ASSERT_EQ(dergiRun({"add", file, "--", "--help", "-h"}).status, 0);
    ASSERT_EQ(dergiRun({"add", file, "-x", "y"}).status, 0);  // one dash: no option here
    // The marker may also stand before the file. Only the first "--" is a marker; the last one is
    // the description, which gives the exported row "--verbose,--".
    ASSERT_EQ(dergiRun({"add", "--", file, "--verbose", "--"}).status, 0);
    // Two dashes without the marker before them are read as an option, and add has no "--all". The
    // call must leave no record, so the export below shows three rows and none named "--all".
    EXPECT_EQ(dergiRun({"add", file, "--all", "z"}).status, 2);
    EXPECT_EQ(dergiRun({"export", file, "tbldata"}).out,
              "progad,aciklama\r\n--help,-h\r\n-x,y\r\n--verbose,--\r\n");
}

// This runs the built program through the shell, where the tests that use dergiRun call the
// command function directly. Only here can it be seen that main sends each text to the right
// stream and returns the status.
TEST(CommandLine, TheProgramSeparatesItsStreams) {
    std::string out;
    const std::string tool = testsupport::shellQuote(DERGI_TOOL_PATH);
    const std::string null = testsupport::nullDevice();
    EXPECT_EQ(testsupport::runCommand(tool + " --help 2>" + null, &out), 0);
    EXPECT_NE(out.find("usage: dergi"), std::string::npos);
    EXPECT_EQ(testsupport::runCommand(tool + " frob 2>" + null, &out), 2);
    EXPECT_EQ(out, "");
    // The order of the redirections matters. Standard error is first pointed at the captured
    // output, then standard output alone goes to the null device. The other way round, both would
    // be thrown away.
    EXPECT_EQ(testsupport::runCommand(tool + " frob 2>&1 >" + null, &out), 2);
    EXPECT_NE(out.find("usage: dergi"), std::string::npos);
    EXPECT_EQ(testsupport::runCommand(tool + " --version", &out), 0);
    EXPECT_EQ(out, dergi::versionText());
}

// A catalogue folder: Turkish issue names, one issue with no records, one damaged file and a
// file that is no issue database.
class CatalogueFolder : public ::testing::Test {
  protected:
    // GoogleTest runs this before each test of the fixture, so a test may delete or change files
    // freely. It leaves eight files with the .mdb ending, seven of them readable, and the counts
    // in the tests, such as "6 of 8" and "3/7", follow from that. A file added here changes those
    // counts.
    void SetUp() override {
        // The issue names are picked so that orders differ: "10" and "9" tell text order from
        // number order, and "Işık", "ilk" and "çarşı" tell code order from the Turkish alphabet.
        // The descriptions hold a comma, quotes, a line break and nothing at all for the CSV
        // checks.
        make("Sayı 2.mdb", {{u"Şifre Kasası", u"Parolalar, şifreli."},
                            {u"WinZip-Türkçe", u"Sıkıştırır \"hızla\""}});
        make("çarşı.mdb", {{u"Işık Oyunu", u"Bulmaca"}, {u"ağ izleyici", u""}});
        make("Işık.mdb", {{u"İnternet Hızlandırıcı", u"Bağlantı\nayarları"}});
        make("ilk.mdb", {{u"Ağ Tarayıcı", u"x"}});
        make("10.mdb", {{u"On", u"10"}});
        make("9.mdb", {{u"Dokuz", u"9"}});
        make("boş.mdb", {});
        // The ending makes the tool take this for an issue, but its content is one repeated byte,
        // so opening it fails. Commands over the whole folder must go on past it and still exit 1.
        testsupport::writeFile(dir_ / "bozuk.mdb", std::vector<unsigned char>(4096, 0x5a));
        testsupport::writeFile(dir_ / "notlar.txt", {'x'});
    }
    // The name is given as UTF-8 and converted by u8path, since a plain narrow string would be
    // read in the system's code page on Windows. The database object ends with the function, so
    // the file is closed before a command opens it.
    void make(const std::string& file, const std::vector<catalogue::Record>& records) {
        const fs::path path = dir_.path() / fs::u8path(file);
        catalogue::createIssueDatabase(path);
        catalogue::IssueDatabase db(path);
        for (const auto& r : records) db.add(r);
    }
    std::string folder() const { return dir_.path().string(); }

    // The folder belongs to the fixture object, and GoogleTest makes a new one for each test.
    testsupport::TempDir dir_;
};

// The browser's full list: issue after issue in file-name order, records in storage order.
const char* const kFullList =
    "On-10\n"
    "Dokuz-9\n"
    "İnternet Hızlandırıcı-Işık\n"
    "Şifre Kasası-Sayı 2\n"
    "WinZip-Türkçe-Sayı 2\n"
    "Ağ Tarayıcı-ilk\n"
    "Işık Oyunu-çarşı\n"
    "ağ izleyici-çarşı\n";

// The expected order is that of the character codes: "10" comes before "9", "Işık" and "Sayı 2"
// before "ilk", and "çarşı" last. The issue "boş" has no records and so no line.
TEST_F(CatalogueFolder, ListShowsEveryReadableIssueAndReportsTheDamagedOne) {
    const Outcome r = dergiRun({"list", folder()});
    // The output is complete for the issues that could be read, yet the status is 1, so that a
    // script notices the damaged file.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kFullList);
    EXPECT_NE(r.err.find("bozuk.mdb"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("boş"), std::string::npos) << "an empty issue is no failure: " << r.err;

    const Outcome csv = dergiRun({"list", "--csv", folder()});
    EXPECT_EQ(csv.status, 1);
    // A field is quoted only where it must be: for its line break, its comma or its quotes, which
    // are doubled. Rows end in CR LF, but the line break inside a field stays the single LF that
    // was stored. An empty description leaves nothing after the last comma.
    EXPECT_EQ(csv.out,
              "issue,progad,aciklama\r\n"
              "10,On,10\r\n"
              "9,Dokuz,9\r\n"
              "Işık,İnternet Hızlandırıcı,\"Bağlantı\nayarları\"\r\n"
              "Sayı 2,Şifre Kasası,\"Parolalar, şifreli.\"\r\n"
              "Sayı 2,WinZip-Türkçe,\"Sıkıştırır \"\"hızla\"\"\"\r\n"
              "ilk,Ağ Tarayıcı,x\r\n"
              "çarşı,Işık Oyunu,Bulmaca\r\n"
              "çarşı,ağ izleyici,\r\n");

    const Outcome json = dergiRun({"list", "--json", folder()});
    EXPECT_EQ(json.status, 1);
    const nlohmann::json parsed = nlohmann::json::parse(json.out);
    // The eight records are one each from "10", "9", "Işık" and "ilk" and two each from "Sayı 2"
    // and "çarşı". This must stop the test on a mismatch, because the lines below index into the
    // array.
    ASSERT_EQ(parsed.size(), 8u);
    EXPECT_EQ(parsed[2], (nlohmann::json{{"issue", "Işık"},
                                         {"progad", "İnternet Hızlandırıcı"},
                                         {"aciklama", "Bağlantı\nayarları"}}));
    EXPECT_EQ(parsed[4]["progad"], "WinZip-Türkçe");
    EXPECT_EQ(parsed[4]["issue"], "Sayı 2");
}

// The catalogue index: every readable issue in it, the damaged one reported and left out (the
// browser reports it itself), one whose journal's place is taken left out and said so.
TEST_F(CatalogueFolder, IndexHoldsEveryReadableIssueAndReportsTheOthers) {
    // A folder now stands where the journal of ilk.mdb would go. The issue can still be read, as
    // the full list at the end shows, but it must not enter the index.
    testsupport::leaveJournalTrouble(dir_.path() / fs::u8path("ilk.mdb"),
                                     testsupport::JournalTrouble::FolderAtJournal);
    // Made an hour ago, as a folder put together before: nothing to wait for (the files only:
    // Windows sets no folder's time).
    for (const auto& entry : fs::directory_iterator(dir_.path()))
        if (entry.is_regular_file())
            fs::last_write_time(entry.path(),
                                fs::last_write_time(entry.path()) - std::chrono::hours(1));
    const std::string index = text::pathText(dir_.path() / catalogue::kIndexFileName);
    // Reads the index from the disk again at each call and returns its file names in stored order.
    // An index that can't be decoded gives an empty list, so the comparison fails instead of
    // reading through an empty result.
    const auto indexed = [&] {
        const auto bytes = testsupport::readFile(dir_.path() / catalogue::kIndexFileName);
        const auto read = catalogue::decodeCatalogueIndex(bytes.data(), bytes.size());
        std::vector<std::string> files;
        if (read)
            for (const auto& issue : read->issues) files.push_back(issue.fileName);
        return files;
    };
    // "boş.mdb" has its place in the index although it holds no records.
    const std::vector<std::string> readable = {"10.mdb",     "9.mdb",   "Işık.mdb",
                                               "Sayı 2.mdb", "boş.mdb", "çarşı.mdb"};

    Outcome r = dergiRun({"index", folder()});
    EXPECT_EQ(r.status, 1);
    // Eight files end in .mdb; without bozuk.mdb and ilk.mdb six remain. The text file isn't
    // counted.
    EXPECT_EQ(r.out, index + ": 6 of 8 issues indexed\n");
    EXPECT_NE(r.err.find("bozuk.mdb"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ilk.mdb: not indexed, the engine had a notice"), std::string::npos)
        << r.err;
    EXPECT_EQ(indexed(), readable);

    fs::remove(dir_ / "bozuk.mdb");
    r = dergiRun({"index", folder()});
    // ilk.mdb is still left out, as "6 of 7" shows, but the status is now 0. Leaving out an issue
    // for a notice isn't a failure; an unreadable file is one.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, index + ": 6 of 7 issues indexed\n");
    EXPECT_EQ(r.err.find("bozuk.mdb"), std::string::npos) << r.err;
    EXPECT_EQ(indexed(), readable);

    // The browser's reading over it gives the full list, as without it.
    std::vector<std::u16string> entries;
    // The full list includes the record of ilk.mdb, which the index lacks, so the loader has to
    // read that issue from its own file.
    const auto failures = catalogue::loadAllIssues(
        catalogue::findIssueDatabases(dir_.path()),
        [&](const catalogue::ListEntry& e, std::size_t) { entries.push_back(e.text); });
    EXPECT_TRUE(failures.empty());
    std::string list;
    for (const auto& e : entries) list += text::utf16ToUtf8(e) + "\n";
    EXPECT_EQ(list, kFullList);
}

TEST(IndexCommand, AFolderThatCannotBeWrittenIsAFailure) {
    testsupport::TempDir dir;
    testsupport::ReadOnlyFolder folder(dir / "cd");
    // The issue has to be created before the folder is made read-only, as creating it afterwards
    // would fail too.
    catalogue::createIssueDatabase(folder.path() / "1.mdb");
    if (!folder.makeReadOnly()) GTEST_SKIP() << testsupport::ReadOnlyFolder::kCannot;
    const Outcome r = dergiRun({"index", folder.path().string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("katalog.dizin: cannot create the new index"), std::string::npos) << r.err;
    // A failed run must leave no index under the final name, where a later reading would pick it
    // up.
    EXPECT_FALSE(fs::exists(folder.path() / catalogue::kIndexFileName));
}

TEST_F(CatalogueFolder, WithoutTheDamagedFileEverythingSucceeds) {
    fs::remove(dir_ / "bozuk.mdb");
    const Outcome r = dergiRun({"list", folder()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, kFullList);
    EXPECT_EQ(dergiRun({"issues", folder()}).status, 0);
    // No entry contains an "x", so this also shows that a search without a match exits 0.
    EXPECT_EQ(dergiRun({"search", folder(), "x"}).status, 0);
}

// The text is looked for in the entry, the record's name and its issue joined by a hyphen, and not
// in the description. "AĞ" therefore finds two names but not the record described as "Bağlantı
// ayarları", and "ışık" finds "İnternet Hızlandırıcı" through its issue "Işık".
TEST_F(CatalogueFolder, SearchFindsWhatTheBrowserFinds) {
    struct Case {
        const char* text;
        const char* lines;
    } cases[] = {
        {"AĞ", "Ağ Tarayıcı-ilk\nağ izleyici-çarşı\n"},
        {"zip-t", "WinZip-Türkçe-Sayı 2\n"},
        {"-Sayı 2",
         "Şifre Kasası-Sayı 2\nWinZip-Türkçe-Sayı 2\n"},  // the issue name is part of the entry
        {"ık Oy", "Işık Oyunu-çarşı\n"},
        // The search rule: i, ı, I and İ one letter; ç, ş letters of their own.
        {"ışık", "İnternet Hızlandırıcı-Işık\nIşık Oyunu-çarşı\n"},
        {"ŞİFRE", "Şifre Kasası-Sayı 2\n"},
        {"şifre", "Şifre Kasası-Sayı 2\n"},
        {"İLK", "Ağ Tarayıcı-ilk\n"},
        {"ILK", "Ağ Tarayıcı-ilk\n"},
        {"internet hiz", "İnternet Hızlandırıcı-Işık\n"},
        {"winzıp", "WinZip-Türkçe-Sayı 2\n"},
        {"CARSI", ""},
        {"sifre", ""},
        {"yok böyle", ""},
        {"", kFullList},  // an empty text keeps every entry that is not empty
    };
    for (const Case& c : cases) {
        const Outcome r = dergiRun({"search", folder(), c.text});
        EXPECT_EQ(r.status, 1) << c.text;  // the damaged file
        EXPECT_EQ(r.out, c.lines) << c.text;
    }
    // The description comes back in the JSON although the search doesn't look at it.
    const Outcome json = dergiRun({"search", "--json", folder(), "kasa"});
    const nlohmann::json parsed = nlohmann::json::parse(json.out);
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0], (nlohmann::json{{"issue", "Sayı 2"},
                                         {"progad", "Şifre Kasası"},
                                         {"aciklama", "Parolalar, şifreli."}}));
    // Without a match the output is still valid JSON, an empty array.
    EXPECT_EQ(nlohmann::json::parse(dergiRun({"search", "--json", folder(), "yok"}).out),
              nlohmann::json::array());
}

TEST_F(CatalogueFolder, IssuesInTheIssueBoxOrderWithTheirCounts) {
    const Outcome r = dergiRun({"issues", folder()});
    EXPECT_EQ(r.status, 1);
    // This order differs from that of list: "9" comes before "10" by value, and the names follow
    // the Turkish alphabet without regard to case, so "Işık" comes before "ilk" and both before
    // "Sayı 2". The damaged file gets no line, while the empty issue gets one with 0.
    EXPECT_EQ(r.out, "9\t1\n10\t1\nboş\t0\nçarşı\t2\nIşık\t1\nilk\t1\nSayı 2\t2\n");
    EXPECT_NE(r.err.find("bozuk.mdb"), std::string::npos) << r.err;
}

TEST_F(CatalogueFolder, ProgressOnlyWhereAsked) {
    fs::remove(dir_ / "bozuk.mdb");
    const Outcome quiet = dergiRun({"list", folder()});
    EXPECT_EQ(quiet.err, "");
    // The second argument asks for progress. It may only add to standard error, so standard output
    // must equal that of the quiet run.
    const Outcome shown = dergiRun({"list", folder()}, true);
    EXPECT_EQ(shown.out, quiet.out);
    // With bozuk.mdb removed seven issues are left, and the third step reads 3/7. The carriage
    // return in front makes each step overwrite the one before.
    EXPECT_NE(shown.err.find("\rdergi: reading issues 3/7"), std::string::npos) << shown.err;
    EXPECT_EQ(shown.err.back(), '\r') << "the line is wiped at the end";
    // An import shows how much of its CSV file it has read.
    std::string csv = "progad,aciklama\n";
    for (int i = 0; i < 3000; ++i) csv += "Program " + std::to_string(i) + ",Açıklama\n";
    testsupport::writeFile(dir_ / "yeni.csv", std::vector<unsigned char>(csv.begin(), csv.end()));
    const Outcome imported =
        dergiRun({"import", (dir_ / "ilk.mdb").string(), (dir_ / "yeni.csv").string()}, true);
    EXPECT_EQ(imported.out, "3000 records imported\n");
    const std::string total = "/" + std::to_string(csv.size()) + " (";
    EXPECT_NE(imported.err.find("\rdergi: importing (bytes read) "), std::string::npos)
        << imported.err;
    // The last step must reach the size of the file exactly, so the text looked for is that size,
    // a slash, the same size again and "(100%)".
    EXPECT_NE(imported.err.find(std::to_string(csv.size()) + total + "100%)"), std::string::npos)
        << imported.err;
    EXPECT_EQ(dergiRun({"import", (dir_ / "ilk.mdb").string(), (dir_ / "yeni.csv").string()}).err,
              "");
    // The program itself shows it only on a terminal: here standard error is a pipe.
    std::string err;
    // Standard error goes into the pipe that is read here, and standard output is thrown away.
    testsupport::runCommand(testsupport::shellQuote(DERGI_TOOL_PATH) + " list " +
                                testsupport::shellQuote(folder()) + " 2>&1 >" +
                                testsupport::nullDevice(),
                            &err);
    EXPECT_EQ(err, "");
}

}  // namespace
