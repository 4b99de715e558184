/*
 * Finds the issue databases in a folder and converts between issue names, file names and paths.
 * Both listings start from the same sorted scan of regular files, convert each file name to UTF-16
 * and test its ending there. issuePath goes the other way, from an issue name to a path. Text
 * crosses to and from paths as UTF-8.
 */
#include "catalogue/issuefolder.h"

#include <algorithm>

#include "text/path.h"
#include "text/utf.h"

namespace catalogue {

namespace fs = std::filesystem;

fs::path toPath(const std::u16string& s) {
    fs::path path = text::utf8Path(text::utf16ToUtf8(s));
#ifdef _WIN32
    path.make_preferred();  // Qt's "/" as the system writes it, so messages name "C:\..."
#endif
    return path;
}
std::u16string fromPath(const fs::path& p) {
    return text::utf8ToUtf16(text::pathText(p));
}

std::u16string issueNameOf(const std::u16string& fileName) {
    // "abc.mdb" gives "abc". Names of four units or fewer give an empty name, which also keeps the
    // unsigned subtraction from wrapping. The ending itself is not checked here.
    return fileName.size() <= 4 ? std::u16string() : fileName.substr(0, fileName.size() - 4);
}

namespace {

// The name ends in ".mdb", in any letter case ("abcmdb" names no issue).
bool endsWithMdb(const std::u16string& name) {
    if (name.size() < 4) return false;
    std::u16string tail = name.substr(name.size() - 4);
    for (char16_t& c : tail)
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    return tail == u".MDB";
}

std::vector<fs::path> regularFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    // With the error codes the iterator reports a failure instead of throwing: a missing folder
    // yields no files.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        if (it->is_regular_file(sec)) files.push_back(it->path());
    }
    // Directory iteration has no guaranteed order, so both listings rely on this sort.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::vector<IssueFile> findIssueDatabases(const fs::path& folder) {
    std::vector<IssueFile> out;
    for (const fs::path& p : regularFiles(folder)) {
        std::u16string name = fromPath(p.filename());
        // A file named only ".mdb" names no issue.
        if (endsWithMdb(name) && !issueNameOf(name).empty()) out.push_back({p, issueNameOf(name)});
    }
    return out;
}

std::vector<std::u16string> listMdbFiles(const fs::path& folder) {
    std::vector<std::u16string> out;
    for (const fs::path& p : regularFiles(folder)) {
        std::u16string name = fromPath(p.filename());
        // A file named only ".mdb" is listed here, though findIssueDatabases leaves it out.
        if (name.size() >= 4 && name[name.size() - 4] == u'.' && endsWithMdb(name))
            out.push_back(name);
    }
    return out;
}

fs::path issuePath(const fs::path& folder, const std::u16string& issueName) {
    return folder / toPath(issueName + u".mdb");
}

}  // namespace catalogue
