// A reader in a process of its own, as the browser is: it opens an issue database again and
// again and reads every record, until a stop file appears. Each record the writing test stores
// carries its own check: the description is made from the name (wholeDescription). Prints the
// number of reads and records seen; exits 1 at the first read that fails or shows a torn record.
//
// usage: editor_issue_reader ISSUE.mdb STOPFILE
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "catalogue/records.h"
#include "jet/convert.h"
#include "recordpattern.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: editor_issue_reader ISSUE.mdb STOPFILE\n");
        return 2;
    }
    const std::filesystem::path issue = argv[1];
    const std::filesystem::path stop = argv[2];
    long reads = 0, records = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    while (true) {
        const bool last = std::filesystem::exists(stop);  // one more read after the stop
        try {
            auto db = jet::dao::DBEngine::Workspaces(0).OpenDatabase(issue);
            auto rs = db->OpenRecordset(catalogue::kTable);
            if (rs->RecordCount() > 0) {
                rs->MoveLast();
                rs->MoveFirst();
                for (; !rs->EOF_(); rs->MoveNext()) {
                    const std::u16string name =
                        rs->Fields(catalogue::kNameColumn).Value().value_or(u"");
                    const std::u16string text =
                        rs->Fields(catalogue::kDescriptionColumn).Value().value_or(u"");
                    if (text != editortest::wholeDescription(name)) {
                        std::printf("torn record after %ld reads: '%s' / '%s'\n", reads,
                                    jet::utf16ToUtf8(name).c_str(), jet::utf16ToUtf8(text).c_str());
                        return 1;
                    }
                    ++records;
                }
            }
            ++reads;
        } catch (const std::exception& e) {
            std::printf("read %ld failed: %s\n", reads + 1, e.what());
            return 1;
        }
        if (last) break;
        if (std::chrono::steady_clock::now() > deadline) {
            std::printf("no stop file after 4 minutes\n");
            return 1;
        }
    }
    std::printf("reads=%ld records=%ld\n", reads, records);
    return 0;
}
