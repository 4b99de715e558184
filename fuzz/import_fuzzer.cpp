// libFuzzer target for the CSV import into an issue database. The input's first byte picks
// the database (bit 0: empty, or 40 rows in tbldata) and how many 4-byte damages are made
// to it (bits 1-3; each names a page modulo the file's pages, an offset in it and a byte to
// XOR in, as in write_fuzzer); the rest is the CSV file. An import that is refused must
// leave the database byte for byte as it was, with no journal beside it; one that is
// accepted must leave a database that checks sound (when it did before) and holds its old
// rows followed by the CSV's rows, as a plain reading of the CSV gives them. A crash, a
// sanitizer report, a hang or any other exception is a finding too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue/error.h"
#include "catalogue/records.h"
#include "dergi/import.h"
#include "fuzzsupport.h"
#include "jet/check.h"
#include "jet/database.h"
#include "jet/error.h"
#include "jet/rows.h"
#include "jet/testhooks.h"
#include "jet/warnings.h"
#include "text/utf.h"

namespace {

namespace fs = std::filesystem;

using fuzzsupport::readAll;
using fuzzsupport::sound;
using fuzzsupport::writeAll;

using Row = std::pair<std::u16string, std::u16string>;

std::vector<Row> rowsOf(const fs::path& path) {
    jet::Database db(path, jet::Database::Access::ReadOnly);
    auto lock = db.beginRead();
    const jet::TableDef& def = db.tableDef(u"tbldata");
    const jet::ColumnDef* name = def.findColumn(u"progad");
    const jet::ColumnDef* description = def.findColumn(u"aciklama");
    if (!name || !description) jet::fail(jet::ErrorCode::NotFound, "tbldata lacks its columns");
    std::vector<Row> rows;
    jet::RowReader reader(db, def);
    while (reader.next()) {
        Row r;
        reader.text(*name, r.first);
        reader.text(*description, r.second);
        rows.push_back(std::move(r));
    }
    return rows;
}

// The records of a CSV text read plainly (RFC 4180: fields split at commas outside quotes,
// records at CR, LF or CRLF outside quotes, a quote opening a field quotes it up to the next
// lone quote, a doubled quote inside quotes is one, any other quote is text), a leading
// byte-order mark and blank lines skipped: what an accepted import must have stored.
std::vector<std::vector<std::string>> plainRecords(const std::string& csv) {
    std::vector<std::vector<std::string>> records;
    std::size_t i = csv.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false, wasQuoted = false, any = false;
    auto endRecord = [&] {
        record.push_back(field);
        field.clear();
        if (!(record.size() == 1 && record[0].empty())) records.push_back(record);
        record.clear();
        any = false;
    };
    for (; i < csv.size(); ++i) {
        const char c = csv[i];
        any = true;
        if (quoted) {
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"' && field.empty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == ',') {
            record.push_back(field);
            field.clear();
            wasQuoted = false;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') ++i;
            endRecord();
            wasQuoted = false;
        } else {
            field += c;
        }
    }
    if (any) endRecord();
    return records;
}

struct Bases {
    std::string empty, filled;
};

Bases& bases() {
    static Bases b;
    return b;
}

std::string makeBase(const fs::path& path, int rows) {
    std::error_code ec;
    fs::remove(path, ec);
    catalogue::createIssueDatabase(path);
    int i = 0;
    catalogue::appendRecords(path, [&](catalogue::Record& r) {
        if (i == rows) return false;
        r.progad = u"Program " + std::u16string(std::size_t(1 + i % 7), u'ı');
        r.aciklama = std::u16string(std::size_t(40 + 5 * i), u'ğ');
        ++i;
        return true;
    });
    return readAll(path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    jet::setWarningSink({});
    jet::setLockTimeout(std::chrono::milliseconds(0));
    const fs::path dir = fuzzsupport::workDir("import-fuzz");
    bases().empty = makeBase(dir / "base.mdb", 0);
    bases().filled = makeBase(dir / "base.mdb", 40);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path dir = fuzzsupport::workDir("import-fuzz");
    static const fs::path database = dir / "issue.mdb", csv = dir / "input.csv";
    if (size == 0) return 0;
    std::error_code ec;
    fs::remove(jet::journalPath(database), ec);
    std::string image = data[0] & 1 ? bases().filled : bases().empty;
    const std::size_t damages = std::min<std::size_t>((data[0] >> 1) & 7, (size - 1) / 4);
    fuzzsupport::damage(image, data + 1, damages);
    writeAll(database, image);
    const std::size_t used = 1 + 4 * damages;
    const std::string text(reinterpret_cast<const char*>(data) + used, size - used);
    writeAll(csv, text);

    bool before = false;
    std::vector<Row> old;
    try {
        before = sound(database);
        old = rowsOf(database);
    } catch (const jet::Error&) {
        before = false;
    }
    std::size_t imported = 0;
    bool accepted = false;
    std::string why;
    try {
        imported = dergi::importCsv(database, csv);
        accepted = true;
    } catch (const jet::Error& e) {
        why = e.what();
    }
    if (!accepted) {
        if (readAll(database) != image || fs::exists(jet::journalPath(database))) {
            std::fprintf(stderr, "a refused import (%s) changed the database\n", why.c_str());
            std::abort();
        }
        return 0;
    }
    if (!before) return 0;  // a damaged file that took the rows: nothing more to say of it
    if (!sound(database, true)) {
        std::fprintf(stderr, "an accepted import of %zu rows left problems\n", imported);
        std::abort();
    }
    const std::vector<std::vector<std::string>> records = plainRecords(text);
    if (records.empty() || records.size() - 1 != imported) {
        std::fprintf(stderr, "the import took %zu rows of a CSV of %zu records\n", imported,
                     records.size());
        std::abort();
    }
    for (const auto& record : records)
        if (record.size() != 2) {
            std::fprintf(stderr, "the import took a record of %zu fields\n", record.size());
            std::abort();
        }
    const std::size_t nameAt = records[0][0] == "progad" ? 0 : 1;
    std::vector<Row> want = old;
    for (std::size_t r = 1; r < records.size(); ++r)
        want.push_back(
            {text::utf8ToUtf16(records[r][nameAt]), text::utf8ToUtf16(records[r][1 - nameAt])});
    if (rowsOf(database) != want) {
        std::fprintf(stderr, "the rows after an import of %zu are not the old rows and the CSV's\n",
                     imported);
        std::abort();
    }
    return 0;
}
