// The folder a program runs from holds the cover CD's catalogue when an issue database or the
// copier lies in it.
#include "catalogue/coverfolder.h"

#include <gtest/gtest.h>

#include "testsupport/testsupport.h"

namespace {

namespace fs = std::filesystem;

TEST(CoverFolder, IssuesOrTheCopierMakeTheCatalogueFolder) {
    struct Case {
        const char* file;  // what lies in the folder (empty: nothing)
        bool folder;       // made as a folder, not a file
        bool holds;
    } cases[] = {
        {"", false, false},
        {"notlar.txt", false, false},
        {"12.mdb", false, true},
        {"Sayı 41.MDB", false, true},
        {"diskaktar.exe", false, true},
        {"DiskAktar.EXE", false, true},
#ifndef _WIN32
        {"diskaktar", false, true},
#endif
        {"vacuumdb", false, false},      // a program in /usr/bin, no issue database
        {"diskaktar.exe", true, false},  // a folder of that name is no copier
        {"eski.mdb", true, false},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        if (*c.file) {
            const fs::path p = dir.path() / fs::u8path(c.file);
            if (c.folder)
                fs::create_directory(p);
            else
                testsupport::writeFile(p, {'x'});
        }
        EXPECT_EQ(catalogue::holdsIssuesOrCopier(dir.path()), c.holds)
            << c.file << (c.folder ? " (folder)" : "");
    }
    EXPECT_FALSE(catalogue::holdsIssuesOrCopier("/nonexistent/cd"));
}

}  // namespace
