// The catalogue index: its file format, the writer, and the start-up's reading with it, which
// must hand over exactly what reading every issue database gives, taking from the index only
// the issues whose files are still the ones indexed.
#include "catalogue/catalogueindex.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "catalogue/catalogueload.h"
#include "catalogue/failurereason.h"
#include "catalogue/issuefolder.h"
#include "catalogue/records.h"
#include "jet/database.h"
#include "jet/env.h"
#include "testsupport/fixtures.h"
#include "testsupport/recordingenv.h"
#include "testsupport/records.h"
#include "testsupport/testsupport.h"
#include "text/path.h"

namespace {

namespace fs = std::filesystem;
using catalogue::CatalogueIndex;
using catalogue::IndexedIssue;
using catalogue::Record;

IndexedIssue indexed(std::string file, std::uint64_t size, std::int64_t modified,
                     std::vector<std::u16string> names) {
    IndexedIssue issue{std::move(file), size, modified, {}, {}};
    for (const auto& n : names) {
        issue.names += n;
        issue.lengths.push_back(n.size());
    }
    return issue;
}

bool sameIndex(const CatalogueIndex& a, const CatalogueIndex& b) {
    if (a.written != b.written || a.issues.size() != b.issues.size()) return false;
    for (std::size_t i = 0; i < a.issues.size(); ++i) {
        const IndexedIssue &x = a.issues[i], &y = b.issues[i];
        if (std::tie(x.fileName, x.size, x.modified, x.names, x.lengths) !=
            std::tie(y.fileName, y.size, y.modified, y.names, y.lengths))
            return false;
    }
    return true;
}

std::optional<CatalogueIndex> decode(const std::vector<unsigned char>& bytes) {
    return catalogue::decodeCatalogueIndex(bytes.data(), bytes.size());
}

TEST(CatalogueIndexFormat, RoundTripsWhatItHolds) {
    const CatalogueIndex cases[] = {
        {0, {}},
        {-5, {indexed("1.mdb", 0, -100, {})}},
        {1'700'000'000,
         {indexed("12.mdb", 126976, 1'699'999'000, {u"Oyun-X", u"", u"Çizim", u"ılık ĞÜŞÖÇİ"}),
          indexed("Özel Sayı.MDB", 1ull << 40, 1, {std::u16string(255, u'ş'), u"a\0b"}),
          indexed("13.mdb", 4096, 0, {}), indexed("müzik 😀.mdb", 7, 2, {u"😀 ve \U0010FFFF"})}},
    };
    for (const CatalogueIndex& index : cases) {
        SCOPED_TRACE(index.issues.size());
        const auto decoded = decode(catalogue::encodeCatalogueIndex(index));
        ASSERT_TRUE(decoded);
        EXPECT_TRUE(sameIndex(*decoded, index));
    }
}

TEST(CatalogueIndexFormat, TheChecksumIsTheCrc32OfZlib) {
    const auto crc = [](const std::string& s) {
        return catalogue::indexChecksum(reinterpret_cast<const unsigned char*>(s.data()), s.size());
    };
    std::string bytes;
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 256; ++i) bytes.push_back(char(i));
    EXPECT_EQ(crc(""), 0u);
    EXPECT_EQ(crc("123456789"), 0xCBF43926u);
    EXPECT_EQ(crc(bytes + "abc"), 0xC2FAA2A6u);
}

TEST(CatalogueIndexFormat, RefusesToStoreWhatItCannotHold) {
    const CatalogueIndex cases[] = {
        {0, {indexed("a.mdb", 1, 1, {u"lone \xD800 surrogate"})}},
        {0, {indexed("", 1, 1, {})}},
        {0, {indexed("sub/a.mdb", 1, 1, {})}},
        {0, {indexed("..", 1, 1, {})}},
        {0, {indexed("a.mdb", 1, 1, {}), indexed("a.mdb", 2, 2, {})}},
        {0, {indexed("\xFF.mdb", 1, 1, {})}},
    };
    for (const CatalogueIndex& index : cases) {
        SCOPED_TRACE(index.issues.front().fileName);
        EXPECT_THROW(catalogue::encodeCatalogueIndex(index), catalogue::Error);
    }
}

// Every way the bytes can stop being an index of this version: all of them are refused whole.
TEST(CatalogueIndexFormat, RefusesDamagedShortenedAndForeignFiles) {
    const CatalogueIndex index{
        100, {indexed("1.mdb", 10, 20, {u"bir", u"iki"}), indexed("2.mdb", 30, 40, {u"üç"})}};
    const std::vector<unsigned char> good = catalogue::encodeCatalogueIndex(index);
    ASSERT_TRUE(decode(good));
    // A change of the bytes, the length and checksum then made to agree where `resealed`, so
    // that the rule behind the checksum is what refuses it.
    const auto reseal = [](std::vector<unsigned char> b) {
        for (int i = 0; i < 8; ++i) b[24 + i] = static_cast<unsigned char>(b.size() >> (8 * i));
        const std::uint32_t c = catalogue::indexChecksum(b.data(), b.size() - 4);
        for (int i = 0; i < 4; ++i) b[b.size() - 4 + i] = static_cast<unsigned char>(c >> (8 * i));
        return b;
    };
    const std::size_t firstName = 32 + 4;  // the first entry's file name
    struct Case {
        const char* what;
        std::function<std::vector<unsigned char>(std::vector<unsigned char>)> change;
    };
    const Case cases[] = {
        {"empty", [](auto) { return std::vector<unsigned char>(); }},
        {"header only",
         [](auto b) { return std::vector<unsigned char>(b.begin(), b.begin() + 32); }},
        {"last byte cut", [](auto b) { return b.pop_back(), b; }},
        {"a byte more", [](auto b) { return b.push_back(0), b; }},
        {"a name's byte flipped", [&](auto b) { return b[firstName] ^= 1, b; }},
        {"checksum flipped", [](auto b) { return b.back() ^= 0x80, b; }},
        {"other magic", [&](auto b) { return b[1] = 'X', reseal(b); }},
        {"text-mode copy (CR LF to LF)", [&](auto b) { return b.erase(b.begin() + 4), reseal(b); }},
        {"version 2", [&](auto b) { return b[8] = 2, reseal(b); }},
        {"length field wrong", [&](auto b) { return b[24] ^= 1, b; }},
        {"one issue more than stored", [&](auto b) { return b[12] = 3, reseal(b); }},
        {"one issue less than stored", [&](auto b) { return b[12] = 1, reseal(b); }},
        {"a count past the end", [&](auto b) { return b[15] = 0x7F, reseal(b); }},
        {"bytes after the entries",
         [&](auto b) {
             return b.insert(b.end() - 4, {0, 0, 0, 0}), reseal(b);
         }},
        {"a name's length past the end",
         [&](auto b) { return b[firstName - 1] = 0x40, reseal(b); }},
        {"a file name of no UTF-8", [&](auto b) { return b[firstName] = 0xC0, reseal(b); }},
        {"a file name with a slash", [&](auto b) { return b[firstName] = '/', reseal(b); }},
        {"two entries of one name",
         [&](auto b) { return b[b.size() - 37] = '1', reseal(b); }},  // "2.mdb" as "1.mdb"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char> bytes = c.change(good);
        EXPECT_NE(bytes, good);
        EXPECT_FALSE(decode(bytes));
    }
}

// Random damage, resealed or not: never read past the bytes (the sanitizer stage runs this),
// and whatever is taken is exactly what its bytes say: it encodes back to them.
TEST(CatalogueIndexFormat, RandomDamageIsRefusedOrReadExactly) {
    const CatalogueIndex index{
        7,
        {indexed("1.mdb", 10, 2, {u"bir", u"", u"üç"}), indexed("Sayı 2.mdb", 3, 4, {u"Işık"}),
         indexed("3.mdb", 5, 6, {})}};
    const std::vector<unsigned char> good = catalogue::encodeCatalogueIndex(index);
    std::mt19937 random(20270102);
    std::size_t taken = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<unsigned char> b = good;
        for (int k = 1 + int(random() % 3); k > 0; --k) {
            const std::size_t at = random() % b.size();
            switch (random() % 3) {
                case 0:
                    b[at] = static_cast<unsigned char>(random());
                    break;
                case 1:
                    b.erase(b.begin() + std::ptrdiff_t(at));
                    break;
                default:
                    b.insert(b.begin() + std::ptrdiff_t(at), static_cast<unsigned char>(random()));
            }
        }
        if (b.size() >= 36 && random() % 2) {  // length and checksum made to agree
            for (int i = 0; i < 8; ++i) b[24 + i] = static_cast<unsigned char>(b.size() >> (8 * i));
            const std::uint32_t c = catalogue::indexChecksum(b.data(), b.size() - 4);
            for (int i = 0; i < 4; ++i)
                b[b.size() - 4 + i] = static_cast<unsigned char>(c >> (8 * i));
        }
        if (const auto read = decode(b)) {
            ++taken;
            EXPECT_EQ(catalogue::encodeCatalogueIndex(*read), b) << "round " << round;
        }
    }
    EXPECT_GT(taken, 0u);  // some damage keeps the rules (a name's letter, a size), and is read
}

// --- the start-up's reading, with and without the index ---

using testsupport::RecordingEnv;

// The issue databases opened through `env` (not the index, not a journal), by file name.
std::set<std::string> issuesOpened(const RecordingEnv& env) {
    std::set<std::string> issues;
    for (const fs::path& p : env.opened()) {
        const std::string n = text::pathText(p.filename());
        std::string tail = n.substr(n.size() < 4 ? 0 : n.size() - 4);
        for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (tail == ".mdb") issues.insert(n);
    }
    return issues;
}

// The reads made through `env`, counted by file name.
std::map<std::string, int> readsByName(const RecordingEnv& env) {
    std::map<std::string, int> counts;
    for (const RecordingEnv::Read& r : env.reads()) ++counts[text::pathText(r.file.filename())];
    return counts;
}

// Everything the start-up's reading hands over, in order.
struct Loaded {
    std::vector<std::size_t> issues;
    std::vector<std::u16string> names, folded;
    std::vector<std::vector<std::size_t>> lengths;
    std::vector<std::vector<unsigned char>> foldedBytes;
    std::vector<std::tuple<std::string, std::optional<catalogue::ErrorCode>, std::string, int,
                           std::string>>
        failures;  // file, code, detail, system error, the user's sentence
    bool operator==(const Loaded&) const = default;
};

Loaded load(const fs::path& folder, catalogue::Readers readers, jet::Env* env = nullptr) {
    Loaded got;
    const auto issues = catalogue::findIssueDatabases(folder);
    const auto failures = catalogue::loadAllIssueNames(
        issues, catalogue::NameForm::StoredAndFolded,
        [&](std::size_t i, const catalogue::IssueNames& n) {
            got.issues.push_back(i);
            got.names.push_back(n.names);
            got.lengths.push_back(n.lengths);
            got.folded.push_back(n.folded);
            got.foldedBytes.push_back(n.foldedBytes);
        },
        readers, env);
    for (const auto& f : failures)
        got.failures.emplace_back(text::pathText(f.file.filename()), f.code, f.detail,
                                  f.systemError, catalogue::failureReason(f.code, f.systemError));
    return got;
}

// The same reading with the index put aside: what the files alone give.
Loaded loadWithoutIndex(const fs::path& folder, catalogue::Readers readers) {
    const fs::path index = folder / catalogue::kIndexFileName, aside = folder / "aside";
    const bool present = fs::exists(index);
    if (present) fs::rename(index, aside);
    Loaded got = load(folder, readers);
    if (present) fs::rename(aside, index);
    return got;
}

void makeIssue(const fs::path& file, const std::vector<std::u16string>& names) {
    catalogue::createIssueDatabase(file);
    catalogue::IssueDatabase db(file);
    for (const auto& n : names) db.add({n, u"açıklama"});
}

void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Overwrites page `page` of `file` with bytes that are no page of any kind.
void damagePage(const fs::path& file, int page) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(std::streamoff(page) * 4096);
    f << std::string(4096, '\xEE');
}

// Moves a file's last write time `seconds` back: the files made by a test are an hour old
// when indexed, as a folder put together earlier is.
void age(const fs::path& file, int seconds = 3600) {
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::seconds(seconds));
}

// A file name of 255 bytes, whose journal has the shorter name; on Windows one that keeps the
// whole path within the 260 characters its programs take.
#ifdef _WIN32
constexpr std::size_t kLongName = 120;
#else
constexpr std::size_t kLongName = 251;
#endif

// A catalogue of every kind of issue: names in Turkish, long names and empty ones, an empty
// issue, issues that cannot be read, more issues than the reader threads start for, a file
// that is no issue. Every file an hour old.
void makeCatalogue(const fs::path& dir) {
    makeIssue(dir / "12.mdb", {u"Oyun-X", u"Çizim", u"ılık şarkı İĞÜŞÖÇ", u""});
    makeIssue(dir / "13.mdb", {});
    makeIssue(dir / "Özel Sayı.MDB",
              {std::u16string(255, u'ğ'), std::u16string(254, u'a') + u"İ", u"ß ﬁ â"});
    makeIssue(dir / (std::string(kLongName, 'u') + ".mdb"), {u"uzun adlı dosya"});
    writeText(dir / "20.mdb", "this is no database at all, only text long enough for a header");
    testsupport::makeDatabaseWithTable(dir / "22.mdb", u"baska", {u"progad", u"aciklama"});
    for (int i = 30; i < 40; ++i) {
        std::vector<std::u16string> names;
        for (int r = 0; r < i % 5; ++r)
            names.push_back(u"Program " + std::u16string(1, char16_t(u'A' + r)) + u" şğ");
        makeIssue(dir / (std::to_string(i) + ".mdb"), names);
    }
    writeText(dir / "notlar.txt", "not an issue");
    for (const auto& entry : fs::directory_iterator(dir)) age(entry.path());
}

std::set<std::string> unreadable() {
    return {"20.mdb", "22.mdb"};
}

class IndexedCatalogue : public ::testing::Test {
  protected:
    void SetUp() override { fresh(); }
    // The catalogue made anew and indexed.
    void fresh() {
        dir = std::make_unique<testsupport::TempDir>();
        makeCatalogue(dir->path());
        const catalogue::IndexWriteResult r = catalogue::writeCatalogueIndex(dir->path());
        ASSERT_EQ(r.issues, 16u);
        ASSERT_EQ(r.indexed, 14u);
        ASSERT_EQ(r.failures.size(), 2u);
        ASSERT_TRUE(r.leftOut.empty());
    }
    fs::path at(const std::string& name) const { return *dir / name; }
    const fs::path& folder() const { return dir->path(); }

    // Reads the catalogue with the index, then without; the two must agree, and with the
    // index exactly the issue databases `fromFiles` are opened.
    void expectSameAsFiles(const std::set<std::string>& fromFiles,
                           catalogue::Readers readers = catalogue::Readers::OneAfterAnother) {
        RecordingEnv env;
        const Loaded with = load(folder(), readers, &env);
        EXPECT_EQ(with, loadWithoutIndex(folder(), readers));
        EXPECT_EQ(issuesOpened(env), fromFiles);
    }
    std::set<std::string> plus(std::set<std::string> files, const std::string& more) {
        files.insert(more);
        return files;
    }
    std::unique_ptr<testsupport::TempDir> dir;
};

TEST_F(IndexedCatalogue, HandsOverWhatTheFilesHoldReadingOnlyTheUnreadable) {
    expectSameAsFiles(unreadable(), catalogue::Readers::OneAfterAnother);
    expectSameAsFiles(unreadable(), catalogue::Readers::ByMedium);  // on the reader threads
    // The index is read in one read.
    RecordingEnv env;
    load(folder(), catalogue::Readers::OneAfterAnother, &env);
    EXPECT_EQ(readsByName(env)[catalogue::kIndexFileName], 1);
    // loadAllIssues, the combined entries, comes from it too.
    std::vector<std::u16string> entries;
    catalogue::loadAllIssues(
        catalogue::findIssueDatabases(folder()),
        [&](const catalogue::ListEntry& e, std::size_t) { entries.push_back(e.text); });
    EXPECT_EQ(entries.front(), u"Oyun-X-12");
    EXPECT_EQ(entries.size(), 4u + 1 + 3 + 20);
}

// Each change after the indexing: the issue it touches is read from its file, the others
// still come from the index, and what is handed over is what the files give.
TEST_F(IndexedCatalogue, AnIssueChangedSinceIsReadFromItsFile) {
    using Time = fs::file_time_type;
    const auto keepTime = [](const fs::path& file, const std::function<void()>& change) {
        const Time before = fs::last_write_time(file);
        change();
        fs::last_write_time(file, before);
    };
    // A record renamed to a name as long: the file keeps its size.
    const auto renameInPlace = [](const fs::path& file) {
        const auto size = fs::file_size(file);
        catalogue::IssueDatabase db(file);
        db.show(u"Program A şğ")->change({u"Program Z şğ", u"x"});
        ASSERT_EQ(fs::file_size(file), size);
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        std::set<std::string> fromFiles;
    };
    const Case cases[] = {
        {"size changed, time kept",
         [&] {
             keepTime(at("31.mdb"), [&] {
                 catalogue::IssueDatabase db(at("31.mdb"));
                 for (int i = 0; i < 300; ++i)
                     db.add({u"yeni kayıt " + std::u16string(200, u'x'), u"y"});
             });
         },
         plus(unreadable(), "31.mdb")},
        {"time changed, size kept", [&] { renameInPlace(at("32.mdb")); },
         plus(unreadable(), "32.mdb")},
        {"time moved, contents as they were", [&] { age(at("33.mdb"), -10); },
         plus(unreadable(), "33.mdb")},
        {"cut short", [&] { fs::resize_file(at("34.mdb"), 3000); }, plus(unreadable(), "34.mdb")},
        {"cut by a part of a page",
         [&] { fs::resize_file(at("35.mdb"), fs::file_size(at("35.mdb")) - 100); },
         plus(unreadable(), "35.mdb")},
        {"damaged in place", [&] { damagePage(at("36.mdb"), 2); }, plus(unreadable(), "36.mdb")},
        {"journal beside", [&] { writeText(jet::journalPath(at("37.mdb")), "no journal"); },
         plus(unreadable(), "37.mdb")},
        {"folder at the journal's name",
         [&] { fs::create_directory(jet::journalPath(at("38.mdb"))); },
         plus(unreadable(), "38.mdb")},
#ifndef _WIN32  // Windows makes links for administrators only
        {"a link now, its journal beside its target",
         [&] {
             fs::create_directory(at("elsewhere"));
             fs::rename(at("39.mdb"), at("elsewhere") / "39.mdb");
             fs::create_symlink(at("elsewhere") / "39.mdb", at("39.mdb"));
             writeText(jet::journalPath(at("elsewhere") / "39.mdb"), "no journal");
         },
         plus(unreadable(), "39.mdb")},
#endif
        {"file gone", [&] { fs::remove(at("39.mdb")); }, unreadable()},
        {"new file",
         [&] {
             makeIssue(at("40.mdb"), {u"yeni"});
             age(at("40.mdb"));
         },
         plus(unreadable(), "40.mdb")},
        {"replaced by an issue of another size",
         [&] {
             fs::remove(at("13.mdb"));
             fs::copy_file(at("12.mdb"), at("13.mdb"));
         },
         plus(unreadable(), "13.mdb")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        expectSameAsFiles(c.fromFiles);
        fresh();
    }
}

TEST_F(IndexedCatalogue, AnEntryWrittenWithinTheClockTickOfTheIndexIsNotTrusted) {
    const fs::path file = at("32.mdb");
    const auto stamp = catalogue::fileStamp(file, jet::Env::platform());
    ASSERT_TRUE(stamp);
    auto bytes = testsupport::readFile(at(catalogue::kIndexFileName));
    auto index = catalogue::decodeCatalogueIndex(bytes.data(), bytes.size());
    ASSERT_TRUE(index);
    // The same index, its time 1 and 2 seconds after the file's: only the second is trusted.
    for (const std::int64_t after : {1, 2}) {
        SCOPED_TRACE(after);
        index->written = stamp->modified + after;
        testsupport::writeFile(at(catalogue::kIndexFileName),
                               catalogue::encodeCatalogueIndex(*index));
        RecordingEnv env;
        EXPECT_EQ(load(folder(), catalogue::Readers::OneAfterAnother, &env),
                  loadWithoutIndex(folder(), catalogue::Readers::OneAfterAnother));
        std::set<std::string> racy;  // every file as old as 32.mdb within the second
        for (const IndexedIssue& e : index->issues)
            if (e.modified > index->written - catalogue::kIndexRacySeconds) racy.insert(e.fileName);
        EXPECT_EQ(racy.count("32.mdb"), after < 2 ? 1u : 0u);
        std::set<std::string> expected = unreadable();
        expected.insert(racy.begin(), racy.end());
        EXPECT_EQ(issuesOpened(env), expected);
    }
    // An index time at the least value there is: no entry is older.
    index->written = std::numeric_limits<std::int64_t>::min();
    testsupport::writeFile(at(catalogue::kIndexFileName), catalogue::encodeCatalogueIndex(*index));
    RecordingEnv env;
    load(folder(), catalogue::Readers::OneAfterAnother, &env);
    EXPECT_EQ(issuesOpened(env).size(), 16u);
}

TEST_F(IndexedCatalogue, AnUnusableIndexIsPassedOverWhole) {
    const fs::path indexFile = at(catalogue::kIndexFileName);
    const std::vector<unsigned char> good = testsupport::readFile(indexFile);
    std::set<std::string> all;
    for (const auto& issue : catalogue::findIssueDatabases(folder()))
        all.insert(text::pathText(issue.path.filename()));
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a byte flipped",
         [&] {
             auto b = good;
             b[b.size() / 2] ^= 0x10;
             testsupport::writeFile(indexFile, b);
         }},
        {"cut short",
         [&] {
             testsupport::writeFile(indexFile, {good.begin(), good.begin() + good.size() / 2});
         }},
        {"empty", [&] { testsupport::writeFile(indexFile, {}); }},
        {"another version",
         [&] {
             auto b = good;
             b[8] = 9;
             const std::uint32_t c = catalogue::indexChecksum(b.data(), b.size() - 4);
             for (int i = 0; i < 4; ++i)
                 b[b.size() - 4 + i] = static_cast<unsigned char>(c >> (8 * i));
             testsupport::writeFile(indexFile, b);
         }},
        {"a folder of that name",
         [&] {
             fs::remove(indexFile);
             fs::create_directory(indexFile);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        expectSameAsFiles(all);
        fs::remove_all(indexFile);
    }
}

// The start-up from a disc, as the cover CD's benchmark models it: one issue cut short and one
// damaged since the indexing fail alone, with the same failures and sentences as without the
// index, and nothing is read of the other issue databases.
TEST_F(IndexedCatalogue, OnADiscABrokenIssueFailsAloneAsWithoutTheIndex) {
    fs::resize_file(at("33.mdb"), 15 * 4096);  // tbldata's pages lie past the cut
    damagePage(at("35.mdb"), 2);               // the table of the tables
    RecordingEnv env;
    const Loaded with = load(folder(), catalogue::Readers::OneAfterAnother, &env);
    const Loaded without = loadWithoutIndex(folder(), catalogue::Readers::OneAfterAnother);
    EXPECT_EQ(with, without);
    std::set<std::string> failed;
    for (const auto& f : with.failures) failed.insert(std::get<0>(f));
    EXPECT_EQ(failed, (std::set<std::string>{"20.mdb", "22.mdb", "33.mdb", "35.mdb"}));
    std::map<std::string, int> reads = readsByName(env);
    std::set<std::string> read;
    for (const auto& [file, count] : reads)
        if (count > 0 && file != catalogue::kIndexFileName) read.insert(file);
    EXPECT_EQ(read, (std::set<std::string>{"20.mdb", "22.mdb", "33.mdb", "35.mdb"}));
    EXPECT_EQ(reads[catalogue::kIndexFileName], 1);
}

// --- the writer ---

TEST(CatalogueIndexWriter, LeavesOutWhatItCannotVouchFor) {
    testsupport::TempDir dir;
    makeIssue(dir / "1.mdb", {u"bir"});
    makeIssue(dir / "2.mdb", {u"iki"});
    makeIssue(dir / "3.mdb", {u"üç"});
    writeText(dir / "4.mdb", "");
    testsupport::leaveJournalTrouble(dir / "2.mdb",
                                     testsupport::JournalTrouble::MarkWithoutJournal);
    testsupport::leaveJournalTrouble(dir / "3.mdb", testsupport::JournalTrouble::FolderAtJournal);
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.is_regular_file()) age(entry.path());  // Windows sets no folder's time
    writeText(dir / catalogue::kIndexFileName, "an index of before");

    const catalogue::IndexWriteResult r = catalogue::writeCatalogueIndex(dir.path());
    EXPECT_EQ(r.file, dir / catalogue::kIndexFileName);
    EXPECT_EQ(r.issues, 4u);
    EXPECT_EQ(r.indexed, 1u);
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(r.failures[0].file, dir / "4.mdb");
    EXPECT_EQ(r.failures[0].code, catalogue::ErrorCode::Corrupt);
    std::set<fs::path> left;
    for (const auto& l : r.leftOut) left.insert(l.file);
    EXPECT_EQ(left, (std::set<fs::path>{dir / "2.mdb", dir / "3.mdb"}));

    const auto bytes = testsupport::readFile(dir / catalogue::kIndexFileName);
    const auto index = catalogue::decodeCatalogueIndex(bytes.data(), bytes.size());
    ASSERT_TRUE(index);
    ASSERT_EQ(index->issues.size(), 1u);
    EXPECT_EQ(index->issues[0].fileName, "1.mdb");
    EXPECT_EQ(index->issues[0].names, u"bir");
    const auto stamp = catalogue::fileStamp(dir / "1.mdb", jet::Env::platform());
    EXPECT_EQ(index->issues[0].size, stamp->size);
    EXPECT_EQ(index->issues[0].modified, stamp->modified);
    // Nothing is left beside it: the folder holds the issues, their troubles and the index.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_NE(text::pathText(entry.path().filename()).rfind(".katalog", 0), 0u) << entry.path();
    EXPECT_THROW(catalogue::writeCatalogueIndex(dir / "yok"), catalogue::Error);
}

TEST(CatalogueIndexWriter, AFolderJustCopiedIsIndexedWhole) {
    testsupport::TempDir dir;
    makeIssue(dir / "1.mdb", {u"bir"});
    makeIssue(dir / "2.mdb", {u"iki"});
    const auto r = catalogue::writeCatalogueIndex(dir.path());
    EXPECT_EQ(r.indexed, 2u);
    const auto bytes = testsupport::readFile(dir / catalogue::kIndexFileName);
    const auto index = catalogue::decodeCatalogueIndex(bytes.data(), bytes.size());
    ASSERT_TRUE(index);
    for (const IndexedIssue& e : index->issues)
        EXPECT_LE(e.modified, index->written - catalogue::kIndexRacySeconds) << e.fileName;
    RecordingEnv env;
    load(dir.path(), catalogue::Readers::OneAfterAnother, &env);
    EXPECT_TRUE(issuesOpened(env).empty());
}

}  // namespace
