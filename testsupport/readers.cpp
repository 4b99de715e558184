/*
 * Runs two independent readers on a database file and brings their output into the same shape, a
 * line of column names followed by a line of text values per row. One path parses a JSON dump, the
 * other splits CSV text character by character; both return an empty list when the tool gives no
 * result.
 */
#include "testsupport/readers.h"

#include <nlohmann/json.hpp>

#include "testsupport/testsupport.h"

namespace testsupport {

namespace {

std::string jsonText(const nlohmann::json& v) {
    if (v.is_null()) return "<null>";
    // dump() would put quotes round a string; a number such as 12 needs none.
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

}  // namespace

bool haveReaders() {
    return haveMdbTools() && !mdbReaderModules().empty() &&
           std::filesystem::exists(sharedDir() / "tools" / "mdbreader-dump.cjs");
}

Lines mdbReaderTable(const std::filesystem::path& file, const std::string& table) {
    std::string dump = mdbReaderDump(file);
    if (dump.empty()) return {};
    const nlohmann::json parsed = nlohmann::json::parse(dump);
    // A table missing from the dump thus gives one empty line, not an empty list.
    Lines lines(1);
    for (const auto& t : parsed["tables"])
        if (t["name"] == table) {
            for (const auto& c : t["columns"]) lines[0].push_back(c["name"]);
            for (const auto& r : t["rows"]) {
                lines.emplace_back();
                for (const auto& v : r) lines.back().push_back(jsonText(v));
            }
        }
    return lines;
}

Lines mdbExportTable(const std::filesystem::path& file, const std::string& table) {
    std::string csv;
    if (runCommand("mdb-export " + shellQuote(file.string()) + " " + shellQuote(table), &csv) != 0)
        return {};
    Lines lines(1);
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < csv.size(); ++i) {
        char c = csv[i];
        if (quoted) {
            // Inside quotes a doubled quote is one character: "a""b" reads as a"b.
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"')
                field += '"', ++i;
            else if (c == '"')
                quoted = false;
            else
                field += c;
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
    // The last line end opened a line without fields, which is no row.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

}  // namespace testsupport
