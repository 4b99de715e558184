// The issue databases of a folder: one Jet file per magazine issue, named after the issue.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace catalogue {

struct IssueFile {
    std::filesystem::path path;  // the file in the folder
    std::u16string issueName;    // the file name less its last four characters
};

// The issue name of a file name: the name less its last four characters (".mdb").
std::u16string issueNameOf(const std::u16string& fileName);

// Every regular file directly in `folder` whose name ends in ".mdb" (in any letter case), in
// file-name order. A file named only ".mdb" (an empty issue name) is no issue.
// A folder that does not exist has no issues.
std::vector<IssueFile> findIssueDatabases(const std::filesystem::path& folder);

// The regular files directly in `folder` that match "*.mdb" (the extension in any case),
// in file-name order, by file name.
std::vector<std::u16string> listMdbFiles(const std::filesystem::path& folder);

// The path of an issue's database: folder, then the issue name followed by ".mdb".
std::filesystem::path issuePath(const std::filesystem::path& folder,
                                const std::u16string& issueName);

std::filesystem::path toPath(const std::u16string& s);
std::u16string fromPath(const std::filesystem::path& p);

}  // namespace catalogue
