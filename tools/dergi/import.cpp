#include "dergi/import.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "catalogue/records.h"
#include "jet/convert.h"
#include "jet/database.h"
#include "jet/error.h"
#include "jet/rows.h"

namespace dergi {

namespace {

struct CsvRow {
    std::size_t line;  // where the row starts
    std::vector<std::string> fields;
};

std::vector<CsvRow> parseCsv(const std::string& text, const std::string& name) {
    std::vector<CsvRow> rows;
    std::size_t i = 0, line = 1;
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
    while (i < text.size()) {
        CsvRow row{line, {}};
        std::string field;
        bool quoted = false, wasQuoted = false;
        while (true) {
            if (i >= text.size()) {
                if (quoted) jet::fail(jet::ErrorCode::InvalidArgument, name + ": line " + std::to_string(row.line) + ": a quote is not closed");
                row.fields.push_back(field);
                break;
            }
            char c = text[i];
            if (quoted) {
                if (c == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                    } else {
                        quoted = false;
                        ++i;
                    }
                } else {
                    if (c == '\n') ++line;
                    field += c;
                    ++i;
                }
                continue;
            }
            if (c == '"' && field.empty() && !wasQuoted) {
                quoted = wasQuoted = true;
                ++i;
            } else if (c == ',') {
                row.fields.push_back(field);
                field.clear();
                wasQuoted = false;
                ++i;
            } else if (c == '\r' || c == '\n') {
                row.fields.push_back(field);
                if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
                ++i;
                ++line;
                break;
            } else {
                field += c;
                ++i;
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

std::size_t importCsv(const std::filesystem::path& database, const std::filesystem::path& csv) {
    std::ifstream in(csv, std::ios::binary);
    if (!in) jet::fail(jet::ErrorCode::NotFound, "cannot read " + csv.string());
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::string name = csv.string();
    std::vector<CsvRow> rows = parseCsv(text, name);
    if (rows.empty()) jet::fail(jet::ErrorCode::InvalidArgument, name + ": no header row");

    std::vector<catalogue::Record> records;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const CsvRow& row = rows[r];
        const std::string at = name + ": line " + std::to_string(row.line);
        if (row.fields.size() == 1 && row.fields[0].empty()) continue;  // a blank line
        if (row.fields.size() != 2)
            jet::fail(jet::ErrorCode::InvalidArgument, at + ": " + std::to_string(row.fields.size()) + " fields, not 2");
        catalogue::Record rec{jet::utf8ToUtf16(row.fields[0]), jet::utf8ToUtf16(row.fields[1])};
        for (const std::u16string* f : {&rec.progad, &rec.aciklama}) {
            if (f->empty()) jet::fail(jet::ErrorCode::InvalidArgument, at + ": an empty field");
            if (f->size() > catalogue::kMaxFieldChars)
                jet::fail(jet::ErrorCode::InvalidArgument, at + ": a field of " + std::to_string(f->size()) +
                                                               " characters (255 at most)");
        }
        records.push_back(std::move(rec));
    }

    jet::Database db(database);
    if (db.readOnly()) jet::fail(jet::ErrorCode::ReadOnly, db.name() + " cannot be written");
    const jet::TableDef& def = db.tableDef(catalogue::kTable);
    const jet::ColumnDef* nameCol = def.findColumn(catalogue::kNameColumn);
    const jet::ColumnDef* descCol = def.findColumn(catalogue::kDescriptionColumn);
    if (!nameCol || !descCol) jet::fail(jet::ErrorCode::NotFound, db.name() + ": tbldata lacks progad or aciklama");
    std::vector<std::vector<jet::Value>> values;
    values.reserve(records.size());
    for (const catalogue::Record& rec : records) {
        std::vector<jet::Value> row(def.columns.size());
        for (std::size_t i = 0; i < row.size(); ++i) {
            const jet::ColumnDef& c = def.columns[i];
            row[i].type = c.type;
            if (c.number == nameCol->number) row[i].text = rec.progad, row[i].isNull = false;
            if (c.number == descCol->number) row[i].text = rec.aciklama, row[i].isNull = false;
        }
        values.push_back(std::move(row));
    }
    jet::appendRows(db, catalogue::kTable, values);  // one change: every record or none
    return records.size();
}

}  // namespace dergi
