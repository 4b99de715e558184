#include "catalogue/catalogueload.h"

#include <exception>

#include "catalogue/records.h"
#include "jet/dao.h"

namespace catalogue {

std::vector<std::u16string> readIssueNames(const std::filesystem::path& file) {
    auto db = jet::dao::DBEngine::Workspaces(0).OpenDatabase(file);
    auto rs = db->OpenRecordset(kTable);
    rs->Fields(kNameColumn);  // an unknown column fails here, also on an empty table
    return readNames(*rs);
}

void readIssueEntries(const std::vector<IssueFile>& issues, std::size_t index, EntryForm form,
                      const EntrySink& sink) {
    const IssueFile& issue = issues.at(index);
    const std::vector<std::u16string> names = readIssueNames(issue.path);
    for (const std::u16string& name : names) {
        sink(form == EntryForm::Combined ? combinedEntry(name, issue.issueName)
                                         : plainEntry(name, issue.issueName),
             index);
    }
}

LoadFailure currentFailure(const std::filesystem::path& file) {
    try {
        throw;
    } catch (const jet::Error& e) {
        return {file, e.code(), e.detail()};
    } catch (const std::exception& e) {
        return {file, std::nullopt, e.what()};
    } catch (...) {
        return {file, std::nullopt, "an unknown error"};
    }
}

std::vector<LoadFailure> loadAllIssues(const std::vector<IssueFile>& issues, const EntrySink& sink) {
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
