// Files our engine writes, read by the independent readers: mdbtools (mdb-tables, mdb-schema,
// mdb-export) and mdb-reader must read exactly what our reader reads, and the structural
// check must pass. A randomized run compares all three with a plain model at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "catalogue/records.h"
#include "dergi/commands.h"
#include "jet/convert.h"
#include "testsupport/testsupport.h"

namespace {

namespace fs = std::filesystem;
using catalogue::Record;
using Rows = std::vector<std::pair<std::string, std::string>>;

std::string u8(const std::u16string& s) { return jet::utf16ToUtf8(s); }

Rows oursOf(const fs::path& file) {
    std::ostringstream out, err;
    EXPECT_EQ(dergi::runCommand({"dump", file.string(), "tbldata"}, out, err), 0) << err.str();
    const nlohmann::json dump = nlohmann::json::parse(out.str());
    Rows rows;
    for (const auto& r : dump["tables"][0]["rows"]) rows.emplace_back(r[0], r[1]);
    return rows;
}

Rows mdbReaderOf(const fs::path& file) {
    std::string dump = testsupport::mdbReaderDump(file);
    EXPECT_FALSE(dump.empty());
    const nlohmann::json parsed = nlohmann::json::parse(dump);
    Rows rows;
    for (const auto& t : parsed["tables"])
        if (t["name"] == "tbldata")
            for (const auto& r : t["rows"]) rows.emplace_back(r[0], r[1]);
    return rows;
}

// mdb-export's CSV: a header, fields in double quotes with quotes doubled.
Rows mdbExportOf(const fs::path& file) {
    std::string csv;
    EXPECT_EQ(testsupport::runCommand("mdb-export " + testsupport::shellQuote(file.string()) + " tbldata", &csv), 0);
    std::vector<std::vector<std::string>> lines(1);
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < csv.size(); ++i) {
        char c = csv[i];
        if (quoted) {
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') field += '"', ++i;
            else if (c == '"') quoted = false;
            else field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            lines.back().push_back(field), field.clear();
        } else if (c == '\n') {
            lines.back().push_back(field), field.clear();
            lines.emplace_back();
        } else {
            field += c;
        }
    }
    Rows rows;
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (lines[i].size() == 2) rows.emplace_back(lines[i][0], lines[i][1]);
    return rows;
}

// Compares row lists, reporting the first difference rather than both lists whole.
void expectSameRows(const Rows& got, const Rows& want, const char* what) {
    EXPECT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i)
        if (got[i] != want[i]) {
            ADD_FAILURE() << what << ": row " << i << " is (" << got[i].first << ", " << got[i].second << "), want ("
                          << want[i].first << ", " << want[i].second << ")";
            return;
        }
}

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
    EXPECT_EQ(tables, "tbldata\n");
    EXPECT_NE(schema.find("[progad]\t\t\tText (255)"), std::string::npos) << schema;
    EXPECT_NE(schema.find("[aciklama]\t\t\tText (255)"), std::string::npos) << schema;
    std::ostringstream out, err;
    EXPECT_EQ(dergi::runCommand({"check", file.string()}, out, err), 0) << out.str() << err.str();
}

bool haveReaders() {
    return testsupport::haveMdbTools() && !testsupport::mdbReaderModules().empty() &&
           fs::exists(testsupport::sharedDir() / "tools" / "mdbreader-dump.cjs");
}

#define REQUIRE_READERS()                                                                        \
    do {                                                                                         \
        if (!haveReaders())                                                                      \
            GTEST_SKIP() << "mdbtools or mdb-reader (scripts/setup.sh installs them) not found"; \
    } while (0)

TEST(Interop, TurkishTextLongValuesManyPagesDeletesAndGrowingUpdates) {
    REQUIRE_READERS();
    testsupport::TempDir dir;
    const fs::path file = dir / "Sayı 12.mdb";
    catalogue::createIssueDatabase(file);
    catalogue::IssueDatabase db(file);
    Rows model;
    auto add = [&](std::u16string name, std::u16string desc) {
        db.add({name, desc});
        model.emplace_back(u8(name), u8(desc));
    };
    add(u"Ağ İzleyici", u"Çağrı, şifre ve ığdır: ÖÜ öü İı");
    add(u"O'Reilly \"Okuyucu\"", u"kesme ' ve tırnak \" işaretleri");
    add(std::u16string(255, u'ş'), std::u16string(255, u'Ğ'));
    add(u"a-b-c", u"çizgili - ad");
    for (int i = 0; i < 300; ++i) {
        std::string n = "Program " + std::to_string(i);
        add(jet::utf8ToUtf16(n), std::u16string(std::size_t(30 + i % 200), u"çğıöşü"[i % 6]));
    }
    for (int i = 0; i < 300; i += 7) {
        std::u16string n = jet::utf8ToUtf16("Program " + std::to_string(i));
        db.remove(n);
        model.erase(std::find_if(model.begin(), model.end(), [&](auto& r) { return r.first == u8(n); }));
    }
    for (int i = 1; i < 300; i += 5) {
        std::u16string n = jet::utf8ToUtf16("Program " + std::to_string(i));
        if (i % 7 == 0) continue;
        std::u16string grown(255, u'Ü');
        db.change(n, {n, grown});
        std::find_if(model.begin(), model.end(), [&](auto& r) { return r.first == u8(n); })->second = u8(grown);
    }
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
    for (int i = 0; i < 1600; ++i) {
        std::string name = std::to_string(i) + std::string(250, 'n');
        std::string desc = u8(std::u16string(255, u"çğıöşü"[i % 6]));
        csv += name + "," + desc + "\n";
        model.emplace_back(name, desc);
    }
    testsupport::writeFile(dir / "rows.csv", std::vector<unsigned char>(csv.begin(), csv.end()));
    std::ostringstream out, err;
    ASSERT_EQ(dergi::runCommand({"import", file.string(), (dir / "rows.csv").string()}, out, err), 0) << err.str();
    catalogue::IssueDatabase db(file);
    db.add({u"son", u"kayıt"});
    model.emplace_back("son", "kayıt");
    db.remove(jet::utf8ToUtf16(model[0].first));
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
    std::mt19937 random(20261222);
    std::vector<Record> model;
    int serial = 0;
    auto text = [&](std::size_t length) {
        static const std::u16string letters = u"abcçdefgğhıijklmnoöprsştuüvyzABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ '-.0123456789";
        std::u16string s;
        for (std::size_t i = 0; i < length; ++i) s.push_back(letters[random() % letters.size()]);
        return s;
    };
    for (int op = 0; op < 2000; ++op) {
        int kind = int(random() % 10);
        if (model.empty() || kind < 5) {
            Record r{u"#" + jet::utf8ToUtf16(std::to_string(serial++)) + text(random() % 40),
                     text(1 + random() % 255)};
            db.add(r);
            model.push_back(r);
        } else if (kind < 8) {
            Record& r = model[random() % model.size()];
            Record now{r.progad, text(1 + random() % 255)};
            db.change(r.progad, now);
            r = now;
        } else {
            std::size_t i = random() % model.size();
            db.remove(model[i].progad);
            model.erase(model.begin() + std::ptrdiff_t(i));
        }
    }
    Rows rows;
    for (const Record& r : model) rows.emplace_back(u8(r.progad), u8(r.aciklama));
    expectAllReadersAgree(file, rows);
}

}  // namespace
