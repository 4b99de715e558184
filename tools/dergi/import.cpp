#include "dergi/import.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "catalogue/records.h"
#include "jet/error.h"
#include "text/path.h"
#include "text/utf.h"

namespace dergi {

namespace {

// The most UTF-8 bytes a text of `chars` UTF-16 units takes: three a unit (a character of
// four bytes is two units).
constexpr std::size_t utf8BytesFor(std::size_t chars) {
    return 3 * chars;
}

[[noreturn]] void refuse(const std::string& where, const std::string& why) {
    jet::fail(jet::ErrorCode::InvalidArgument, where + ": " + why);
}

// Reads RFC 4180 records from a stream, a buffer at a time, so that memory stays bounded
// whatever the input: a field longer than any column can hold is refused as it is read.
class CsvReader {
  public:
    // Keeps a reference to the stream, which must outlive the reader.
    CsvReader(std::istream& in, std::string name) : in_(in), name_(std::move(name)) {}

    // A field longer than `chars` characters is refused as it is read (until this is set, the
    // size of the columns an issue database is created with).
    void limitFields(std::size_t chars) { maxFieldChars_ = chars; }

    // The next record, or false at the end of the input. `line` is where it starts.
    bool next(std::vector<std::string>& fields, std::size_t& line) {
        fields.clear();
        if (!fill()) return false;
        line = line_;
        std::string field;
        bool quoted = false, wasQuoted = false;
        while (true) {
            if (!fill()) {
                if (quoted) refuse(at(line), "a quote is not closed");
                fields.push_back(std::move(field));
                return true;
            }
            char c = buffer_[pos_];
            if (quoted) {
                ++pos_;
                if (c == '"') {
                    if (fill() && buffer_[pos_] == '"') {
                        field += '"';
                        ++pos_;
                    } else {
                        quoted = false;
                    }
                } else {
                    if (c == '\n') ++line_;
                    field += c;
                }
            } else if (c == '"' && field.empty() && !wasQuoted) {
                quoted = wasQuoted = true;
                ++pos_;
            } else if (c == ',') {
                fields.push_back(std::move(field));
                field.clear();
                wasQuoted = false;
                ++pos_;
            } else if (c == '\r' || c == '\n') {
                ++pos_;
                if (c == '\r' && fill() && buffer_[pos_] == '\n') ++pos_;
                ++line_;
                fields.push_back(std::move(field));
                return true;
            } else if (wasQuoted) {
                refuse(at(line_), "text after the closing quote of a field");
            } else {
                field += c;
                ++pos_;
            }
            if (field.size() > utf8BytesFor(maxFieldChars_))
                refuse(at(line),
                       "a field longer than " + std::to_string(maxFieldChars_) + " characters");
        }
    }

    std::string at(std::size_t line) const { return name_ + ": line " + std::to_string(line); }

  private:
    // Makes buffer_[pos_] readable, or returns false at the end of the input. Call it before each
    // look at the buffer; a refill discards the old bytes.
    bool fill() {
        if (pos_ < buffer_.size()) return true;
        buffer_.resize(1 << 16);
        in_.read(buffer_.data(), std::streamsize(buffer_.size()));
        // Cut to what was really read; at the end that is nothing, and the size test below gives
        // false.
        buffer_.resize(std::size_t(in_.gcount()));
        pos_ = 0;
        // A byte order mark is skipped at the very start only. Left in, it would become part of
        // the first header name, which would then match neither column.
        if (first_ && buffer_.size() >= 3 && buffer_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
        first_ = false;
        return pos_ < buffer_.size();
    }

    std::istream& in_;
    std::string name_;
    std::string buffer_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    bool first_ = true;
    std::size_t maxFieldChars_ = catalogue::kMaxFieldChars;
};

}  // namespace

namespace {

// Decodes UTF-8, handing each character with the place of its first byte to `visit`, which may
// return a problem to stop at. The problem of the text as UTF-8, or the first `visit` gave.
// What the import says of a fault of its input's UTF-8 at byte `at` (from 0).
std::string utf8FaultText(text::Utf8Fault fault, std::size_t at) {
    const std::string byte = std::to_string(at + 1);
    switch (fault) {
        case text::Utf8Fault::BadByte:
            break;
        case text::Utf8Fault::CutShort:
            return "invalid UTF-8 (a character cut short at byte " + byte + ")";
        case text::Utf8Fault::Overlong:
            return "invalid UTF-8 (an overlong form at byte " + byte + ")";
        case text::Utf8Fault::Surrogate:
            return "a lone surrogate (byte " + byte + ")";
        case text::Utf8Fault::PastMax:
            return "invalid UTF-8 (past U+10FFFF at byte " + byte + ")";
        case text::Utf8Fault::None:
            break;
    }
    return "invalid UTF-8 (byte " + byte + ")";
}

// Decodes UTF-8, handing each character to `visit`, which may return a problem to stop at.
// The problem of the text as UTF-8, or the first `visit` gave.
template <class Visit>
std::optional<std::string> decodeUtf8(std::string_view text, Visit visit) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        std::size_t at = 0;
        if (const text::Utf8Fault fault = text::readStrictUtf8(text, i, cp, at);
            fault != text::Utf8Fault::None)
            return utf8FaultText(fault, at);
        if (auto problem = visit(cp)) return problem;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> utf8Problem(std::string_view text) {
    return decodeUtf8(text, [](char32_t) { return std::optional<std::string>(); });
}

std::optional<std::string> textProblem(std::string_view text, bool lineBreaks,
                                       std::size_t maxChars) {
    if (text.empty()) return "an empty field";
    std::size_t chars = 0;
    auto problem = decodeUtf8(text, [&](char32_t cp) -> std::optional<std::string> {
        if (cp == 0) return "a NUL byte";
        if ((cp == '\r' || cp == '\n') && !lineBreaks)
            return "a line break, which only the description may hold";
        if ((cp < 0x20 && cp != '\t' && cp != '\r' && cp != '\n') || cp == 0x7F ||
            (cp >= 0x80 && cp <= 0x9F))
            return "a control character (U+" + std::to_string(unsigned(cp)) + " decimal)";
        chars += cp >= 0x10000 ? 2 : 1;  // UTF-16 units, as the column counts them
        return std::nullopt;
    });
    if (problem) return problem;
    if (chars > maxChars)
        return "a field of " + std::to_string(chars) + " characters (" + std::to_string(maxChars) +
               " at most)";
    return std::nullopt;
}

catalogue::Record checkedRecord(const std::string& progad, const std::string& aciklama,
                                const std::string& where, const catalogue::FieldLimits& limits) {
    if (auto why = textProblem(progad, false, limits.progad)) refuse(where, "progad: " + *why);
    if (auto why = textProblem(aciklama, true, limits.aciklama)) refuse(where, "aciklama: " + *why);
    return {text::utf8ToUtf16(progad), text::utf8ToUtf16(aciklama)};
}

void addRecord(const std::filesystem::path& database, const std::string& progad,
               const std::string& aciklama, const std::string& where) {
    catalogue::FieldLimits limits;
    bool given = false;
    catalogue::appendRecords(
        database,
        [&](catalogue::Record& r) {
            if (given) return false;
            r = checkedRecord(progad, aciklama, where, limits);
            return given = true;
        },
        [&](const catalogue::FieldLimits& known) { limits = known; });
}

namespace {

catalogue::ShownRecord shownRecord(catalogue::IssueDatabase& db, const std::u16string& name) {
    std::optional<catalogue::ShownRecord> shown = db.show(name);
    if (!shown)
        catalogue::fail(catalogue::ErrorCode::NotFound,
                        text::pathText(db.path()) + ": no record named \"" +
                            text::utf16ToUtf8(name) + "\" in table tbldata");
    return std::move(*shown);
}

}  // namespace

void changeRecord(const std::filesystem::path& database, const std::u16string& name,
                  const std::string& progad, const std::string& aciklama,
                  const std::string& where) {
    catalogue::IssueDatabase db(database);
    const catalogue::Record now = checkedRecord(progad, aciklama, where, db.fieldLimits());
    shownRecord(db, name).change(now);
}

void deleteRecord(const std::filesystem::path& database, const std::u16string& name) {
    catalogue::IssueDatabase db(database);
    shownRecord(db, name).remove();
}

std::size_t importCsv(const std::filesystem::path& database, const std::filesystem::path& csv,
                      const ImportProgress& progress) {
    std::ifstream in(csv, std::ios::binary);
    if (!in) jet::fail(jet::ErrorCode::NotFound, "cannot read " + text::pathText(csv));
    std::error_code sizeError;
    const std::uintmax_t fileSize = progress ? std::filesystem::file_size(csv, sizeError) : 0;
    std::size_t rowsRead = 0;
    const auto tell = [&] {
        if (!progress || sizeError) return;
        const std::streamoff at = in.tellg();
        progress(at < 0 ? fileSize : std::min<std::uintmax_t>(std::uintmax_t(at), fileSize),
                 fileSize);
    };
    CsvReader reader(in, text::pathText(csv));
    std::vector<std::string> fields;
    std::size_t line = 0;
    if (!reader.next(fields, line)) refuse(text::pathText(csv), "no header row");
    // The header names the two columns, in either order.
    std::size_t nameAt = 2, descAt = 2;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i] == "progad" && nameAt == 2)
            nameAt = i;
        else if (fields[i] == "aciklama" && descAt == 2)
            descAt = i;
    }
    if (fields.size() != 2 || nameAt == 2 || descAt == 2)
        refuse(reader.at(line), "the header must name the columns progad and aciklama");

    // One change: rows are placed as they are read, and a bad row anywhere drops them all.
    std::string where;     // of the row being placed, for the 2 GB refusal
    bool refused = false;  // the input was refused, with its place
    std::size_t count = 0;
    catalogue::FieldLimits limits;
    const auto limitsKnown = [&](const catalogue::FieldLimits& known) {
        limits = known;
        reader.limitFields(std::max(limits.progad, limits.aciklama));
    };
    try {
        count = catalogue::appendRecords(
            database,
            [&](catalogue::Record& record) {
                try {
                    while (reader.next(fields, line)) {
                        if (fields.size() == 1 && fields[0].empty()) continue;  // a blank line
                        if (++rowsRead % 1024 == 0) tell();
                        where = reader.at(line);
                        if (fields.size() != 2)
                            refuse(where, std::to_string(fields.size()) + " fields, not 2");
                        record = checkedRecord(fields[nameAt], fields[descAt], where, limits);
                        return true;
                    }
                } catch (const jet::Error&) {
                    refused = true;
                    throw;
                }
                tell();
                return false;
            },
            limitsKnown);
    } catch (const catalogue::Error& e) {
        // The 2 GB limit of Jet files is met before anything is written: it names the row.
        if (!refused && e.code() == catalogue::ErrorCode::FileFull && !where.empty())
            jet::fail(jet::ErrorCode::FileFull, where + ": " + e.detail());
        throw;
    }
    return count;
}

}  // namespace dergi
