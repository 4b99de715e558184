/*
 * Turns the tables of an open database into one JSON document or one CSV text. Both writers fetch
 * a table's definition, then step a RowReader over it and convert one value per column, in the
 * definition's column order. The JSON writer contains most failures within the table they hit,
 * while the CSV writer lets an error end the export. Each gathers its whole text in a string and
 * touches the stream last, so an exception leaves the stream unwritten, and memory use grows with
 * the size of the output.
 */
#include "dergi/dump.h"

#include <cmath>

#include "dergi/csvtext.h"
#include "dergi/jsontext.h"
#include "dergi/jstext.h"
#include "jet/convert.h"
#include "jet/error.h"
#include "jet/rows.h"
#include "text/utf.h"

namespace dergi {

// Some names differ from the constants: Single is "float" and Guid is "repid". A type code without
// a case gives "unknown" instead of an error, so a column can be described whatever its type.
std::string_view columnTypeName(const jet::ColumnDef& col) {
    namespace f = jet::format;
    switch (col.type) {
        case f::kTypeBoolean:
            return "boolean";
        case f::kTypeByte:
            return "byte";
        case f::kTypeInteger:
            return "integer";
        case f::kTypeLong:
            return "long";
        case f::kTypeCurrency:
            return "currency";
        case f::kTypeSingle:
            return "float";
        case f::kTypeDouble:
            return "double";
        case f::kTypeDateTime:
            return "datetime";
        case f::kTypeBinary:
            return "binary";
        case f::kTypeText:
            return "text";
        case f::kTypeOle:
            return "ole";
        case f::kTypeMemo:
            return "memo";
        case f::kTypeGuid:
            return "repid";
        case f::kTypeNumeric:
            return "numeric";
        case f::kTypeComplex:
            return "complex";
        case f::kTypeBigInt:
            return "bigint";
        case f::kTypeExtDateTime:
            return "datetimeextended";
        default:
            return "unknown";
    }
}

namespace {

const char* boolText(bool b) {
    return b ? "true" : "false";
}

// Precision and scale are written for Numeric columns alone, so whoever reads the dump must treat
// both keys as optional.
void writeColumn(std::string& out, const jet::ColumnDef& c) {
    out += "{\"name\":";
    appendJsonString(out, std::u16string_view(c.name));
    out += ",\"type\":\"";
    out += columnTypeName(c);
    // Booleans live in the null mask and take no bytes of the row.
    out += "\",\"size\":" + std::to_string(c.type == jet::format::kTypeBoolean ? 0 : c.length);
    out += ",\"fixedLength\":";
    out += boolText(c.isFixed());
    out += ",\"nullable\":";
    out += boolText(c.isNullable());
    out += ",\"autoLong\":";
    out += boolText(c.isAutoNumber());
    out += ",\"autoUUID\":";
    out += boolText(c.isAutoGuid());
    if (c.type == jet::format::kTypeNumeric)
        out += ",\"precision\":" + std::to_string(c.precision) +
               ",\"scale\":" + std::to_string(c.scale);
    out += "}";
}

// Returns false when the table's rows could not be read.
bool writeTable(std::string& out, jet::Database& db, const jet::CatalogEntry& entry) {
    out += "    {\n      \"name\": ";
    appendJsonString(out, std::u16string_view(entry.name));
    out += ",\n      \"kind\": \"";
    out += jet::tableKindName(entry.kind);
    out += "\"";
    // The columns and rows grow in `body`, apart from `out`. If a page turns out unreadable
    // halfway, the partial text is dropped with `body` and the "error" field follows "kind"
    // directly, which keeps the JSON well formed. An I/O error is thrown on and ends the whole
    // dump.
    try {
        const jet::TableDef& def = db.tableDef(entry.name);
        std::string body =
            ",\n      \"rowCount\": " + std::to_string(def.rowCount) + ",\n      \"columns\": [\n";
        for (std::size_t i = 0; i < def.columns.size(); ++i) {
            body += "        ";
            writeColumn(body, def.columns[i]);
            body += i + 1 < def.columns.size() ? ",\n" : "\n";
        }
        body += "      ],\n      \"rows\": [\n";
        jet::RowReader rows(db, def);
        bool first = true;
        while (rows.next()) {
            // The reader tells only whether another row follows, not how many, so the separator
            // goes before every row but the first.
            if (!first) body += ",\n";
            first = false;
            body += "        [";
            for (std::size_t i = 0; i < def.columns.size(); ++i) {
                if (i) body += ",";
                const jet::ColumnDef& c = def.columns[i];
                appendJsonValue(body, rows.value(c), c.precision, c.scale);
            }
            body += "]";
        }
        // The last row is left without a line break, which is added here. With no rows, the
        // opening line of the list has already ended with one.
        body += first ? "      ]" : "\n      ]";
        out += body;
    } catch (const jet::Error& e) {
        // The table stays in the list with the reason it could not be read.
        if (e.code() == jet::ErrorCode::IOError) throw;
        out += ",\n      \"error\": ";
        appendJsonString(out, std::string_view(e.what()));
        out += "\n    }";
        // A linked table's rows live in another file: that is no failure of this one.
        return entry.kind == jet::TableKind::Linked;
    }
    out += "\n    }";
    return true;
}

}  // namespace

std::size_t writeJsonDump(std::ostream& os, jet::Database& db, const std::string& fileName,
                          std::u16string_view onlyTable) {
    std::string out = "{\n  \"reader\": \"dergi\",\n  \"file\": ";
    appendJsonString(out, std::string_view(fileName));
    out += ",\n  \"creationDate\": ";
    double created = db.creationDate();
    // A creation date with no Unix time is written as null instead of as text.
    if (jet::jetDateToUnixMillis(created)) {
        appendJsonString(out, std::string_view(jetDateToIso(created)));
    } else {
        out += "null";
    }
    out += ",\n  \"password\": null,\n  \"tables\": [\n";
    // These point at the database's own catalog entries, which must stay where they are until the
    // last table is written.
    std::vector<const jet::CatalogEntry*> order;
    if (!onlyTable.empty()) {
        // An unknown name is refused here, before anything reaches the stream.
        const jet::CatalogEntry* e = db.findTable(onlyTable);
        if (!e)
            jet::fail(jet::ErrorCode::NotFound,
                      db.name() + ": no table named " + text::utf16ToUtf8(onlyTable));
        order.push_back(e);
    } else {
        // System tables, then linked ones, then the user's, each in catalog order.
        for (jet::TableKind kind :
             {jet::TableKind::System, jet::TableKind::Linked, jet::TableKind::User})
            for (const auto& e : db.tables())
                if (e.kind == kind) order.push_back(&e);
    }
    std::size_t unreadable = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        // A failed table still leaves a complete object in the list, so the separator depends on
        // the position alone and not on the result.
        if (!writeTable(out, db, *order[i])) ++unreadable;
        out += i + 1 < order.size() ? ",\n" : "\n";
    }
    out += "  ]\n}\n";
    os << out;
    return unreadable;
}

void writeCsv(std::ostream& os, jet::Database& db, std::u16string_view table) {
    const jet::TableDef& def = db.tableDef(table);
    std::string out;
    for (std::size_t i = 0; i < def.columns.size(); ++i) {
        if (i) out += ",";
        // Column names go through the same quoting as values, since a name may hold a comma or a
        // quote.
        appendCsvField(out, text::utf16ToUtf8(def.columns[i].name));
    }
    out += "\r\n";
    jet::RowReader rows(db, def);
    while (rows.next()) {
        for (std::size_t i = 0; i < def.columns.size(); ++i) {
            if (i) out += ",";
            const jet::ColumnDef& c = def.columns[i];
            // Conversion comes first and quoting second, because the need for quotes shows only in
            // the finished text.
            appendCsvField(out, valueToCsvText(rows.value(c), c.precision, c.scale));
        }
        out += "\r\n";
    }
    os << out;
}

}  // namespace dergi
