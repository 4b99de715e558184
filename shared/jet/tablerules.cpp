/*
 * Works out the rules a table's data follows: which columns are required, what they default to,
 * and which columns refer to another table. Column rules are parsed from a property blob in the
 * table's catalog row, and a default's expression is evaluated separately, as a constant converted
 * to the column's type. Relationships are assembled from the rows of MSysRelationships. The
 * reference check turns the parent's rows into comparable keys and looks up those of the child
 * among them. Damaged storage throws Corrupt, an unsupported expression gives no value, and rows
 * without a parent are reported as text.
 */
#include "jet/tablerules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <map>
#include <mutex>
#include <set>

#include "jet/bytes.h"
#include "jet/collation.h"
#include "jet/convert.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/pagefile.h"
#include "jet/rowdecode.h"
#include "jet/tabledefread.h"
#include "jet/tablescan.h"
#include "text/utf.h"

namespace jet {

namespace {

// The chunk types the parser acts on; a chunk of another type is stepped over by its length.
constexpr std::uint16_t kChunkNames = 0x80;
constexpr std::uint16_t kChunkTable = 0x00;
constexpr std::uint16_t kChunkColumn = 0x01;

// The size is in bytes, and an odd last byte is dropped.
std::u16string utf16At(const std::uint8_t* p, std::size_t bytes) {
    std::u16string s(bytes / 2, u'\0');
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = char16_t(readU16(p + 2 * i));
    return s;
}

bool sameName(std::u16string_view a, std::u16string_view b) {
    return textEquals(a, b);
}

}  // namespace

// The result runs parallel to def.columns, so an empty blob gives a rule with its default settings
// for each column. Properties of a column the table lacks are still checked for length and then
// dropped.
std::vector<ColumnRule> parseColumnRules(std::span<const std::uint8_t> blob, const TableDef& def,
                                         const std::string& where) {
    std::vector<ColumnRule> rules(def.columns.size());
    if (blob.empty()) return rules;
    auto broken = [&](const std::string& what) {
        fail(ErrorCode::Corrupt, where + ": the table's property blob " + what);
    };
    // The comparison takes in the literal's terminating zero, so the fourth byte must be 0.
    if (blob.size() < 4 || !std::equal(blob.begin(), blob.begin() + 4, "MR2"))
        broken("does not start with MR2");
    // Properties refer to names by their place in this list, so a names chunk has to come before
    // the chunks that use it. Several names chunks add up to one list.
    std::vector<std::u16string> names;
    std::size_t at = 4;
    while (at < blob.size()) {
        if (blob.size() - at < 6) broken("ends inside a chunk header");
        const std::uint32_t length = readU32(&blob[at]);
        const std::uint16_t type = readU16(&blob[at + 4]);
        // The length counts the chunk's own six-byte header, a four-byte length and a two-byte
        // type. The lower bound keeps the loop moving forward, since a length of 0 would leave it
        // on the same chunk.
        if (length < 6 || length > blob.size() - at) broken("has a chunk longer than itself");
        const std::uint8_t* p = &blob[at + 6];
        const std::uint8_t* end = &blob[at] + length;
        at += length;
        if (type == kChunkNames) {
            // A name is a two-byte length in bytes and then its text, so "Required" takes 2 + 16
            // bytes.
            while (p < end) {
                if (end - p < 2) broken("ends inside a property name");
                const std::uint16_t n = readU16(p);
                if (std::size_t(end - p - 2) < n) broken("has a property name past its chunk");
                names.push_back(utf16At(p + 2, n));
                p += 2 + n;
            }
            continue;
        }
        if (type != kChunkTable && type != kChunkColumn) continue;  // kept by Access alone
        if (end - p < 6) broken("has a value chunk without its object's name");
        const std::uint32_t head = readU32(p);
        const std::uint16_t nameLength = readU16(p + 4);
        // The head counts its own six bytes as well as the name. Testing it against 6 first keeps
        // head - 6 from wrapping to a huge number.
        if (head < 6 || head > std::size_t(end - p) || nameLength > head - 6)
            broken("has an object name past its chunk");
        const std::u16string object = utf16At(p + 6, nameLength);
        p += head;
        // Stays null for the table's own chunk and for a column that is not in the definition.
        ColumnRule* rule = nullptr;
        if (type == kChunkColumn)
            for (std::size_t i = 0; i < def.columns.size(); ++i)
                if (sameName(def.columns[i].name, object)) rule = &rules[i];
        while (p < end) {
            if (end - p < 8) broken("ends inside a property");
            // An entry holds its own length at byte 0, the value's type at 3, the name's index at
            // 4, the value's length at 6 and the value from 8 on. A one-byte value therefore needs
            // an entry of at least 9 bytes.
            const std::uint16_t entry = readU16(p);
            if (entry < 8 || entry > end - p) broken("has a property past its chunk");
            const std::uint8_t valueType = p[3];
            const std::uint16_t nameIndex = readU16(p + 4);
            const std::uint16_t valueLength = readU16(p + 6);
            if (valueLength > entry - 8) broken("has a property value past its entry");
            if (nameIndex >= names.size()) broken("names a property it does not list");
            const std::uint8_t* value = p + 8;
            // Steps by the entry's length, not the value's, which passes over any bytes after the
            // value. It happens before the continue below, or an entry without a rule would be
            // read again forever.
            p += entry;
            if (!rule) continue;
            const std::u16string& name = names[nameIndex];
            if (sameName(name, u"DefaultValue")) {
                if (valueType == format::kTypeText || valueType == format::kTypeMemo)
                    rule->defaultValue = utf16At(value, valueLength);
                else
                    rule->defaultValue = u"?";  // a form no expression takes: refused if used
            } else if (sameName(name, u"Required")) {
                bool on = false;
                // Any nonzero byte counts as yes, whatever the width of the stored flag; an empty
                // value means not required.
                for (std::uint16_t i = 0; i < valueLength; ++i) on = on || value[i] != 0;
                rule->required = on;
            }
        }
    }
    return rules;
}

std::vector<ColumnRule> readColumnRules(PageFile& file, const TableDef& catalog,
                                        const CatalogEntry& entry, const TableDef& def) {
    // A catalog without this column, or a null in it, means that no rules are stored and gives the
    // default ones. Only a catalog row that cannot be found is an error.
    const ColumnDef* lvProp = catalog.findColumn(u"LvProp");
    if (!lvProp) return std::vector<ColumnRule>(def.columns.size());
    PageRef holder;
    std::string where =
        file.name() + ": catalog row of table '" + text::utf16ToUtf8(entry.name) + "'";
    std::optional<RowView> row = rowAt(file, catalog, entry.row, holder, where);
    if (!row) fail(ErrorCode::Corrupt, where + " is missing");
    const Value blob = decodeValue(file, *row, *lvProp);
    if (blob.isNull) return std::vector<ColumnRule>(def.columns.size());
    return parseColumnRules(blob.bytes, def, where);
}

// ---- Default values ----

namespace {

// A parsed default before it is fitted to a column. The number is also set for a Boolean, as -1 or
// 0, and for a Date, as days since 1899-12-30, so numeric columns read one field for all three.
struct Constant {
    enum Kind { Null, Number, Text, Boolean, Date } kind = Null;
    double number = 0;
    std::u16string numberText;  // the number as written
    std::u16string text;
    bool truth = false;
};

// Only the first argument is folded, so the second must be given in lower case.
bool asciiEquals(std::u16string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t c = a[i];
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
        if (c != char16_t(b[i])) return false;
    }
    return true;
}

std::u16string_view trimmed(std::u16string_view s) {
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
    return s;
}

// Copies the characters it accepts and requires that none are left over: ".5", "5." and "1e3" are
// numbers, while ".", "1e" and "5 kg" are not.
std::optional<double> parseNumber(std::u16string_view s) {
    std::string ascii;
    std::size_t i = 0;
    auto digits = [&] {
        std::size_t from = i;
        while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') ascii += char(s[i++]);
        return i - from;
    };
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ascii += char(s[i++]);
    std::size_t whole = digits();
    std::size_t fraction = 0;
    if (i < s.size() && s[i] == u'.') {
        ascii += '.';
        ++i;
        fraction = digits();
    }
    if (whole + fraction == 0) return std::nullopt;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        ascii += 'e';
        ++i;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ascii += char(s[i++]);
        if (digits() == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    const double v = std::strtod(ascii.c_str(), nullptr);
    // An exponent too large for a double, as in 1e999, comes back as infinity and is refused.
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// Days since 1899-12-30 of a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The year is taken to begin in March, so January and February belong to the year before and a
    // leap day falls at the year's end.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // The -3 wraps as an unsigned number and adding the month brings it back, so March counts as
    // month 0 and January as month 10.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the year is 1969, era 4, yoe 369, doy 306 and doe 135080. The sum 584388 +
    // 135080 is 719468, which the constant cancels, leaving 25569.
    return era * 146097 + std::int64_t(doe) - 719468 + 25569;  // 1970-01-01 is day 25569
}

// "#2003-01-31#", "#1/31/2003#", either with " 10:30[:15]" after it.
std::optional<double> parseDateLiteral(std::u16string_view s) {
    std::vector<unsigned> parts;
    std::vector<char16_t> separators;
    unsigned n = 0;
    bool inNumber = false;
    for (char16_t c : s) {
        if (c >= u'0' && c <= u'9') {
            n = n * 10 + unsigned(c - u'0');
            // The cap stops a long run of digits before it can overflow n.
            if (n > 100000) return std::nullopt;
            inNumber = true;
            continue;
        }
        // A separator is a single character after a digit, so a double space or a leading dash
        // ends the attempt.
        if (!inNumber) return std::nullopt;
        parts.push_back(n);
        separators.push_back(c);
        n = 0;
        inNumber = false;
    }
    if (!inNumber) return std::nullopt;
    parts.push_back(n);
    // A date alone has 3 numbers, one with hours and minutes 5, and one with seconds 6. Separators
    // are one fewer than numbers, so those read below exist.
    if (parts.size() != 3 && parts.size() != 5 && parts.size() != 6) return std::nullopt;
    unsigned y, m, d;
    // The separators decide the order: 2003-01-02 has the year first, and 1/2/2003 is the 2nd of
    // January.
    if (separators[0] == u'-' && separators[1] == u'-') {
        y = parts[0], m = parts[1], d = parts[2];
    } else if (separators[0] == u'/' && separators[1] == u'/') {
        m = parts[0], d = parts[1], y = parts[2];
    } else {
        return std::nullopt;
    }
    // A short year such as the one in 1/31/03 is refused rather than placed in a century.
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1) return std::nullopt;
    static constexpr unsigned kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The table allows February 29 days, and the second test takes the last one back in common
    // years: 1900 has no 29th, 2000 has.
    if (d > kMonthDays[m - 1] || (m == 2 && d == 29 && !leap)) return std::nullopt;
    double seconds = 0;
    if (parts.size() > 3) {
        if (separators[2] != u' ' || separators[3] != u':') return std::nullopt;
        if (parts.size() == 6 && separators[4] != u':') return std::nullopt;
        const unsigned h = parts[3], mi = parts[4], se = parts.size() == 6 ? parts[5] : 0;
        if (h > 23 || mi > 59 || se > 59) return std::nullopt;
        seconds = h * 3600.0 + mi * 60.0 + se;
    }
    // 2003-01-31 10:30 is day 37652 and 37800 of 86400 seconds, so 37652.4375. 1899-12-29 06:00 is
    // day -1 and a quarter, kept as -1.25.
    const double days = double(daysFromCivil(y, m, d));
    // Jet keeps a time before 1899-12-30 as the negative day with a positive fraction.
    return days < 0 ? days - seconds / 86400.0 : days + seconds / 86400.0;
}

// Reads one constant, with or without a leading equals sign. A Constant of kind Null is a success,
// the word Null; nullopt means that the expression is something else, an empty one included.
std::optional<Constant> parseConstant(std::u16string_view e, double nowDays) {
    e = trimmed(e);
    if (!e.empty() && e.front() == u'=') e = trimmed(e.substr(1));
    if (e.empty()) return std::nullopt;
    Constant c;
    if (asciiEquals(e, "null")) return c;
    if (e.front() == u'"' || e.front() == u'\'') {
        const char16_t quote = e.front();
        // The length test refuses a lone quote, which is both its own first and last character.
        if (e.size() < 2 || e.back() != quote) return std::nullopt;
        std::u16string_view inner = e.substr(1, e.size() - 2);
        // A quote inside the text must be doubled, so 'it''s' gives it's. The expression "a" & "b"
        // also starts and ends with a quote, and is refused at the single quote after the a.
        for (std::size_t i = 0; i < inner.size(); ++i) {
            if (inner[i] == quote) {
                if (i + 1 >= inner.size() || inner[i + 1] != quote) return std::nullopt;
                ++i;
            }
            c.text += inner[i];
        }
        c.kind = Constant::Text;
        return c;
    }
    if (e.front() == u'#') {
        if (e.size() < 3 || e.back() != u'#') return std::nullopt;
        std::optional<double> d = parseDateLiteral(trimmed(e.substr(1, e.size() - 2)));
        if (!d) return std::nullopt;
        c.kind = Constant::Date;
        c.number = *d;
        return c;
    }
    for (auto [word, truth] : {std::pair{"true", true},
                               {"yes", true},
                               {"on", true},
                               {"false", false},
                               {"no", false},
                               {"off", false}})
        if (asciiEquals(e, word)) {
            c.kind = Constant::Boolean;
            c.truth = truth;
            // True is -1, so a default of Yes gives -1 in a Long column; a Boolean column stores
            // it as 1.
            c.number = truth ? -1 : 0;
            return c;
        }
    if (e.back() == u')') {
        // Between the first opening bracket and the final character only blanks may stand. Date()
        // passes, while DateAdd("d", 1, Date()) has text there and is refused.
        const std::size_t open = e.find(u'(');
        if (open == std::u16string_view::npos ||
            !trimmed(e.substr(open + 1, e.size() - open - 2)).empty())
            return std::nullopt;  // a call with arguments
        const std::u16string_view call = trimmed(e.substr(0, open));
        c.kind = Constant::Date;
        if (asciiEquals(call, "now")) {
            // With nowDays at 37652.4375, Now() gives all of it, Date() gives 37652 and Time()
            // gives 0.4375.
            c.number = nowDays;
        } else if (asciiEquals(call, "date")) {
            c.number = std::floor(nowDays);
        } else if (asciiEquals(call, "time")) {
            c.number = nowDays - std::floor(nowDays);
        } else {
            return std::nullopt;
        }
        return c;
    }
    if (std::optional<double> v = parseNumber(e)) {
        c.kind = Constant::Number;
        c.number = *v;
        // The spelling is kept for text columns: 007 stays 007 there and becomes 7 in a number
        // column. Only a leading plus sign is dropped.
        c.numberText.assign(e.begin(), e.end());
        if (!c.numberText.empty() && c.numberText.front() == u'+') c.numberText.erase(0, 1);
        return c;
    }
    return std::nullopt;
}

// Rounds half to even, as Jet's conversions to whole numbers do (the default rounding mode
// rounds to nearest, ties to even).
double roundHalfEven(double v) {
    // 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(v);
}

}  // namespace

double localNowDays() {
    static std::mutex clockLock;
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    {
        // localtime may hand back a buffer shared between calls, so the copy is made while the
        // lock is held.
        std::lock_guard<std::mutex> guard(clockLock);
        if (const std::tm* p = std::localtime(&t)) local = *p;
    }
    // tm_year counts from 1900 and tm_mon from 0, while daysFromCivil wants the full year and
    // months from 1.
    const double days = double(
        daysFromCivil(local.tm_year + 1900, unsigned(local.tm_mon + 1), unsigned(local.tm_mday)));
    return days + (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec) / 86400.0;
}

// There are three outcomes: a value, which may be null; nullopt when the expression is no
// supported constant or does not suit the column's type; and an InvalidArgument error when it
// suits the type but lies outside its range.
std::optional<Value> evaluateDefault(const ColumnDef& column, std::u16string_view expression,
                                     double nowDays) {
    const std::optional<Constant> c = parseConstant(expression, nowDays);
    if (!c) return std::nullopt;
    Value v;
    v.type = column.type;
    // Stands before the switch, so Null is accepted even for the types the switch turns away.
    if (c->kind == Constant::Null) return v;
    v.isNull = false;
    auto outOfRange = [&] {
        fail(ErrorCode::InvalidArgument, "the default value " + text::utf16ToUtf8(expression) +
                                             " of column '" + text::utf16ToUtf8(column.name) +
                                             "' is outside the range of its type");
    };
    const bool numeric =
        c->kind == Constant::Number || c->kind == Constant::Boolean || c->kind == Constant::Date;
    switch (column.type) {
        case format::kTypeBoolean:
            if (!numeric) return std::nullopt;
            v.integer = c->number != 0 ? 1 : 0;
            return v;
        case format::kTypeByte:
        case format::kTypeInteger:
        case format::kTypeLong: {
            if (!numeric) return std::nullopt;
            // Rounding comes before the range test: in a Byte column 255.4 becomes 255 and passes,
            // while 255.5 becomes 256 and is refused.
            const double r = roundHalfEven(c->number);
            const double lo = column.type == format::kTypeByte      ? 0
                              : column.type == format::kTypeInteger ? -32768
                                                                    : -2147483648.0;
            const double hi = column.type == format::kTypeByte      ? 255
                              : column.type == format::kTypeInteger ? 32767
                                                                    : 2147483647.0;
            if (r < lo || r > hi) outOfRange();
            v.integer = std::int64_t(r);
            return v;
        }
        case format::kTypeCurrency: {
            if (!numeric) return std::nullopt;
            // Currency is a whole number of ten-thousandths: 1.23456 becomes 12345.6, rounds to
            // 12346 and so means 1.2346.
            const double scaled = roundHalfEven(c->number * 10000.0);
            // The limit lies just under the largest 64-bit integer, about 9.22e18, which keeps the
            // cast below defined.
            if (std::fabs(scaled) >= 9.2e18) outOfRange();
            v.integer = std::int64_t(scaled);
            return v;
        }
        case format::kTypeSingle:
            if (!numeric) return std::nullopt;
            // Tested before the cast, because converting a double beyond the range of float is
            // undefined.
            if (std::fabs(c->number) > std::numeric_limits<float>::max()) outOfRange();
            v.real = double(float(c->number));
            return v;
        case format::kTypeDouble:
        case format::kTypeDateTime:
            if (!numeric) return std::nullopt;
            v.real = c->number;
            return v;
        case format::kTypeText:
        case format::kTypeMemo:
            if (c->kind == Constant::Text) {
                v.text = c->text;
            } else if (c->kind == Constant::Number) {
                v.text = c->numberText;
            } else if (c->kind == Constant::Boolean) {
                v.text = c->truth ? u"-1" : u"0";
            } else {
                return std::nullopt;  // a date's text depends on the user's settings
            }
            return v;
        default:
            return std::nullopt;
    }
}

// ---- Relationships ----

std::vector<Relationship> readRelationships(PageFile& file,
                                            const std::vector<CatalogEntry>& tables) {
    // The table holds one row for each column pair, so a relationship over two columns is gathered
    // from two rows. A database without the table simply has no relationships.
    std::vector<Relationship> out;
    const CatalogEntry* entry = nullptr;
    for (const CatalogEntry& e : tables)
        if (e.kind != TableKind::Linked && sameName(e.name, u"MSysRelationships")) entry = &e;
    if (!entry) return out;
    const TableDef def = readTableDef(file, entry->tdefPage());
    const std::string where = file.name() + ": MSysRelationships";
    // The references point into def, so def must stay unchanged for as long as the scan uses them.
    auto column = [&](const char16_t* name) -> const ColumnDef& {
        const ColumnDef* c = def.findColumn(name);
        if (!c) fail(ErrorCode::Corrupt, where + " has no column " + text::utf16ToUtf8(name));
        return *c;
    };
    const ColumnDef& relName = column(u"szRelationship");
    const ColumnDef& grbit = column(u"grbit");
    const ColumnDef& count = column(u"ccolumn");
    const ColumnDef& index = column(u"icolumn");
    const ColumnDef& child = column(u"szObject");
    const ColumnDef& childColumn = column(u"szColumn");
    const ColumnDef& parent = column(u"szReferencedObject");
    const ColumnDef& parentColumn = column(u"szReferencedColumn");
    struct Pair {
        std::u16string childColumn, parentColumn;
    };
    struct Gathered {
        Relationship r;
        std::int64_t count = 0;
        std::map<std::int64_t, Pair> pairs;
    };
    std::map<std::u16string, Gathered> byName;  // the same name in any letter case is one
    // byName sorts by folded name; this list keeps the order of first appearance, which is the
    // order of the result.
    std::vector<std::u16string> order;
    TableScan scan(file, def);
    while (scan.next()) {
        auto text = [&](const ColumnDef& c) {
            Value v = decodeValue(file, scan.row(), c);
            return v.isNull ? std::u16string() : v.text;
        };
        // Null becomes -1, so a row whose count or index is null fails the range check below.
        auto number = [&](const ColumnDef& c) {
            Value v = decodeValue(file, scan.row(), c);
            return v.isNull ? std::int64_t(-1) : v.integer;
        };
        std::u16string name = text(relName);
        std::u16string key;
        for (char16_t ch : name) key += char16_t(foldCase(ch));
        auto [it, fresh] = byName.try_emplace(key);
        Gathered& g = it->second;
        const std::int64_t n = number(count);
        const std::int64_t i = number(index);
        Relationship here;
        here.name = name;
        here.flags = std::uint32_t(number(grbit));
        here.child = text(child);
        here.parent = text(parent);
        // The first row sets the name's spelling, the flags, the tables and the pair count. Later
        // rows must agree with it on the tables and the count.
        if (fresh) {
            order.push_back(key);
            g.r = here;
            g.count = n;
        } else if (!sameName(g.r.child, here.child) || !sameName(g.r.parent, here.parent) ||
                   g.count != n) {
            fail(ErrorCode::Corrupt,
                 where + ": the rows of relationship '" + text::utf16ToUtf8(name) + "' disagree");
        }
        // With a count of 2 only the indexes 0 and 1 are accepted, and each once: emplace reports
        // false when the index is already there.
        if (i < 0 || i >= n ||
            !g.pairs.emplace(i, Pair{text(childColumn), text(parentColumn)}).second)
            fail(ErrorCode::Corrupt, where + ": relationship '" + text::utf16ToUtf8(name) +
                                         "' has a column pair out of place");
    }
    for (const std::u16string& key : order) {
        Gathered& g = byName[key];
        // The indexes are distinct and below the count, so an equal number of pairs proves that
        // none is missing.
        if (std::int64_t(g.pairs.size()) != g.count)
            fail(ErrorCode::Corrupt, where + ": relationship '" + text::utf16ToUtf8(g.r.name) +
                                         "' lacks some of its column pairs");
        // The map yields the pairs by index, so the columns come out in key order even if the row
        // for index 1 was stored before that for 0. Both lists grow together, which keeps each
        // child column beside its parent column.
        for (auto& [i, pair] : g.pairs) {
            g.r.childColumns.push_back(pair.childColumn);
            g.r.parentColumns.push_back(pair.parentColumn);
        }
        out.push_back(std::move(g.r));
    }
    return out;
}

// Takes the enforced relationships one at a time: a first scan collects the parent's keys in a
// set, and a second looks up the child's rows in it. The set holds every distinct parent key at
// once, so memory grows with the parent table.
std::vector<std::string> referenceProblems(PageFile& file,
                                           const std::vector<CatalogEntry>& tables) {
    std::vector<std::string> problems;
    auto local = [&](const std::u16string& name) -> const CatalogEntry* {
        for (const CatalogEntry& e : tables)
            if (textEquals(e.name, name)) return &e;
        return nullptr;
    };
    for (const Relationship& r : readRelationships(file, tables)) {
        if (!r.enforced()) continue;
        const std::string label = "relationship '" + text::utf16ToUtf8(r.name) + "'";
        const CatalogEntry* parent = local(r.parent);
        const CatalogEntry* child = local(r.child);
        if (!parent || !child) {
            // If both tables are absent, only the parent is named.
            problems.push_back(label + " names a table the database does not hold (" +
                               text::utf16ToUtf8(parent ? r.child : r.parent) + ")");
            continue;
        }
        if (parent->kind == TableKind::Linked || child->kind == TableKind::Linked)
            continue;  // the other database keeps the rows; nothing here to compare
        const TableDef parentDef = readTableDef(file, parent->tdefPage());
        const TableDef childDef = readTableDef(file, child->tdefPage());
        const auto parentAt = columnPositions(parentDef, r.parentColumns);
        const auto childAt = columnPositions(childDef, r.childColumns);
        if (!parentAt || !childAt) {
            problems.push_back(label + " names a column that table " +
                               text::utf16ToUtf8(parentAt ? r.child : r.parent) + " does not have");
            continue;
        }
        std::set<std::u16string> keys;
        {
            TableScan scan(file, parentDef);
            // Has a place for every column because referenceKey picks values by position. Only the
            // key columns are decoded, and each row overwrites the values of the one before.
            std::vector<Value> values(parentDef.columns.size());
            while (scan.next()) {
                for (std::size_t c : *parentAt)
                    values[c] = decodeValue(file, scan.row(), parentDef.columns[c]);
                // A parent row with a null in its key gives no key, so no child row can match it.
                if (auto k = referenceKey(parentDef, values, *parentAt)) keys.insert(std::move(*k));
            }
        }
        std::size_t orphans = 0;
        std::string first;
        TableScan scan(file, childDef);
        std::vector<Value> values(childDef.columns.size());
        while (scan.next()) {
            for (std::size_t c : *childAt)
                values[c] = decodeValue(file, scan.row(), childDef.columns[c]);
            std::optional<std::u16string> k = referenceKey(childDef, values, *childAt);
            // A child row with a null in any key column refers to nothing and is not counted.
            if (!k || keys.count(*k)) continue;
            // All orphans are counted but only the first three are located: five give three places
            // and an ellipsis.
            if (++orphans <= 3) {
                const RowPointer at = scan.position();
                first += (orphans > 1 ? ", " : "") + std::string("page ") +
                         std::to_string(at.page) + " row " + std::to_string(at.row);
            }
        }
        if (orphans)
            problems.push_back(
                label + ": " + std::to_string(orphans) + (orphans == 1 ? " row" : " rows") +
                " of table " + text::utf16ToUtf8(r.child) + " refer to no record of table " +
                text::utf16ToUtf8(r.parent) + " (" + first + (orphans > 3 ? ", ..." : "") + ")");
    }
    return problems;
}

// Gives places in def.columns, not column numbers, in the order of the names. One unknown name
// voids the whole result, so a caller cannot end up comparing half a key.
std::optional<std::vector<std::size_t>> columnPositions(const TableDef& def,
                                                        const std::vector<std::u16string>& names) {
    std::vector<std::size_t> out;
    for (const std::u16string& name : names) {
        std::size_t found = def.columns.size();
        for (std::size_t i = 0; i < def.columns.size(); ++i)
            if (sameName(def.columns[i].name, name)) found = i;
        if (found == def.columns.size()) return std::nullopt;
        out.push_back(found);
    }
    return out;
}

// Joins the key columns of a row into one string that can be kept in a set. The columns are
// positions that must fit both def.columns and values, and parent and child must list theirs in
// the same pair order.
std::optional<std::u16string> referenceKey(const TableDef& def, std::span<const Value> values,
                                           const std::vector<std::size_t>& columns) {
    std::u16string key;
    for (std::size_t c : columns) {
        const Value& v = values[c];
        // A Boolean's value is its null-mask bit, so the null flag does not mean that the value is
        // absent.
        if (v.isNull && def.columns[c].type != format::kTypeBoolean) return std::nullopt;
        // The mark before each value keeps the columns apart: without it the pairs "ab", "c" and
        // "a", "bc" would both give "abc".
        key += u'\x1f';
        switch (def.columns[c].type) {
            case format::kTypeText:
            case format::kTypeMemo: {
                // Trailing spaces and letter case do not count, so "Smith " in the child finds
                // "SMITH" in the parent.
                std::u16string_view t = trimTrailingSpaces(v.text);
                for (std::size_t i = 0; i < t.size();) {
                    text::appendCodePoint(foldCase(text::nextCodePoint(t, i)), key);
                }
                break;
            }
            case format::kTypeBoolean:
            case format::kTypeByte:
            case format::kTypeInteger:
            case format::kTypeLong:
                // These types share one decimal form, so a Long column holding 7 matches an
                // Integer column holding 7.
                key += text::utf8ToUtf16(std::to_string(v.integer));
                break;
            case format::kTypeCurrency:
                key += text::utf8ToUtf16(currencyToString(v.integer));
                break;
            case format::kTypeSingle:
            case format::kTypeDouble:
            case format::kTypeDateTime:
                key += text::utf8ToUtf16(doubleText(v.real));
                break;
            default:
                // Moves each byte into the range 0x100 to 0x1FF, so a byte of 0x1F cannot be taken
                // for the mark between columns.
                for (std::uint8_t b : v.bytes) key += char16_t(0x100 + b);
                break;
        }
    }
    return key;
}

}  // namespace jet
