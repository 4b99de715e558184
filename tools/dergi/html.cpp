/*
 * Builds a static web site from a folder of issue databases. The records of every readable issue
 * are loaded into memory, each issue gets a page name, and the issues are ranked for display. The
 * page and data builders only return strings; the site function writes these into a temporary
 * folder, which is renamed into place once it is complete. The issue list keeps the folder's
 * order, and a separate list of indexes into it gives the display order, so the issue list must
 * not change once those indexes are made.
 */
#include "dergi/html.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#ifdef __linux__
#include <fcntl.h>
#include <stdio.h>
#endif

#include "dergi/htmltext.h"
#include "dergi/jsontext.h"
#include "dergi/webassets.h"
#include "jet/error.h"
#include "text/issueorder.h"
#include "text/path.h"
#include "text/utf.h"

namespace dergi {

namespace {

namespace fs = std::filesystem;

// Marks a folder as a site written here, which a later run may replace.
constexpr char kMarker[] = ".dergi-site";

// No script but the site's own files, no inline script or style, nothing from elsewhere.
constexpr char kPolicy[] =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
    "base-uri 'none'; form-action 'none'";

// One readable issue. `file` points into the list of issue files held by writeCatalogueSite, so
// that list must outlive the issues and not be changed. The records stay loaded because both the
// data file and the issue's own page are made from them.
struct Issue {
    const catalogue::IssueFile* file;
    std::string name;  // UTF-8
    // Relative to the site's root and written with '/', as it serves as a link, as an entry of the
    // data file and as the path to write to.
    std::string page;  // sayi/<stem>.html
    std::vector<NamedRecord> records;
};

std::string utf8(const std::u16string& s) {
    return text::utf16ToUtf8(s);
}

std::string html(std::string_view text) {
    std::string out;
    appendHtmlText(out, text);
    return out;
}

// `root` leads from the page back to the site's root: empty for the index, "../" for a page under
// sayi/. Relative links keep the site working under any address or folder. The head element is
// left open so that the index can add its scripts; the caller closes it.
std::string head(const std::string& title, const std::string& root) {
    return "<!DOCTYPE html>\n<html lang=\"tr\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"" +
           std::string(kPolicy) + "\">\n<title>" + html(title) +
           "</title>\n<link rel=\"stylesheet\" href=\"" + root +
           "stil.css\">\n<link rel=\"icon\" type=\"image/svg+xml\" href=\"" + root +
           "simge.svg\">\n";
}

// The stream is tested only after close(), since buffered bytes may fail to reach the disk until
// then. The one test covers a failed open, write and flush alike.
void writeFile(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), std::streamsize(text.size()));
    out.close();
    if (!out) jet::fail(jet::ErrorCode::IOError, "cannot write " + text::pathText(path));
}

std::string indexPage(const std::vector<Issue>& issues, const std::vector<std::size_t>& order) {
    std::string page = head("Zarvo CD Gezgini", "");
    // Deferred scripts run in document order, so katalog.js has set window.DERGI_KATALOG before
    // dergi.js starts.
    page +=
        "<script src=\"katalog.js\" defer></script>\n<script src=\"dergi.js\" defer></script>\n"
        "</head>\n<body>\n<header><h1>Zarvo CD Gezgini</h1></header>\n"
        "<main id=\"gezgin\" hidden>\n"
        "<section class=\"liste\" aria-label=\"Programlar\">\n"
        "<form id=\"aramaFormu\" role=\"search\">\n"
        "<label for=\"txtSearch\" id=\"Label4\">Aranacak Programın Adı</label>\n"
        "<div class=\"satirlar\"><input id=\"txtSearch\" type=\"search\" autocomplete=\"off\" "
        "spellcheck=\"false\">\n"
        "<button id=\"Command3\" type=\"submit\" title=\"Girdiğiniz Programı arar.\">Ara</button>\n"
        "<button id=\"Command4\" type=\"button\" title=\"Tüm Programları "
        "Listeler.\">Tümü</button></div>\n"
        "</form>\n"
        "<div class=\"sayisecimi\"><label for=\"Combo1\">Dergi sayısı</label>\n"
        "<select id=\"Combo1\"><option value=\"\">Tekil Listeleme için...</option></select>\n"
        "<button id=\"Command5\" type=\"button\">Listele</button></div>\n"
        "<p id=\"Label5\">Program Adı - Dergi Sayı</p>\n"
        "<div id=\"lstdata\" role=\"listbox\" tabindex=\"0\" aria-labelledby=\"Label5\">"
        "<div id=\"lstspacer\"></div><div id=\"lstrows\"></div></div>\n"
        "<p class=\"sayac\"><span id=\"Label7\">Program Sayısı :</span> "
        "<output id=\"lblsayi\" aria-live=\"polite\">0</output></p>\n"
        "</section>\n"
        "<section class=\"ayrinti\" aria-label=\"Programın ayrıntıları\">\n"
        "<label for=\"txtProgad\">Program Adı :</label><input id=\"txtProgad\" readonly>\n"
        "<label for=\"txtaciklama\">Açıklama :</label><textarea id=\"txtaciklama\" rows=\"8\" "
        "readonly></textarea>\n"
        "<label for=\"txtNerede\">Bulunduğu CD :</label><input id=\"txtNerede\" readonly>\n"
        "</section>\n</main>\n"
        "<noscript><p>Arama için tarayıcınızda JavaScript açık olmalı. Her sayının "
        "programları aşağıdaki sayfalarda.</p></noscript>\n"
        "<nav aria-labelledby=\"sayilar\"><h2 id=\"sayilar\">Sayılar</h2>\n<ul>\n";
    // The page name goes into the link unescaped because its stem holds only a-z, digits and '-'.
    // The issue name can hold anything and is escaped.
    for (const std::size_t i : order) {
        const Issue& issue = issues[i];
        page += "<li><a href=\"" + issue.page + "\">" + html(issue.name) + "</a> (" +
                std::to_string(issue.records.size()) + " program)</li>\n";
    }
    page += "</ul>\n</nav>\n</body>\n</html>\n";
    return page;
}

std::string issuePage(const Issue& issue) {
    std::string page = head(issue.name + " - Zarvo CD Gezgini", "../");
    page += "</head>\n<body>\n<header><h1>Sayı : " + html(issue.name) +
            "</h1>\n"
            "<p><a href=\"../index.html\">Bütün sayılar ve arama</a></p></header>\n<main>\n"
            "<p>Program Sayısı : " +
            std::to_string(issue.records.size()) + "</p>\n<dl class=\"programlar\">\n";
    // Records keep the order in which they were read; nothing sorts them here.
    for (const NamedRecord& r : issue.records) {
        page += "<dt>" + html(utf8(r.progad)) + "</dt>\n<dd>" + html(utf8(r.aciklama)) + "</dd>\n";
    }
    page += "</dl>\n</main>\n</body>\n</html>\n";
    return page;
}

// The data file: the issues in the folder's order (name and page), the issue box's order, how
// many records each issue has, and every record's name and description, each list one string
// joined by U+001F (the page splits it in one call, far faster than it reads an array); a text
// that holds U+001F itself stands empty there and whole in "fixes".
std::string dataFile(const std::vector<Issue>& issues, const std::vector<std::size_t>& order) {
    constexpr char16_t kSeparator = u'\u001F';
    std::string json = "{\"issues\":[";
    for (std::size_t i = 0; i < issues.size(); ++i) {
        if (i) json += ',';
        json += '[';
        appendJsonString(json, std::string_view(issues[i].name));
        json += ',';
        appendJsonString(json, std::string_view(issues[i].page));
        json += ']';
    }
    json += "],\"order\":[";
    for (std::size_t k = 0; k < order.size(); ++k)
        json += (k ? "," : "") + std::to_string(order[k]);
    json += "],\"counts\":[";
    for (std::size_t i = 0; i < issues.size(); ++i)
        json += (i ? "," : "") + std::to_string(issues[i].records.size());
    std::u16string names, descriptions;
    std::string fixes;
    // Counts records across all issues, so one number finds the name and the description alike.
    // The issue follows from the counts: with counts [2,3], entry 3 is the second record of the
    // second issue.
    std::size_t entry = 0;
    const auto join = [&](std::u16string& to, const std::u16string& text, const char* kind) {
        // The test is on `entry` and not on `to` being empty, because the first text may itself be
        // empty. Names "" and "B" must give a separator and then "B", or every later name would
        // move up by one.
        if (entry) to += kSeparator;
        if (text.find(kSeparator) == std::u16string::npos) {
            to += text;
            return;
        }
        // A text holding the separator would split in two and shift the entries after it. Its
        // place stays empty, and a triple such as ["n",4,"text"] carries the whole text.
        fixes += fixes.empty() ? "" : ",";
        fixes += "[\"" + std::string(kind) + "\"," + std::to_string(entry) + ",";
        appendJsonString(fixes, text);
        fixes += "]";
    };
    // Issues are walked in the same order as in the "issues" and "counts" lists above, which is
    // what lets the counts divide the joined texts.
    for (const Issue& issue : issues) {
        for (const NamedRecord& r : issue.records) {
            join(names, r.progad, "n");
            join(descriptions, r.aciklama, "d");
            ++entry;
        }
    }
    json += "],\"names\":";
    appendJsonString(json, names);
    json += ",\"descriptions\":";
    appendJsonString(json, descriptions);
    json += ",\"fixes\":[" + fixes + "]}";
    std::string script = "window.DERGI_KATALOG = ";
    appendScriptJson(script, json);
    script += ";\n";
    return script;
}

// A folder that cannot be listed counts as not empty, so it needs the marker file to be accepted.
bool isEmptyFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_empty(p, ec) && !ec;
}

// A name for a folder beside the site that no other run picks.
std::string token() {
    std::random_device random;
    return std::to_string(random()) + std::to_string(random());
}

// Puts the folder `fresh` in the place of `site`, replacing what `site` held in one rename
// where the system can swap two names (Linux), else in two.
void putInPlace(const fs::path& fresh, const fs::path& site) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(site, ec);
    if (!fs::exists(status)) {
        fs::rename(fresh, site, ec);
        if (ec)
            jet::fail(jet::ErrorCode::IOError, "cannot put the site in place at " +
                                                   text::pathText(site) + ": " + ec.message());
        return;
    }
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    // Where the file system cannot exchange two names, the call fails and the two renames below do
    // the work.
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, site.c_str(), RENAME_EXCHANGE) == 0) {
        fs::remove_all(fresh, ec);  // the old site, now under the new one's temporary name
        return;
    }
#endif
    fs::path old = site;
    old += ".old-" + token();
    // From here until the next rename succeeds nothing stands at `site`, so no slow work belongs
    // between the two.
    fs::rename(site, old, ec);
    if (ec)
        jet::fail(jet::ErrorCode::IOError,
                  "cannot move the old site " + text::pathText(site) + " aside: " + ec.message());
    fs::rename(fresh, site, ec);
    if (ec) {
        // The old site is moved back under its own error code, so that `ec` still holds the reason
        // given in the message.
        std::error_code back;
        fs::rename(old, site, back);
        jet::fail(jet::ErrorCode::IOError,
                  "cannot put the site in place at " + text::pathText(site) + ": " + ec.message());
    }
    // A failed deletion is ignored: the new site is already in place and only a leftover folder
    // remains.
    fs::remove_all(old, ec);
}

}  // namespace

int writeCatalogueSite(const fs::path& folder, const fs::path& siteGiven,
                       const CatalogueOutput& io) {
    const fs::path site = fs::absolute(siteGiven).lexically_normal();
    std::error_code ec;
    // The link itself is examined and not its target, so a path that is a symbolic link to a
    // folder is refused as not being a folder. These checks come before any database is read.
    const fs::file_status status = fs::symlink_status(site, ec);
    if (fs::exists(status)) {
        if (!fs::is_directory(status))
            jet::fail(jet::ErrorCode::InvalidArgument,
                      text::pathText(site) + " exists and is not a folder");
        if (!isEmptyFolder(site) && !fs::exists(site / kMarker))
            jet::fail(jet::ErrorCode::InvalidArgument,
                      text::pathText(site) +
                          " holds files that are not a catalogue site; give a new or empty folder");
    }
    const std::vector<catalogue::IssueFile> files = catalogueIssues(folder);

    std::vector<Issue> issues;
    int status1 = 0;
    std::set<std::string> stems;
    for (const catalogue::IssueFile& file : files) {
        Issue issue{&file, utf8(file.issueName), {}, {}};
        // Whatever the read throws costs this issue alone. The handler leaves before a stem is
        // claimed, so an unreadable issue takes no page name from another.
        try {
            issue.records = readIssueRecords(file);
        } catch (...) {
            reportUnreadable(io.err, catalogue::currentFailure(file.path));
            status1 = 1;
            continue;
        }
        std::string stem = issuePageStem(file.issueName), unique = stem;
        // insert() reports false for a name already taken. Two issues with the stem "12" become
        // "12" and "12-2"; if "12-2" is taken as well, the next try is "12-3".
        for (int n = 2; !stems.insert(unique).second; ++n) unique = stem + "-" + std::to_string(n);
        issue.page = "sayi/" + unique + ".html";
        issues.push_back(std::move(issue));
    }
    // Indexes are sorted instead of the issues, since the data file lists the issues in folder
    // order and refers to them by position. The stable sort leaves issues that compare equal in
    // folder order.
    std::vector<std::size_t> order(issues.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return text::issueNameLess(issues[a].file->issueName, issues[b].file->issueName);
    });

    fs::path fresh = site;
    fresh += ".new-" + token();
    fs::remove_all(fresh, ec);
    // create_directories returns false when the folder already exists, so a name that is still
    // taken is an error too. Missing parent folders are made along the way.
    if (!fs::create_directories(fresh / "sayi", ec) || ec)
        jet::fail(jet::ErrorCode::IOError,
                  "cannot make " + text::pathText(fresh) + ": " + ec.message());
    // The marker is written into the new folder and moves with it, which lets a later run
    // recognise the site. On any failure the new folder is removed through an error code, so that
    // trouble in the clean-up cannot replace the exception being passed on.
    try {
        writeFile(fresh / kMarker,
                  "A catalogue site written by dergi html; dergi html may replace this folder.\n");
        writeFile(fresh / "index.html", indexPage(issues, order));
        writeFile(fresh / "katalog.js", dataFile(issues, order));
        writeFile(fresh / "dergi.js", webScript());
        writeFile(fresh / "stil.css", webStyle());
        writeFile(fresh / "simge.svg", webIcon());
        for (const Issue& issue : issues)
            writeFile(fresh / text::utf8Path(issue.page), issuePage(issue));
        putInPlace(fresh, site);
    } catch (...) {
        fs::remove_all(fresh, ec);
        throw;
    }
    return status1;
}

}  // namespace dergi
