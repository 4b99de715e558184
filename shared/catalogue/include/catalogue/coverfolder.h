// The folder a program runs from on the cover CD: the catalogue is there when the folder holds
// an issue database or the copier that puts one there.
#pragma once

#include <filesystem>

namespace catalogue {

// True when `folder` holds an issue database (as findIssueDatabases finds them) or the copier:
// a regular file named diskaktar.exe, or, where programs have no .exe of their own, diskaktar,
// letter case disregarded. False for a folder that does not exist or cannot be read.
bool holdsIssuesOrCopier(const std::filesystem::path& folder);

}  // namespace catalogue
