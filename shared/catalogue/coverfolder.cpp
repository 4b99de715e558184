#include "catalogue/coverfolder.h"

#include <system_error>

#include "catalogue/issuefolder.h"

namespace catalogue {

namespace {

bool isCopierName(std::u16string name) {
    for (char16_t& c : name)
        if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
#ifdef _WIN32
    return name == u"diskaktar.exe";
#else
    return name == u"diskaktar.exe" || name == u"diskaktar";
#endif
}

}  // namespace

bool holdsIssuesOrCopier(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return false;
    bool copier = false;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) return false;
        if (it->is_regular_file(ec) && isCopierName(fromPath(it->path().filename()))) copier = true;
    }
    if (copier) return true;
    try {
        // By the extension: the folder scan's own rule (the last three letters) would take a
        // program such as /usr/bin/vacuumdb for an issue database.
        return !listMdbFiles(folder).empty();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace catalogue
