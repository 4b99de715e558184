#include "catalogue/catalogueload.h"

#include <exception>
#include <memory>

#include "catalogue/records.h"
#include "engine.h"

namespace catalogue {

namespace {

// tbldata of the issue database at `file`; the row set keeps the file open while it lives.
std::unique_ptr<jet::dao::Recordset> openIssueTable(const std::filesystem::path& file) {
    auto db = jet::dao::DBEngine::Workspaces(0).OpenDatabase(file);
    auto rs = db->OpenRecordset(kTable);
    rs->Fields(kNameColumn);  // an unknown column fails here, also on an empty table
    return rs;
}

// The buffers a reading of one issue fills, kept for the next so that a catalogue of any size
// is read into the same few: nothing is allocated per record once they have grown.
struct IssueBuffers {
    std::u16string names;
    std::vector<std::size_t> lengths;
    ListEntry entry;
};

}  // namespace

std::vector<std::u16string> readIssueNames(const std::filesystem::path& file) {
    return engineCall([&] { return readNames(*openIssueTable(file)); });
}

void readIssueEntries(const std::vector<IssueFile>& issues, std::size_t index, EntryForm form,
                      const EntrySink& sink) {
    const IssueFile& issue = issues.at(index);
    thread_local IssueBuffers spare;
    IssueBuffers b = std::move(spare);  // a sink that reads another issue meanwhile gets fresh ones
    engineCall([&] { readNamesInto(*openIssueTable(issue.path), b.names, b.lengths); });
    std::size_t at = 0;
    for (std::size_t length : b.lengths) {
        const std::u16string_view name = std::u16string_view(b.names).substr(at, length);
        at += length;
        if (form == EntryForm::Combined)
            assignCombinedEntry(name, issue.issueName, b.entry);
        else
            assignPlainEntry(name, issue.issueName, b.entry);
        sink(b.entry, index);
    }
    spare = std::move(b);
}

LoadFailure currentFailure(const std::filesystem::path& file) {
    try {
        throw;
    } catch (const Error& e) {
        return {file, e.code(), e.detail(), e.systemError()};
    } catch (const jet::Error& e) {
        return {file, fromEngine(e.code()), e.detail(), e.systemError()};
    } catch (const std::exception& e) {
        return {file, std::nullopt, e.what()};
    } catch (...) {
        return {file, std::nullopt, "an unknown error"};
    }
}

std::vector<LoadFailure> loadAllIssues(const std::vector<IssueFile>& issues,
                                       const EntrySink& sink) {
    std::vector<LoadFailure> failures;
    for (std::size_t i = 0; i < issues.size(); ++i) {
        try {
            readIssueEntries(issues, i, EntryForm::Combined, sink);
        } catch (...) {
            failures.push_back(currentFailure(issues[i].path));
        }
    }
    return failures;
}

}  // namespace catalogue
