/*
 * Lists, searches, counts and indexes the issue databases of one folder, with results on one
 * stream and failures on another. Each command starts with scanFolder, which refuses a path that
 * is no folder. Listing and searching then share forEachRecord, which reads one issue at a time
 * and hands its records to the command's own sink; counting has its own loop, and indexing is left
 * to the catalogue library. An issue that cannot be read turns the exit status to 1 without
 * stopping the others.
 */
#include "dergi/cataloguecommands.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <system_error>
#include <vector>

#include "catalogue/catalogueindex.h"
#include "catalogue/catalogueload.h"
#include "catalogue/entries.h"
#include "catalogue/entrysearch.h"
#include "catalogue/issuefolder.h"
#include "catalogue/records.h"
#include "dergi/csvtext.h"
#include "dergi/jsontext.h"
#include "dergi/progress.h"
#include "jet/dao.h"
#include "jet/error.h"
#include "text/issueorder.h"
#include "text/path.h"
#include "text/utf.h"

namespace dergi {

namespace {

namespace fs = std::filesystem;

// The issue pointer is not owned: it points into the vector of scanned issues, which has to stay
// alive and unchanged while the record is used. The aciklama is empty when readIssue was not asked
// for descriptions.
struct IssueRecord {
    const catalogue::IssueFile* issue;
    catalogue::ListEntry entry;  // the combined entry, as the browser's full list shows it
    std::u16string aciklama;
};

// The two refusals are told apart by what is at the path: something other than a folder gives
// InvalidArgument, nothing at all gives NotFound.
std::vector<catalogue::IssueFile> scanFolder(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return catalogue::findIssueDatabases(folder);
    if (fs::exists(folder, ec))
        jet::fail(jet::ErrorCode::InvalidArgument,
                  "not a folder: " + text::pathText(folder) +
                      " (a catalogue is the folder that holds the issue databases)");
    jet::fail(jet::ErrorCode::NotFound, "no such catalogue folder: " + text::pathText(folder));
}

// The records of one issue in engine order, read whole before anything is handed on. Names
// are read as every listing reads them; descriptions only when asked for.
std::vector<IssueRecord> readIssue(const catalogue::IssueFile& issue, bool descriptions) {
    std::vector<IssueRecord> records;
    if (!descriptions) {
        for (const std::u16string& name : catalogue::readIssueNames(issue.path))
            records.push_back({&issue, catalogue::combinedEntry(name, issue.issueName), {}});
        return records;
    }
    auto db = jet::dao::DBEngine::Workspaces(0).OpenDatabase(issue.path);
    auto rs = db->OpenRecordset(catalogue::kTable);
    rs->Fields(catalogue::kNameColumn);  // unknown columns fail here, also on an empty table
    rs->Fields(catalogue::kDescriptionColumn);
    // Must come before MoveLast, which in DAO is an error on a recordset without records.
    if (rs->RecordCount() == 0) return records;
    // In DAO the RecordCount of a recordset may cover only the records visited so far. Going to
    // the last one makes it the full count, and MoveFirst returns to the start for the loop.
    rs->MoveLast();
    rs->MoveFirst();
    const long count = rs->RecordCount();
    records.reserve(std::size_t(count));
    for (long i = 0; i < count; ++i) {
        // A null name is kept as empty text, so the record still takes its place in the list.
        const std::u16string name =
            rs->Fields(catalogue::kNameColumn).Value().value_or(std::u16string());
        records.push_back(
            {&issue, catalogue::combinedEntry(name, issue.issueName),
             rs->Fields(catalogue::kDescriptionColumn).Value().value_or(std::u16string())});
        rs->MoveNext();
    }
    return records;
}

// With an error code the line begins with the code's name, and without one with the file's path.
void report(std::ostream& err, const catalogue::LoadFailure& f) {
    err << "dergi: ";
    if (f.code)
        err << catalogue::errorCodeName(*f.code) << ": " << f.detail;
    else
        err << text::pathText(f.file) << ": " << f.detail;
    err << "\n";
}

// Reads every issue in the browser's order and hands each record on. Returns the exit status.
int forEachRecord(const std::vector<catalogue::IssueFile>& issues, bool descriptions,
                  const CatalogueOutput& io, const std::function<void(const IssueRecord&)>& sink) {
    int status = 0;
    Progress progress(io.err, io.progress, "reading issues");
    // Once the output fails (a full disk, say), the rest would be lost too: the caller
    // reports the failed write.
    for (std::size_t i = 0; i < issues.size() && io.out; ++i) {
        progress.update(i, issues.size());
        // Declared outside the try block so that the sink runs after it: an exception from the
        // sink leaves this function and is not reported as an unreadable issue.
        std::vector<IssueRecord> records;
        try {
            records = readIssue(issues[i], descriptions);
        } catch (...) {
            // Has to stay inside the handler, as only the path is passed and the exception being
            // handled is not.
            const catalogue::LoadFailure failure = catalogue::currentFailure(issues[i].path);
            // The progress line shares the error stream with the report, so it is wiped first.
            progress.wipe();
            report(io.err, failure);
            status = 1;
            continue;
        }
        for (const IssueRecord& r : records) sink(r);
    }
    return status;
}

std::string utf8(const std::u16string& s) {
    return text::utf16ToUtf8(s);
}

// A JSON array written one object a line, so that a large list needs no buffer of its own.
class JsonRecords {
  public:
    // Writes the opening bracket at once, so each object made needs a finish() to complete the
    // array.
    explicit JsonRecords(std::ostream& out) : out_(out) { out_ << "["; }
    void add(const IssueRecord& r) {
        // The separator goes before each object, not after it, so no comma is left over after the
        // last one and add() need not know which one that is.
        std::string line = first_ ? "\n  {\"issue\": " : ",\n  {\"issue\": ";
        appendJsonString(line, r.issue->issueName);
        line += ", \"progad\": ";
        appendJsonString(line, r.entry.progad);
        line += ", \"aciklama\": ";
        appendJsonString(line, r.aciklama);
        line += "}";
        out_ << line;
        first_ = false;
    }
    // Without records the output is "[]" on one line; otherwise the closing bracket gets a line of
    // its own.
    void finish() { out_ << (first_ ? "]\n" : "\n]\n"); }

  private:
    std::ostream& out_;
    bool first_ = true;
};

// The field order has to match the heading line that listCatalogue writes.
void writeCsvRecord(std::ostream& out, const std::u16string& issue, const std::u16string& progad,
                    const std::u16string& aciklama) {
    std::string line;
    appendCsvField(line, utf8(issue));
    line += ',';
    appendCsvField(line, utf8(progad));
    line += ',';
    appendCsvField(line, utf8(aciklama));
    line += "\r\n";
    out << line;
}

}  // namespace

std::vector<catalogue::IssueFile> catalogueIssues(const fs::path& folder) {
    return scanFolder(folder);
}

std::vector<NamedRecord> readIssueRecords(const catalogue::IssueFile& issue) {
    std::vector<NamedRecord> named;
    // The records belong to a temporary vector that lives as long as the loop, so their texts can
    // be moved out instead of copied.
    for (IssueRecord& r : readIssue(issue, true))
        named.push_back({std::move(r.entry.progad), std::move(r.aciklama)});
    return named;
}

void reportUnreadable(std::ostream& err, const catalogue::LoadFailure& failure) {
    report(err, failure);
}

int listCatalogue(const fs::path& folder, ListFormat format, const CatalogueOutput& io) {
    const std::vector<catalogue::IssueFile> issues = scanFolder(folder);
    switch (format) {
        case ListFormat::Lines:
            // Lines show only the combined entry, so the descriptions are not read.
            return forEachRecord(issues, false, io, [&](const IssueRecord& r) {
                io.out << utf8(r.entry.text) << "\n";
            });
        case ListFormat::Csv: {
            // Written before any issue is read, so a folder without issues still gives a heading.
            io.out << "issue,progad,aciklama\r\n";
            return forEachRecord(issues, true, io, [&](const IssueRecord& r) {
                writeCsvRecord(io.out, r.issue->issueName, r.entry.progad, r.aciklama);
            });
        }
        case ListFormat::Json: {
            JsonRecords json(io.out);
            const int status =
                forEachRecord(issues, true, io, [&](const IssueRecord& r) { json.add(r); });
            // An unreadable issue only changes the status, so the array is closed after failures
            // too.
            json.finish();
            return status;
        }
    }
    return 0;
}

int searchCatalogue(const fs::path& folder, const std::string& text, ListFormat format,
                    const CatalogueOutput& io) {
    const std::vector<catalogue::IssueFile> issues = scanFolder(folder);
    // Built once for the whole search. Each entry is passed through foldText before it is
    // compared.
    const catalogue::TextMatcher matcher(text::utf8ToUtf16(text));
    const bool json = format == ListFormat::Json;
    // Stays null for line output. The optional puts off making the writer until JSON is wanted,
    // because its constructor already writes to the output.
    JsonRecords* records = nullptr;
    std::optional<JsonRecords> jsonOut;
    if (json) records = &jsonOut.emplace(io.out);
    // The search looks at the combined entry alone, so descriptions are read only where JSON
    // output has to show them.
    const int status = forEachRecord(issues, json, io, [&](const IssueRecord& r) {
        // The combined entry includes the issue's name, so a text can match there as well as in
        // the progad.
        if (!matcher.matches(catalogue::foldText(r.entry.text))) return;
        if (records)
            records->add(r);
        else
            io.out << utf8(r.entry.text) << "\n";
    });
    if (records) records->finish();
    return status;
}

int listIssues(const fs::path& folder, const CatalogueOutput& io) {
    std::vector<catalogue::IssueFile> issues = scanFolder(folder);
    // Stable, so issues whose names compare equal keep the order of the folder scan.
    std::stable_sort(issues.begin(), issues.end(),
                     [](const catalogue::IssueFile& a, const catalogue::IssueFile& b) {
                         return text::issueNameLess(a.issueName, b.issueName);
                     });
    int status = 0;
    Progress progress(io.err, io.progress, "reading issues");
    for (std::size_t i = 0; i < issues.size() && io.out; ++i) {
        progress.update(i, issues.size());
        try {
            // Counted before anything is written, so an issue that cannot be read leaves no half
            // line on the output.
            const std::size_t count = catalogue::readIssueNames(issues[i].path).size();
            io.out << utf8(issues[i].issueName) << "\t" << count << "\n";
        } catch (...) {
            progress.wipe();
            report(io.err, catalogue::currentFailure(issues[i].path));
            status = 1;
        }
    }
    return status;
}

int writeCatalogueIndex(const fs::path& folder, const CatalogueOutput& io) {
    scanFolder(folder);  // a missing folder or a file is refused as by every catalogue command
    // Declared outside the block so that the progress display is gone before the reports below go
    // to the same stream.
    catalogue::IndexWriteResult result;
    {
        Progress progress(io.err, io.progress, "indexing issues");
        result = catalogue::writeCatalogueIndex(
            folder, [&](std::size_t done, std::size_t count) { progress.update(done, count); });
    }
    for (const catalogue::LoadFailure& f : result.failures) report(io.err, f);
    // An issue left out is only mentioned: the exit status depends on the failures alone.
    for (const auto& left : result.leftOut)
        io.err << "dergi: " << text::pathText(left.file) << ": not indexed, " << left.reason
               << " (the browser reads it from its file)\n";
    // The noun follows the total, not the number indexed: "1 of 1 issue", but "1 of 3 issues".
    io.out << text::pathText(result.file) << ": " << result.indexed << " of " << result.issues
           << (result.issues == 1 ? " issue" : " issues") << " indexed\n";
    return result.failures.empty() ? 0 : 1;
}

}  // namespace dergi
