// The folder a program runs from on the cover CD: the catalogue is there when the folder holds
// an issue database or the copier that puts one there.
#pragma once

#include <filesystem>

namespace catalogue {

// True when `folder` holds an issue database (a regular file named *.mdb, the extension in any
// case; not merely a name ending in "mdb", as a program's may) or the copier:
// a regular file named diskaktar.exe, or, where programs have no .exe of their own, diskaktar,
// letter case disregarded. False for a folder that does not exist or cannot be read.
bool holdsIssuesOrCopier(const std::filesystem::path& folder);

}  // namespace catalogue
