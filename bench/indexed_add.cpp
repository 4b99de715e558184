// The cost of one added record as a table grows, with and without indexes: 10,000 records
// added one change each (AddNew, Update: one transaction apiece) through the engine's row
// sets, to a copy of an issue database with an index on progad (from the issue-shaped
// files beside the project) and to a new issue database without one. Prints the mean time
// per add for each thousand, so that a cost growing with the table shows as a rising column.
//
// usage: indexed_add [--adds N] [--no-sync] [--shape FILE]
//   --no-sync   skip the syncs (the platform layer answers them at once), to see the
//               engine's own work without the disk's
//   --shape     the indexed file (default: ../shared/corpus/issue-shapes/issue-index-progad.mdb)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "catalogue/records.h"
#include "jet/dao.h"
#include "testsupport/syncfreeenv.h"

namespace fs = std::filesystem;

namespace {

// Adds `adds` records; returns the mean microseconds per add of each thousand.
std::vector<double> addRecords(jet::dao::Workspace& workspace, const fs::path& file, int adds,
                               std::mt19937& random) {
    static const std::u16string letters =
        u"abcçdefgğhıijklmnoöprsştuüvyz ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ0123456789";
    auto db = workspace.OpenDatabase(file);
    auto rs = db->OpenRecordset(u"tbldata");
    std::vector<double> perThousand;
    auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= adds; ++i) {
        std::u16string name;
        for (std::size_t k = 0, n = 8 + random() % 24; k < n; ++k)
            name.push_back(letters[random() % letters.size()]);
        rs->AddNew();
        rs->Fields(u"progad").setValue(name);
        rs->Fields(u"aciklama").setValue(u"Açıklama " + name);
        rs->Update();
        if (i % 1000 == 0) {
            auto now = std::chrono::steady_clock::now();
            perThousand.push_back(std::chrono::duration<double, std::micro>(now - start).count() /
                                  1000.0);
            start = now;
        }
    }
    return perThousand;
}

}  // namespace

int main(int argc, char** argv) {
    int adds = 10000;
    bool sync = true;
    fs::path shape =
        fs::path(DERGI_SHARED_DIR) / "corpus" / "issue-shapes" / "issue-index-progad.mdb";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--adds" && i + 1 < argc)
            adds = std::atoi(argv[++i]);
        else if (a == "--no-sync")
            sync = false;
        else if (a == "--shape" && i + 1 < argc)
            shape = argv[++i];
        else {
            std::fprintf(stderr, "usage: indexed_add [--adds N] [--no-sync] [--shape FILE]\n");
            return 2;
        }
    }
    if (!fs::exists(shape)) {
        std::fprintf(stderr, "indexed_add: %s not found\n", shape.string().c_str());
        return 77;
    }
    testsupport::SyncFreeEnv syncFree;
    jet::dao::Workspace workspace(sync ? jet::Env::platform() : syncFree);
    const fs::path dir = fs::temp_directory_path() / ("indexed-add-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path indexed = dir / "indexed.mdb", plain = dir / "plain.mdb";
    fs::copy_file(shape, indexed);
    fs::permissions(indexed, fs::perms::owner_write, fs::perm_options::add);
    catalogue::createIssueDatabase(plain);
    std::mt19937 random(2026);
    std::vector<double> withIndex = addRecords(workspace, indexed, adds, random);
    random.seed(2026);
    std::vector<double> without = addRecords(workspace, plain, adds, random);
    std::printf("adds %d, syncs %s\n%-12s %16s %16s %8s\n", adds, sync ? "on" : "off", "records",
                "indexed (us)", "no index (us)", "ratio");
    for (std::size_t i = 0; i < withIndex.size() && i < without.size(); ++i)
        std::printf("%5zu-%-6zu %16.1f %16.1f %8.2f\n", i * 1000 + 1, (i + 1) * 1000, withIndex[i],
                    without[i], withIndex[i] / without[i]);
    std::printf("file sizes: indexed %ju bytes, no index %ju bytes\n",
                std::uintmax_t(fs::file_size(indexed)), std::uintmax_t(fs::file_size(plain)));
    fs::remove_all(dir);
    return 0;
}
