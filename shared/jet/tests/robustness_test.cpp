// Damaged input never crashes, hangs or exhausts memory: every read of a broken file ends
// in a jet::Error with a code that says what went wrong, or in an ordinary result. The
// cases here open missing and unusable files, and take real files whose pages are damaged
// on purpose (usage maps, table-definition chains, long-value chains, row slots, claims of
// huge sizes) and read them through the database, table scans, value decoding and the
// DAO row sets.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>

#include "jet/bytes.h"
#include "jet/dao.h"
#include "jet/database.h"
#include "jet/datapage.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/rowdecode.h"
#include "jet/tabledefread.h"
#include "jet/tablescan.h"
#include "jet/tests/support/writetest.h"
#include "jet/usagemap.h"
#include "testsupport/child.h"
#include "testsupport/testsupport.h"
#include "text/path.h"
#include "text/utf.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a predefined macro, Clang through __has_feature. The feature
// test sits in an #if of its own because a preprocessor without __has_feature could not parse it
// as part of the #elif condition.
#define ROBUSTNESS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ROBUSTNESS_ASAN 1
#endif
#endif

namespace {

namespace fs = std::filesystem;
using jet::ErrorCode;
using Bytes = std::vector<unsigned char>;
// Page n of a file starts at byte n * kPage; the edits below rely on this to turn page numbers
// into file offsets.
constexpr std::size_t kPage = jet::format::kPageSize;

// Returns the code of the jet::Error that `f` throws, or nullopt when it throws nothing, so
// comparing the result with a code also fails when no error came. Any other exception passes
// through and fails the test.
template <typename F>
std::optional<ErrorCode> errorOf(F&& f) {
    try {
        f();
    } catch (const jet::Error& e) {
        return e.code();
    }
    return std::nullopt;
}

// The text of the error, for checks that look for a fragment of it. The "(no error)" result
// contains none of those fragments, so a call that unexpectedly succeeds fails the search and
// shows why in the message.
template <typename F>
std::string detailOf(F&& f) {
    try {
        f();
    } catch (const jet::Error& e) {
        return e.what();
    }
    return "(no error)";
}

// What reading a whole file met.
struct ReadResult {
    // Set by an error outside the per-table handlers: opening the file, listing its tables or
    // opening it again through DAO. Results gathered before that point stay in the maps.
    std::optional<ErrorCode> openError;
    std::map<std::u16string, ErrorCode> tableErrors;  // engine walk
    std::map<std::u16string, ErrorCode> daoErrors;    // DAO walk
    // A table gets its entry after its scan loop has ended without an error, so a missing name
    // means that the engine walk failed or never reached it.
    std::map<std::u16string, std::size_t> rows;       // tables read to the end
};

bool isText(const jet::ColumnDef& c) {
    return c.type == jet::format::kTypeText || c.type == jet::format::kTypeMemo;
}

// Reads every value of every local table through the engine, then through DAO row sets.
// Exceptions other than jet::Error and scans that outrun the file are test failures.
ReadResult readEverything(const fs::path& path) {
    // The two walks share one result so that the second can be checked against the first. Errors
    // are caught per table, which lets the tables after a damaged one still be read.
    ReadResult r;
    try {
        jet::Database db(path, jet::Database::Access::ReadOnly);
        // An upper bound on the rows that the file's pages could hold. A scan that returns more
        // must be visiting some rows again, so the walk stops there instead of hanging the test
        // run.
        const std::size_t rowLimit =
            std::size_t(db.file().pageCount()) * jet::format::kMaxRowsPerPage + 1;
        std::vector<jet::CatalogEntry> tables = db.tables();
        for (const auto& e : tables) {
            if (e.kind == jet::TableKind::Linked) continue;
            try {
                const jet::TableDef& def = db.tableDef(e.name);
                jet::TableScan scan(db.file(), def);
                std::size_t n = 0;
                std::u16string text;
                while (scan.next()) {
                    if (++n > rowLimit) {
                        ADD_FAILURE() << path << ": the scan of " << text::utf16ToUtf8(e.name)
                                      << " does not end";
                        break;
                    }
                    for (const auto& c : def.columns) {
                        // The value is thrown away; the call is made for the errors that decoding
                        // may raise. Text columns are then decoded a second time through
                        // decodeTextColumn, the other way to reach the same stored bytes.
                        jet::decodeValue(db.file(), scan.row(), c);
                        if (isText(c)) jet::decodeTextColumn(db.file(), scan.row(), c, text);
                    }
                }
                // Placed after the loop so that a table whose scan or decoding threw leaves no
                // partial count.
                r.rows[e.name] = n;
            } catch (const jet::Error& err) {
                r.tableErrors.emplace(e.name, err.code());
            }
        }
        // Opened while the engine's Database is still open, because the loop below takes the
        // column lists from it. A failure here counts as an open error, not as a table's.
        jet::dao::Database dao(path);
        for (const auto& e : tables) {
            if (e.kind == jet::TableKind::Linked) continue;
            try {
                auto rs = dao.OpenRecordset(e.name);
                const jet::TableDef& def = db.tableDef(e.name);
                // The counts can be compared only if the engine walk finished this table.
                // Otherwise the DAO walk is still made, and its error is recorded on its own.
                if (r.rows.count(e.name)) {
                    EXPECT_EQ(std::size_t(rs->RecordCount()), r.rows[e.name])
                        << text::utf16ToUtf8(e.name);
                }
                for (; !rs->EOF_(); rs->MoveNext())
                    for (const auto& c : def.columns) rs->Fields(c.name).Value();
                // One filtered row set per table is enough to send damaged data through the
                // selection path, so the loop stops after the first text column. MoveLast is
                // skipped for an empty selection, which has no last row to go to.
                for (const auto& c : def.columns) {
                    if (!isText(c)) continue;
                    auto sel = dao.OpenRecordset(jet::dao::Selection::like(e.name, c.name, u"*"));
                    if (sel->RecordCount() > 0) sel->MoveLast();
                    break;
                }
            } catch (const jet::Error& err) {
                r.daoErrors.emplace(e.name, err.code());
            }
        }
    } catch (const jet::Error& err) {
        r.openError = err.code();
    } catch (const std::exception& ex) {
        // A std::bad_alloc or std::out_of_range caused by damaged bytes ends up here and fails the
        // test: callers of the library are to meet nothing but jet::Error.
        ADD_FAILURE() << path << ": an exception that is not a jet::Error: " << ex.what();
    }
    return r;
}

// Every error met was a Corrupt one.
void expectOnlyCorrupt(const ReadResult& r, const std::string& label) {
    // A result without any error passes as well. Tests that expect a failure must therefore also
    // check that the table's name is in the error maps.
    if (r.openError) {
        EXPECT_EQ(*r.openError, ErrorCode::Corrupt) << label;
    }
    for (const auto* errors : {&r.tableErrors, &r.daoErrors})
        for (const auto& [name, code] : *errors) {
            EXPECT_EQ(code, ErrorCode::Corrupt) << label << " " << text::utf16ToUtf8(name);
        }
}

// A corpus file copied to a temporary folder, its bytes edited and written back.
class Damaged {
  public:
    explicit Damaged(const std::string& corpusName)
        : path_(dir_ / corpusName),
          bytes_(testsupport::readFile(testsupport::corpusFile(corpusName))) {}
    // Edits change the copy in memory; the file on disk shows them after write().
    Bytes& bytes() { return bytes_; }
    // The page number is not checked, so callers pass pages known to be in the file. The pointer
    // stays good as long as the byte vector is not resized.
    std::uint8_t* page(std::uint32_t n) { return bytes_.data() + std::size_t(n) * kPage; }
    // The returned reference is to a member, so it is valid for as long as this object lives.
    const fs::path& write() {
        testsupport::writeFile(path_, bytes_);
        return path_;
    }

  private:
    // Must stay declared before path_: members are initialised in order of declaration, and the
    // constructor builds path_ from dir_.
    testsupport::TempDir dir_;
    fs::path path_;
    Bytes bytes_;
};

// Where the intact file keeps one user table that has rows.
struct TableLayout {
    std::u16string name;
    // A copy, because the Database that it was read from is closed when userTable returns.
    jet::TableDef def;
    std::vector<std::uint32_t> dataPages;
    std::size_t rows = 0;
};

// Scans the intact file once to count the rows and learn the data pages. Tests use the result to
// find the bytes to damage and to know what an undamaged read returns.
TableLayout userTable(const std::string& corpusName, std::u16string_view name) {
    jet::Database db(testsupport::corpusFile(corpusName), jet::Database::Access::ReadOnly);
    TableLayout t;
    t.name = name;
    t.def = db.tableDef(name);
    jet::TableScan scan(db.file(), t.def);
    while (scan.next()) ++t.rows;
    for (std::uint32_t p : scan.pages()) t.dataPages.push_back(p);
    return t;
}

// File offset of the first byte of a row, and its length.
std::pair<std::size_t, std::size_t> rowSpan(const std::uint8_t* page, std::uint32_t pageNumber,
                                            std::uint8_t row) {
    // The slot gives the start and the end of the row within its page, the end being exclusive. A
    // row from 0xF00 to 0xF40 on page 3 gives the offset 3 * kPage + 0xF00 and the length 0x40.
    jet::RowSlot s = jet::readSlot(page, row, "test");
    return {std::size_t(pageNumber) * kPage + s.start, std::size_t(s.end - s.start)};
}

constexpr const char* kSmall = "autocomplete-veritabani.mdb";
constexpr const char16_t* kSmallTable = u"isimler";

// ---- Files that cannot be opened -------------------------------------------------------

TEST(Robustness, FilesThatCannotBeOpenedFailWithTheirOwnCode) {
    testsupport::TempDir dir;
    // A folder with a database's name: the path exists but is no file, hence InvalidArgument below
    // where a missing path gives NotFound.
    fs::create_directory(dir / "x.mdb");
    testsupport::writeFile(dir / "empty.mdb", {});
    testsupport::writeFile(dir / "short.mdb", {0x00, 0x01, 0x00, 0x00, 'S', 't', 'a'});
    // Half a page that carries the signature text, so a reader that looks at the signature alone
    // would take it for a database. The 16 bytes copied are the 15 characters and their
    // terminating zero.
    Bytes headerOnly(kPage / 2, 0);
    std::memcpy(headerOnly.data() + 4, "Standard Jet DB", 16);
    headerOnly[0x14] = 1;
    testsupport::writeFile(dir / "halfheader.mdb", headerOnly);
    struct Case {
        const char* file;
        ErrorCode code;
    } cases[] = {
        {"missing.mdb", ErrorCode::NotFound},   {"x.mdb", ErrorCode::InvalidArgument},
        {"empty.mdb", ErrorCode::Corrupt},      {"short.mdb", ErrorCode::Corrupt},
        {"halfheader.mdb", ErrorCode::Corrupt},
    };
    for (const auto& c : cases) {
        fs::path p = dir / c.file;
        // The three ways to open must agree on the code: default access, read-only access and the
        // DAO engine. Default access comes first, so if it created missing.mdb, the read-only open
        // after it would no longer report NotFound.
        EXPECT_EQ(errorOf([&] { jet::Database db(p); }), c.code) << c.file;
        EXPECT_EQ(errorOf([&] { jet::Database db(p, jet::Database::Access::ReadOnly); }), c.code)
            << c.file;
        EXPECT_EQ(errorOf([&] { jet::dao::DBEngine::Workspaces(0).OpenDatabase(p); }), c.code)
            << c.file;
    }
}

TEST(Robustness, AFileWithoutReadPermissionIsAnIOError) {
    REQUIRE_CORPUS();
    testsupport::TempDir dir;
    fs::path copy = testsupport::copyInto(testsupport::corpusFile(kSmall), dir.path());
    fs::permissions(copy, fs::perms::none);
    // True when both the engine and the DAO layer report an I/O error. The child process below
    // repeats the same two opens, because a lambda cannot be handed to another process.
    auto check = [&] {
        return errorOf([&] { jet::Database db(copy); }) == ErrorCode::IOError &&
               errorOf([&] { jet::dao::Database db(copy); }) == ErrorCode::IOError;
    };
#ifdef _WIN32
    GTEST_SKIP()
        << "std::filesystem cannot take read access away on Windows (it sets only the read-only "
           "attribute), and Wine does not enforce Windows access lists";
#endif
    if (!testsupport::permissionsBypassed()) {
        EXPECT_TRUE(check());
        return;
    }
    // Permissions do not keep root from reading: the check runs in a child process that
    // gives up root for the unprivileged "nobody" (uid and gid 65534).
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_exec);
    // The folder's mode set above lets other users pass through it without listing it. The child
    // can thus reach the file by its full path, and what stops it is the file's own mode and not
    // the folder's.
    const testsupport::ChildExit exit =
        testsupport::ChildProcess("unreadableFileAsNobody", {text::pathText(copy)}).wait();
    // Checked first, since the exit code is meaningful only for a child that ended by itself.
    ASSERT_FALSE(exit.killed);
    if (exit.code == 77) GTEST_SKIP() << "running as root and cannot give up root here";
    EXPECT_EQ(exit.code, 0) << "an unreadable file did not give an I/O error";
}

// The check above, as the unprivileged "nobody"; 77 when root cannot be given up.
TEST_CHILD(unreadableFileAsNobody) {
#ifdef _WIN32
    (void)args;
    return 77;
#else
    // The group goes first: after setuid has given up root, the process no longer has the right to
    // change its group.
    if (setgid(65534) != 0 || setuid(65534) != 0) return 77;
    const fs::path copy = text::utf8Path(args.at(0));
    // Exit code 0 needs an I/O error from both layers; a successful open or another code gives 1.
    // The parent tells this apart from 77, which makes it skip.
    return errorOf([&] { jet::Database db(copy); }) == ErrorCode::IOError &&
                   errorOf([&] { jet::dao::Database db(copy); }) == ErrorCode::IOError
               ? 0
               : 1;
#endif
}

// ---- Usage maps ----------------------------------------------------------------------

// The table's owned-pages map row (at `offset`, `length` bytes) is rewritten by `edit`;
// then the whole file is read.
struct MapCase {
    const char* label;
    // `offset` counts from the start of the file, not of the page. The two map-pointer cases
    // ignore it and edit the table's definition page instead.
    std::function<void(Damaged& file, std::size_t offset, std::size_t length)> edit;
    const char* detail;  // part of the scan's error detail; nullptr: the table reads as empty
};

TEST(Robustness, DamagedUsageMapsEndInCorruptOrAnEmptyTable) {
    REQUIRE_CORPUS();
    const TableLayout t = userTable(kSmall, kSmallTable);
    ASSERT_GT(t.rows, 0u);
    const std::uint32_t mapPage = t.def.ownedMap.page;
    // Turns the row into a reference map: the type byte, then the number of the first bitmap page
    // in bytes 1 to 4. Clearing the row beforehand leaves the remaining entries at 0, so the old
    // inline bitmap is not taken for page numbers.
    auto reference = [](Damaged& f, std::size_t offset, std::size_t length,
                        std::uint32_t firstBitmapPage) {
        std::uint8_t* row = f.bytes().data() + offset;
        std::memset(row, 0, length);
        row[0] = jet::format::kMapReference;
        jet::writeU32(row + 1, firstBitmapPage);
    };
    const MapCase cases[] = {
        {"inline map starting at a huge page",
         [](Damaged& f, std::size_t offset, std::size_t) {
             // Bytes 1 to 4 of an inline map hold the page that its first bit stands for. From
             // 0xFFFFFFF0, bit 16 would already wrap round to page 0 in 32-bit arithmetic, so a
             // reader that adds without care could land on real pages.
             jet::writeU32(f.bytes().data() + offset + 1, 0xFFFFFFF0u);
         },
         "past the end of the file"},
        {"reference map naming its own page",
         [&](Damaged& f, std::size_t offset, std::size_t length) {
             // The map row lies on a page with a row-slot table, so that page exists but has the
             // wrong kind to be a bitmap page.
             reference(f, offset, length, mapPage);
         },
         "not a usage-map page"},
        {"reference map naming page 0 only",
         [&](Damaged& f, std::size_t offset, std::size_t length) {
             // Page 0 in a reference map means that there is no bitmap page. The map then owns no
             // pages, and the table is empty rather than corrupt.
             reference(f, offset, length, 0);
         },
         nullptr},
        {"reference map naming a page past the end",
         [&](Damaged& f, std::size_t offset, std::size_t length) {
             // The size divided by kPage is the page count, and the last page is one less. A file
             // of 100 pages gets the number 107 here.
             reference(f, offset, length, std::uint32_t(f.bytes().size() / kPage + 7));
         },
         "outside the file"},
        {"map of an unknown type",
         [](Damaged& f, std::size_t offset, std::size_t) { f.bytes()[offset] = 0x7F; },
         "unknown map type"},
        {"map pointer naming a row the page lacks",
         [&](Damaged& f, std::size_t, std::size_t) {
             // The first byte of the pointer is the row number and the other three are the page.
             // Writing one byte keeps the right page and asks it for row 200.
             f.page(t.def.page)[jet::format::kTdefOwnedMapOffset] = 200;
         },
         "which the page lacks"},
        {"map pointer naming page 0",
         [&](Damaged& f, std::size_t, std::size_t) {
             jet::writeU32(f.page(t.def.page) + jet::format::kTdefOwnedMapOffset, 0);
         },
         "outside the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Damaged file(kSmall);
        auto [offset, length] = rowSpan(file.page(mapPage), mapPage, t.def.ownedMap.row);
        // The edits assume an inline map with room for the type byte and the page number. The two
        // checks make the test stop, rather than overwrite something else, if the corpus file is
        // ever replaced.
        ASSERT_GE(length, jet::format::kMapInlineBitmapOffset);
        ASSERT_EQ(file.bytes()[offset], jet::format::kMapInline);
        c.edit(file, offset, length);
        const fs::path& path = file.write();
        ReadResult r = readEverything(path);
        expectOnlyCorrupt(r, c.label);
        ASSERT_FALSE(r.openError);
        if (c.detail) {
            EXPECT_EQ(r.tableErrors.count(t.name), 1u);
            EXPECT_EQ(r.daoErrors.count(t.name), 1u);
            // Loading the definition and constructing the scan must be enough to meet the damage;
            // no row is asked for here.
            jet::Database db(path, jet::Database::Access::ReadOnly);
            std::string detail =
                detailOf([&] { jet::TableScan scan(db.file(), db.tableDef(t.name)); });
            EXPECT_NE(detail.find(c.detail), std::string::npos) << detail;
        } else {
            // Indexing the map also gives 0 for a table that failed. The check after this block,
            // which allows no table errors in this case, is what shows that the scan really
            // finished.
            EXPECT_EQ(r.rows[t.name], 0u);
            EXPECT_EQ(r.daoErrors.count(t.name), 0u);
        }
        // The damage stays with the table: every other one still reads.
        EXPECT_LE(r.tableErrors.size(), c.detail ? 1u : 0u);
    }
}

// A file cut short loses pages its table's usage map still names: reading it is an error
// (Corrupt), never a table that quietly holds fewer rows. Cut at every page boundary past the
// table's definition and inside the last page; the whole file reads every row.
TEST(Robustness, AFileCutShortIsCorruptNotATableOfFewerRows) {
    testsupport::TempDir dir;
    const fs::path whole = dir / "whole.mdb";
    writetest::makeIssue(whole, 120);
    const Bytes bytes = testsupport::readFile(whole);
    std::uint32_t tdef = 0;
    {
        // The inner scope closes this Database before the cutting starts; only the page number of
        // the definition is kept.
        jet::Database db(whole, jet::Database::Access::ReadOnly);
        tdef = db.tableDef(u"tbldata").page;
        ASSERT_EQ(readEverything(whole).rows[u"tbldata"], 120u);
    }
    const std::size_t pages = bytes.size() / kPage;
    // Guarantees at least two cuts at page boundaries: with the definition on page 40 there must
    // be 44 pages or more, and the cuts fall at pages 42 and 43.
    ASSERT_GT(pages, std::size_t(tdef) + 3) << "the table should span several pages";
    std::vector<std::size_t> cuts;
    // A cut at p * kPage keeps pages 0 to p - 1. The shortest file therefore still holds the
    // definition page and the one after it, so the damage concerns the table's data and not its
    // definition.
    for (std::size_t p = tdef + 2; p < pages; ++p) cuts.push_back(p * kPage);
    // Leaves a last page that is there in part, which a check of the page count alone could miss
    // when it rounds up.
    cuts.push_back(bytes.size() - 100);
    for (std::size_t size : cuts) {
        SCOPED_TRACE("cut to " + std::to_string(size) + " bytes");
        const fs::path cut = dir / "cut.mdb";
        testsupport::writeFile(cut, Bytes(bytes.begin(), bytes.begin() + long(size)));
        const ReadResult r = readEverything(cut);
        ASSERT_FALSE(r.openError);
        EXPECT_EQ(r.tableErrors.count(u"tbldata"), 1u);
        EXPECT_EQ(r.daoErrors.count(u"tbldata"), 1u);
        // The rows on the pages that remain must not be reported as a finished count.
        EXPECT_EQ(r.rows.count(u"tbldata"), 0u);
        // Lives for one round, so the file is closed before the next round writes cut.mdb again.
        jet::Database db(cut, jet::Database::Access::ReadOnly);
        const std::string detail =
            detailOf([&] { jet::TableScan scan(db.file(), db.tableDef(u"tbldata")); });
        EXPECT_NE(detail.find("the file is cut short"), std::string::npos) << detail;
    }
}

// ---- Table-definition chains ------------------------------------------------------------

TEST(Robustness, TableDefinitionChainsThatLoopAreCorrupt) {
    REQUIRE_CORPUS();
    const TableLayout t = userTable(kSmall, kSmallTable);
    const std::uint32_t a = t.def.page;
    const std::uint32_t b = 3;  // another table's definition page
    struct Case {
        const char* label;
        // The next-page numbers written into pages a and b. The first case gives a, a, a and so
        // on; the second gives a, b, a. In the first, b's own number is set to 0 and a never leads
        // there.
        std::uint32_t aNext, bNext;
    } cases[] = {{"continues into itself", a, 0}, {"loop of two pages", b, a}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Damaged file(kSmall);
        // The reader has to accept page b as part of a chain, or it would stop at b's page type
        // before it could meet the loop.
        ASSERT_EQ(file.page(b)[0], jet::format::kPageTableDef);
        // The reader follows the chain only while it needs more bytes. Pages a and b together hold
        // less than three pages' worth, so it has to ask for a third page, which is one that it
        // has already visited.
        jet::writeU32(file.page(a) + jet::format::kTdefLengthOffset, 3 * kPage);
        jet::writeU32(file.page(a) + jet::format::kTdefNextPageOffset, c.aNext);
        jet::writeU32(file.page(b) + jet::format::kTdefNextPageOffset, c.bNext);
        const fs::path& path = file.write();
        ReadResult r = readEverything(path);
        expectOnlyCorrupt(r, c.label);
        ASSERT_FALSE(r.openError);
        EXPECT_EQ(r.tableErrors.count(t.name), 1u);
        jet::Database db(path, jet::Database::Access::ReadOnly);
        EXPECT_NE(detailOf([&] { jet::readTableDef(db.file(), a); }).find("continues into itself"),
                  std::string::npos);
    }
}

// ---- Row slots --------------------------------------------------------------------------

TEST(Robustness, FullSlotTablesWithGarbageOffsetsAreCorruptOrReadable) {
    REQUIRE_CORPUS();
    const TableLayout t = userTable(kSmall, kSmallTable);
    ASSERT_FALSE(t.dataPages.empty());
    // A fixed seed makes the garbage the same in every run, so a failing round can be repeated.
    std::mt19937 rng(1234);
    int corrupt = 0;
    for (int round = 0; round < 24; ++round) {
        Damaged file(kSmall);
        std::uint8_t* p = file.page(t.dataPages[0]);
        jet::writeU16(p + jet::format::kDataRowCountOffset, 255);
        // In odd rounds the value keeps its top two bits and has the rest mapped to the range from
        // 0x20E to kPage - 1: 0x0005 becomes 0x20E + 5 = 0x213. Even rounds write the raw 16 bits,
        // so offsets past the page's end occur as well.
        for (int i = 0; i < 255; ++i) {
            std::uint16_t v = std::uint16_t(rng());
            // Half the rounds keep offsets inside the page so that rows get decoded.
            if (round % 2) v = std::uint16_t((v & 0xC000) | (0x20E + v % (kPage - 0x20E)));
            jet::writeU16(p + jet::format::kDataRowTableOffset + 2 * i, v);
        }
        ReadResult r = readEverything(file.write());
        expectOnlyCorrupt(r, "round " + std::to_string(round));
        corrupt += r.tableErrors.count(t.name) ? 1 : 0;
    }
    EXPECT_GT(corrupt, 0);  // garbage offsets are noticed, not read as rows
}

TEST(Robustness, AnOverflowPointerNamingItsOwnSlotIsSkipped) {
    REQUIRE_CORPUS();
    const TableLayout t = userTable(kSmall, kSmallTable);
    Damaged file(kSmall);
    const std::uint32_t pageNumber = t.dataPages[0];
    std::uint8_t* p = file.page(pageNumber);
    std::uint16_t raw = jet::readU16(p + jet::format::kDataRowTableOffset);
    // The slot must be that of a plain row, because the steps below set the overflow flag
    // themselves and use the row's bytes as the place for the pointer.
    ASSERT_FALSE(raw & (jet::format::kRowOverflowFlag | jet::format::kRowDeletedFlag));
    jet::writeU16(p + jet::format::kDataRowTableOffset,
                  std::uint16_t(raw | jet::format::kRowOverflowFlag));
    // An overflow row holds a pointer to where the row really is. This one names page and slot of
    // the pointer itself, so a reader that followed it without limit would never finish.
    jet::writeU32(p + (raw & jet::format::kRowOffsetMask), jet::RowPointer{pageNumber, 0}.encode());
    const fs::path& path = file.write();
    ReadResult r = readEverything(path);
    expectOnlyCorrupt(r, "overflow pointer to itself");
    EXPECT_TRUE(r.tableErrors.empty());
    // Only the row in slot 0 is lost. The others on the page keep their slots and still count.
    EXPECT_EQ(r.rows[t.name], t.rows - 1);
    // The row that the pointer names is not a visible row either.
    jet::Database db(path, jet::Database::Access::ReadOnly);
    jet::PageRef holder;
    std::string where;
    EXPECT_FALSE(jet::rowAt(db.file(), db.tableDef(t.name), {pageNumber, 0}, holder, where));
}

// ---- Long values -------------------------------------------------------------------------

// A stored long value (memo or OLE) of a given storage kind, found in an intact file.
struct LongValueSite {
    std::u16string table;
    // Points into the definition obtained from the Database passed to findLongValue. The tests
    // keep that Database open for as long as they use the site.
    const jet::ColumnDef* column = nullptr;
    std::size_t headerOffset = 0;        // file offset of the 12-byte header
    std::vector<jet::RowPointer> chain;  // its LVAL rows, in order
};

// Where in the file `data`, a byte of the scan's current row, lies.
std::size_t fileOffset(jet::Database& db, const jet::TableScan& scan, const std::uint8_t* data) {
    // `data` must point into this very page, as the distance from the page's first byte is taken
    // as the offset within it.
    jet::PageRef page = db.file().page(scan.position().page);
    return std::size_t(scan.position().page) * kPage + std::size_t(data - page.get());
}

// Calls `at(scan, column)` at each row of `db` whose value in the site's column has its
// header where the site's has it: the one row of the site, in a file of the same layout.
template <class At>
void atSite(jet::Database& db, const LongValueSite& site, At at) {
    // `db` is usually a damaged copy and not the file in which the site was found, so the table
    // and column are looked up again by name. The header's file offset then identifies the value,
    // which works because the edits overwrite bytes and never move them.
    const jet::TableDef& def = db.tableDef(site.table);
    const jet::ColumnDef* col = def.findColumn(site.column->name);
    jet::TableScan scan(db.file(), def);
    while (scan.next()) {
        const std::uint8_t* data;
        std::size_t n;
        // The order matters: fileOffset may be given `data` only after bytes() has returned true
        // and set it.
        if (scan.row().bytes(*col, &data, &n) && fileOffset(db, scan, data) == site.headerOffset)
            at(scan, *col);
    }
}

// Returns the first value in a user table that has this storage kind and at least `minChunks`
// entries in its chain, or nullopt. The file must be intact, as errors met on the way are not
// caught.
std::optional<LongValueSite> findLongValue(jet::Database& db, std::uint8_t kind,
                                           std::size_t minChunks) {
    for (const auto& e : db.tables()) {
        if (e.kind != jet::TableKind::User) continue;
        const jet::TableDef& def = db.tableDef(e.name);
        jet::TableScan scan(db.file(), def);
        while (scan.next()) {
            for (const auto& c : def.columns) {
                const std::uint8_t* data;
                std::size_t n;
                if (!c.isLongValue() || !scan.row().bytes(c, &data, &n) || n < 12) continue;
                // The top two bits of the header's fourth byte are the storage kind. The 30 bits
                // below them, in the same 32-bit word, are the length.
                if ((data[3] & 0xC0) != kind) continue;
                LongValueSite site{e.name, &c, fileOffset(db, scan, data), {}};
                jet::RowPointer ptr = jet::RowPointer::decode(jet::readU32(data + 4));
                // Bytes 4 to 7 of the header name the first LVAL row, and each chained row starts
                // with the pointer to the next; page 0 ends the chain. At most 64 rows are
                // collected, so for a longer value the last entry is the 64th chunk.
                while (kind == jet::format::kLongValueChain && ptr.page != 0 &&
                       site.chain.size() < 64) {
                    site.chain.push_back(ptr);
                    ptr = jet::RowPointer::decode(
                        jet::readU32(jet::readRowBytes(db.file(), ptr, "lv").data()));
                }
                // Other kinds always get exactly one entry, so a `minChunks` of 0 or 1 accepts
                // them alike. For an inline value it is just bytes 4 to 7 of the header, and the
                // tests do not use it.
                if (kind != jet::format::kLongValueChain) site.chain.push_back(ptr);
                if (site.chain.size() >= minChunks) return site;
            }
        }
    }
    return std::nullopt;
}

// Reads one long value of the damaged copy and returns the error detail.
std::string readLongValueError(const fs::path& path, const LongValueSite& site) {
    jet::Database db(path, jet::Database::Access::ReadOnly);
    // Stays as the result if no row has its header at the site's offset. It matches no expected
    // fragment, so a value that was never read cannot pass for a detected error.
    std::string detail = "(value not met)";
    atSite(db, site, [&](const jet::TableScan& scan, const jet::ColumnDef& col) {
        detail = detailOf([&] { jet::decodeValue(db.file(), scan.row(), col); });
        EXPECT_EQ(errorOf([&] { jet::decodeValue(db.file(), scan.row(), col); }),
                  ErrorCode::Corrupt);
    });
    return detail;
}

constexpr const char* kLongValues = "northwind-Northwind.mdb";

TEST(Robustness, LongValueChainsThatLoopAreCorrupt) {
    REQUIRE_CORPUS();
    jet::Database intact(testsupport::corpusFile(kLongValues), jet::Database::Access::ReadOnly);
    // Two chunks at least, so that the second case below differs from the first: in a chain of
    // two, chunk 1 is made to name chunk 0.
    std::optional<LongValueSite> site = findLongValue(intact, jet::format::kLongValueChain, 2);
    ASSERT_TRUE(site) << "no long value stored in a chain of LVAL rows";
    struct Case {
        const char* label;
        std::size_t from, to;  // the chunk whose next pointer is changed, the chunk it names
    } cases[] = {{"first chunk naming itself", 0, 0},
                 {"last chunk naming the first", site->chain.size() - 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Damaged file(kLongValues);
        const jet::RowPointer from = site->chain[c.from];
        auto [offset, length] = rowSpan(file.page(from.page), from.page, from.row);
        ASSERT_GE(length, 4u);
        // The first four bytes of a chunk are its next pointer; the data behind them is left as it
        // was.
        jet::writeU32(file.bytes().data() + offset, site->chain[c.to].encode());
        // The stated length reaches past what the chain holds, so the reader keeps following it.
        std::uint8_t* header = file.bytes().data() + site->headerOffset;
        // The length is one less than the file's size: as long as possible without tripping the
        // check for values that claim more bytes than the file holds, which would hide the loop.
        // The kind bits are put back, so the value is still read as a chain.
        jet::writeU32(header, std::uint32_t(file.bytes().size() - 1) |
                                  (std::uint32_t(header[3] & 0xC0) << 24));
        const fs::path& path = file.write();
        EXPECT_NE(readLongValueError(path, *site).find("loops"), std::string::npos);
        ReadResult r = readEverything(path);
        expectOnlyCorrupt(r, c.label);
        EXPECT_EQ(r.tableErrors.count(site->table), 1u);
    }
}

TEST(Robustness, LongValuesOfLengthZeroAreEmpty) {
    REQUIRE_CORPUS();
    jet::Database intact(testsupport::corpusFile(kLongValues), jet::Database::Access::ReadOnly);
    for (std::uint8_t kind : {jet::format::kLongValueInline, jet::format::kLongValueSingle}) {
        SCOPED_TRACE(int(kind));
        std::optional<LongValueSite> site = findLongValue(intact, kind, 0);
        ASSERT_TRUE(site);
        Damaged file(kLongValues);
        // Sets the length to 0 and keeps the kind. The pointer or the data after this word stays
        // in place, so the result must follow from the length alone.
        jet::writeU32(file.bytes().data() + site->headerOffset, std::uint32_t(kind) << 24);
        jet::Database db(file.write(), jet::Database::Access::ReadOnly);
        int met = 0;
        atSite(db, *site, [&](const jet::TableScan& scan, const jet::ColumnDef& col) {
            ++met;
            jet::Value v = jet::decodeValue(db.file(), scan.row(), col);
            EXPECT_FALSE(v.isNull);
            // The site may be a memo or an OLE value, which are returned in different members, so
            // both have to be empty.
            EXPECT_TRUE(v.text.empty() && v.bytes.empty());
            // Starts non-empty to show that decodeTextColumn clears the caller's buffer for an
            // empty value.
            std::u16string text = u"x";
            if (col.type == jet::format::kTypeMemo) {
                EXPECT_TRUE(jet::decodeTextColumn(db.file(), scan.row(), col, text));
                EXPECT_EQ(text, u"");
            }
        });
        // The checks above sit in a callback; without this count they would pass unnoticed if the
        // value were never met.
        EXPECT_EQ(met, 1);
    }
}

// ---- Claims of huge sizes ----------------------------------------------------------------

// Lowers the address-space limit to what the process uses now plus `headroom`, for the
// lifetime of the object, so that an allocation of gigabytes fails (std::bad_alloc) instead
// of succeeding quietly. Under AddressSanitizer, which reserves terabytes of address space,
// no limit is set.
class AddressSpaceLimit {
  public:
    explicit AddressSpaceLimit(std::size_t headroom) {
#if !defined(ROBUSTNESS_ASAN) && !defined(_WIN32)
        std::ifstream statm("/proc/self/statm");
        // Stays 0 where /proc/self/statm cannot be read, and then no limit is set. Otherwise it
        // receives the file's first number, the size of the address space in pages.
        std::size_t pages = 0;
        statm >> pages;
        getrlimit(RLIMIT_AS, &saved_);
        // Only the soft limit is lowered. The hard limit stays as it was, which lets the
        // destructor raise the soft one again without special rights.
        rlimit lowered = saved_;
        lowered.rlim_cur = pages * std::size_t(sysconf(_SC_PAGESIZE)) + headroom;
        active_ = pages > 0 && setrlimit(RLIMIT_AS, &lowered) == 0;
#else
        (void)headroom;
#endif
    }
    ~AddressSpaceLimit() {
#ifndef _WIN32
        // Restores the limit only if the constructor changed it; otherwise saved_ may hold nothing
        // worth setting.
        if (active_) setrlimit(RLIMIT_AS, &saved_);
#endif
    }
    bool active() const {
        return active_;
    }

  private:
#ifndef _WIN32
    rlimit saved_{};
#endif
    bool active_ = false;
};

TEST(Robustness, ClaimsOfHugeSizesFailFastWithoutAllocatingThem) {
    REQUIRE_CORPUS();
    const TableLayout t = userTable(kSmall, kSmallTable);
    jet::Database intact(testsupport::corpusFile(kLongValues), jet::Database::Access::ReadOnly);
    std::optional<LongValueSite> chained = findLongValue(intact, jet::format::kLongValueChain, 1);
    std::optional<LongValueSite> single = findLongValue(intact, jet::format::kLongValueSingle, 1);
    std::optional<LongValueSite> inlined = findLongValue(intact, jet::format::kLongValueInline, 0);
    // The table of cases below dereferences all three, so the test has to stop here if one is
    // missing.
    ASSERT_TRUE(chained && single && inlined)
        << "the file lacks a long value of every storage kind";

    struct Case {
        const char* label;
        const char* file;
        std::function<void(Damaged&)> edit;
        const LongValueSite* value;  // read this value; otherwise the table's definition
        const char* detail;
    };
    // The returned function keeps a reference to the site, not a copy. The sites are declared
    // before the cases and so outlive them.
    auto claimGigabyte = [](const LongValueSite& s) {
        return [&s](Damaged& f) {
            std::uint8_t* h = f.bytes().data() + s.headerOffset;
            // 0x3FFFFFFF is the largest length that 30 bits can hold, 1,073,741,823 bytes. With
            // the kind bits kept, the claim reaches the reader of that storage kind.
            jet::writeU32(h, 0x3FFFFFFFu | (std::uint32_t(h[3] & 0xC0) << 24));
        };
    };
    const Case cases[] = {
        {"definition of 2 GB", kSmall,
         [&](Damaged& f) {
             // 0x80000000 is 2,147,483,648, which would turn negative in a signed 32-bit length
             // and slip past a plain "too large" comparison.
             jet::writeU32(f.page(t.def.page) + jet::format::kTdefLengthOffset, 0x80000000u);
         },
         nullptr, "claims more bytes than the file holds"},
        {"catalog definition of 4 GB", kSmall,
         [](Damaged& f) { jet::writeU32(f.page(2) + jet::format::kTdefLengthOffset, 0xFFFFFFFFu); },
         nullptr, "claims more bytes than the file holds"},
        {"65535 columns", kSmall,
         [&](Damaged& f) {
             jet::writeU16(f.page(t.def.page) + jet::format::kTdefNumColsOffset, 0xFFFF);
         },
         nullptr, "run past the definition's end"},
        {"chained long value of 1 GB", kLongValues, claimGigabyte(*chained), &*chained,
         "claims more bytes"},
        {"single-row long value of 1 GB", kLongValues, claimGigabyte(*single), &*single,
         "claims more bytes"},
        {"inline long value of 1 GB", kLongValues, claimGigabyte(*inlined), &*inlined,
         "runs past its row"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Damaged file(c.file);
        c.edit(file);
        const fs::path& path = file.write();
        // Leaves 256 MiB above the present use and is set after the damaged file is written, so it
        // covers the reading alone. A reader that tried to allocate the claimed size would throw
        // std::bad_alloc, which errorOf and detailOf do not catch. The limit is lifted at the end
        // of the round.
        AddressSpaceLimit limit(std::size_t(256) << 20);
        if (c.value) {
            EXPECT_NE(readLongValueError(path, *c.value).find(c.detail), std::string::npos);
        } else {
            // The catalog's own definition fails when the database opens.
            auto read = [&] {
                // Opening belongs inside the lambda because the damaged catalog already fails
                // here, while the other definitions fail at the next line. The lambda runs twice,
                // once for the text and once for the code, with a fresh Database each time.
                jet::Database db(path, jet::Database::Access::ReadOnly);
                db.tableDef(t.name);
            };
            std::string detail = detailOf(read);
            EXPECT_NE(detail.find(c.detail), std::string::npos) << detail;
            EXPECT_EQ(errorOf(read), ErrorCode::Corrupt);
        }
    }
}

}  // namespace
