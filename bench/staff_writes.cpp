// The staff's writes, timed inside the process (run it under /usr/bin/time -v for its peak
// memory): JackWrites.java does the same work with Jackcess, so that run.sh can print each
// pair as a ratio.
//
// Usage: staff_writes import FILE N [--no-sync]   a new issue database, then N records
//                                                  appended in one change (as an import)
//        staff_writes add FILE N [--no-sync]      N records added one at a time, each its own
//                                                  committed change (as the editor adds them)
//        staff_writes delete FILE N [--no-sync]   every 20th record deleted, N in all, one
//                                                  committed change each (as the editor does)
//   --no-sync  the platform layer answers syncs at once (testsupport::SyncFreeEnv): the engine's
//   own
//              work without the disk's
// Prints "<work> <N> <seconds>".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "catalogue/records.h"
#include "jet/dao.h"
#include "staff_records.h"
#include "testsupport/syncfreeenv.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s import|add|delete FILE N [--no-sync]\n", argv[0]);
        return 2;
    }
    const std::string work = argv[1];
    const fs::path file = argv[2];
    const long n = std::atol(argv[3]);
    const bool sync = !(argc > 4 && std::string(argv[4]) == "--no-sync");
    testsupport::SyncFreeEnv syncFree;
    jet::Env& env = sync ? jet::Env::platform() : syncFree;
    jet::dao::Workspace workspace(env);
    try {
        const auto start = std::chrono::steady_clock::now();
        if (work == "import") {
            catalogue::createIssueDatabase(file, &env);
            long i = 0;
            catalogue::appendRecords(
                file,
                [&](catalogue::Record& r) {
                    if (i == n) return false;
                    r.progad = bench::staffName(u"Program", i);
                    r.aciklama = bench::staffDescription(i);
                    ++i;
                    return true;
                },
                {}, &env);
        } else if (work == "add") {
            auto db = workspace.OpenDatabase(file);
            auto rs = db->OpenRecordset(u"tbldata");
            for (long i = 0; i < n; ++i) {
                rs->AddNew();
                rs->Fields(u"progad").setValue(bench::staffName(u"Yeni", i));
                rs->Fields(u"aciklama").setValue(bench::staffDescription(i));
                rs->Update();
            }
        } else if (work == "delete") {
            auto db = workspace.OpenDatabase(file);
            auto rs = db->OpenRecordset(u"tbldata");
            rs->MoveFirst();
            long deleted = 0;
            for (long row = 0; deleted < n && !rs->EOF_(); ++row) {
                if (row % 20 == 0) {
                    rs->Delete();
                    ++deleted;
                }
                rs->MoveNext();
            }
            if (deleted < n) throw std::runtime_error("the table has too few records to delete");
        } else {
            std::fprintf(stderr, "staff_writes: unknown work %s\n", work.c_str());
            return 2;
        }
        const std::chrono::duration<double> s = std::chrono::steady_clock::now() - start;
        std::printf("%s %ld %.3f\n", work.c_str(), n, s.count());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "staff_writes: %s\n", e.what());
        return 1;
    }
}
