// The engine's randomized interop test: issue databases in the shapes Access gives them
// (indexes, AutoNumber, Memo), changed several thousand times through the engine's row sets
// against a plain model, then read by the independent readers, mdb-reader and mdb-export.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "jet/collation.h"
#include "jet/dao.h"
#include "jet/tests/support/writetest.h"
#include "testsupport/errorcode.h"
#include "testsupport/readers.h"
#include "testsupport/syncfreeenv.h"
#include "testsupport/testsupport.h"
#include "text/utf.h"

namespace {

namespace fs = std::filesystem;

std::string u8(const std::u16string& s) {
    return text::utf16ToUtf8(s);
}

// Operations per shape: fewer under the sanitizers, which make each one several times slower.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DERGI_INTEROP_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(DERGI_INTEROP_SANITIZED)
constexpr int kRandomOperations = 500;
#else
constexpr int kRandomOperations = 2500;
#endif

struct Shape {
    const char* file;
    bool autoNumber;  // Kimlik, an AutoNumber primary key
    bool uniqueName;  // a unique index on progad
    bool memo;        // aciklama is a Memo
};

const Shape shapes[] = {
    {"issue-autonumber-pk.mdb", true, false, false},
    {"issue-unique-progad.mdb", false, true, false},
    {"issue-index-progad.mdb", false, false, false},
    {"issue-memo.mdb", false, false, true},
    {"issue-two-indexes.mdb", true, false, false},
    {"issue-index-many.mdb", false, false, false},
};

struct ModelRow {
    std::string kimlik;  // empty without the column
    std::u16string progad, aciklama;
    std::vector<std::string> line() const {
        std::vector<std::string> l;
        if (!kimlik.empty()) l.push_back(kimlik);
        l.push_back(u8(progad));
        l.push_back(u8(aciklama));
        return l;
    }
};

std::vector<std::vector<std::string>> sortedLines(std::vector<std::vector<std::string>> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<std::vector<std::string>> modelLines(const std::vector<ModelRow>& model) {
    std::vector<std::vector<std::string>> lines;
    for (const ModelRow& r : model) lines.push_back(r.line());
    return sortedLines(lines);
}

// What our reader, mdb-reader and mdb-export read from tbldata, each against the model.
void expectReadersReadModel(const fs::path& file, const std::vector<ModelRow>& model) {
    const auto want = modelLines(model);
    testsupport::Lines reader = testsupport::mdbReaderTable(file, "tbldata"),
                       exported = testsupport::mdbExportTable(file, "tbldata");
    ASSERT_FALSE(reader.empty());
    ASSERT_FALSE(exported.empty());
    reader.erase(reader.begin());
    exported.erase(exported.begin());
    for (auto [got, who] : {std::pair{sortedLines(reader), "mdb-reader"},
                            std::pair{sortedLines(exported), "mdb-export"}}) {
        EXPECT_EQ(got.size(), want.size()) << who;
        for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i)
            if (got[i] != want[i]) {
                std::string g = testing::PrintToString(got[i]), w = testing::PrintToString(want[i]);
                ADD_FAILURE() << who << ": sorted row " << i << " differs (" << g.size() << " and "
                              << w.size() << " characters): " << g.substr(0, 300) << " | want "
                              << w.substr(0, 300);
                break;
            }
    }
}

std::vector<ModelRow> readModel(jet::dao::Database& db, bool autoNumber) {
    std::vector<ModelRow> rows;
    auto rs = db.OpenRecordset(u"tbldata");
    if (rs->RecordCount() == 0) return rows;
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext())
        rows.push_back(
            {autoNumber ? u8(rs->Fields(u"Kimlik").Value().value_or(u"")) : std::string(),
             rs->Fields(u"progad").Value().value_or(u""),
             rs->Fields(u"aciklama").Value().value_or(u"")});
    return rows;
}

// Two names are one key of a unique index when Jet's comparison finds them equal (letter
// case and trailing blanks disregarded, accents and hyphens not).
bool sameKey(const std::u16string& a, const std::u16string& b) {
    return jet::textEquals(a, b);
}

// Several thousand adds, changes and deletes through the engine's row sets on a copy of
// each shape, against a plain model: the structural check after every hundred, mdb-reader
// and mdbtools at the end. A duplicate name on the unique index is refused and leaves the
// file as it was, byte for byte.
TEST(Interop, IndexedShapesRandomChangesAgainstAModel) {
    REQUIRE_READERS();
    REQUIRE_CORPUS();
    // Durability is not what this test is about: syncs are skipped to keep it short.
    testsupport::SyncFreeEnv noSync;
    testsupport::TempDir dir;
    std::mt19937 random(1422);
    static const std::u16string letters =
        u"abcçdefgğhıijklmnoöprsştuüvyzABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZâÂéáíóä '-.0123456789";
    auto text = [&](std::size_t length) {
        std::u16string s;
        for (std::size_t i = 0; i < length; ++i) s.push_back(letters[random() % letters.size()]);
        return s;
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.file);
        if (const char* only = std::getenv("DERGI_SHAPE"); only && std::string(only) != shape.file)
            continue;
        const fs::path file = testsupport::copyInto(
            testsupport::corpusFile(std::string("issue-shapes/") + shape.file), dir.path());
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
        auto db = jet::dao::Workspace(noSync).OpenDatabase(file);
        std::vector<ModelRow> model = readModel(*db, shape.autoNumber);
        long lastNumber = 0;
        for (const ModelRow& r : model)
            if (!r.kimlik.empty()) lastNumber = std::max(lastNumber, std::stol(r.kimlik));
        int refused = 0;
        const int operations = std::getenv("DERGI_RANDOM_OPS")
                                   ? std::atoi(std::getenv("DERGI_RANDOM_OPS"))
                                   : kRandomOperations;
        for (int op = 1; op <= operations; ++op) {
            const int kind = int(random() % 10);
            auto description = [&] {
                if (shape.memo && random() % 8 == 0) return text(300 + random() % 40000);
                return text(1 + random() % (shape.memo ? 400 : 255));
            };
            auto name = [&]() -> std::u16string {
                // Now and then an existing name, in other letter case or with trailing blanks.
                if (!model.empty() && random() % 5 == 0) {
                    std::u16string n = model[random() % model.size()].progad;
                    if (random() % 2) n += u"  ";
                    return n;
                }
                return text(1 + (random() % 20 == 0 ? random() % 255 : random() % 40));
            };
            if (model.empty() || kind < 5) {
                ModelRow row{std::string(), name(), description()};
                if (row.progad.size() > 255) row.progad.resize(255);
                const bool duplicate =
                    shape.uniqueName &&
                    std::any_of(model.begin(), model.end(),
                                [&](const ModelRow& m) { return sameKey(m.progad, row.progad); });
                auto rs = db->OpenRecordset(u"tbldata");
                rs->AddNew();
                rs->Fields(u"progad").setValue(row.progad);
                rs->Fields(u"aciklama").setValue(row.aciklama);
                if (duplicate) {
                    const auto before = testsupport::readFile(file);
                    EXPECT_EQ(testsupport::errorCodeOf([&] { rs->Update(); }),
                              jet::ErrorCode::DuplicateKey);
                    EXPECT_TRUE(before == testsupport::readFile(file))
                        << "a refused row changed the file";
                    ++refused;
                    continue;
                }
                rs->Update();
                if (shape.autoNumber) row.kimlik = std::to_string(++lastNumber);
                model.push_back(row);
            } else {
                // The k-th row in storage order, found in the model by its values.
                auto rs = db->OpenRecordset(u"tbldata");
                const long k = long(random() % std::size_t(rs->RecordCount()));
                rs->MoveFirst();
                for (long i = 0; i < k; ++i) rs->MoveNext();
                ModelRow seen{shape.autoNumber ? u8(rs->Fields(u"Kimlik").Value().value_or(u""))
                                               : std::string(),
                              rs->Fields(u"progad").Value().value_or(u""),
                              rs->Fields(u"aciklama").Value().value_or(u"")};
                auto it = std::find_if(model.begin(), model.end(),
                                       [&](const ModelRow& m) { return m.line() == seen.line(); });
                ASSERT_NE(it, model.end()) << "row " << k << " is not in the model";
                if (kind < 8) {
                    ModelRow now = *it;
                    if (random() % 2) {
                        now.progad = name();
                        if (now.progad.size() > 255) now.progad.resize(255);
                    }
                    now.aciklama = description();
                    const bool duplicate =
                        shape.uniqueName && !sameKey(now.progad, it->progad) &&
                        std::any_of(model.begin(), model.end(), [&](const ModelRow& m) {
                            return sameKey(m.progad, now.progad);
                        });
                    rs->Edit();
                    rs->Fields(u"progad").setValue(now.progad);
                    rs->Fields(u"aciklama").setValue(now.aciklama);
                    if (duplicate) {
                        EXPECT_EQ(testsupport::errorCodeOf([&] { rs->Update(); }),
                                  jet::ErrorCode::DuplicateKey);
                        ++refused;
                        continue;
                    }
                    rs->Update();
                    *it = now;
                } else {
                    rs->Delete();
                    model.erase(it);
                }
            }
            if (op % 100 == 0) {
                EXPECT_TRUE(writetest::checksClean(file));
                if (::testing::Test::HasFailure()) return;
            }
        }
        if (shape.uniqueName) {
            EXPECT_GT(refused, 0);
        }
        EXPECT_EQ(modelLines(readModel(*db, shape.autoNumber)), modelLines(model));
        db->Close();
        expectReadersReadModel(file, model);
    }
}

}  // namespace
