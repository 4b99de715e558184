// A reader in a process of its own, as the browser is: it opens an issue database again and
// again and reads every record, until a stop file appears. Each record the writing test stores
// carries its own check: the description is made from the name (wholeDescription). Prints the
// number of reads and records seen; exits 1 at the first read that fails or shows a torn record.
//
// usage: editor_issue_reader ISSUE.mdb STOPFILE
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "catalogue/issuefolder.h"
#include "catalogue/records.h"
#include "recordpattern.h"

namespace {

// UTF-8 for a message, by way of a path's UTF-8 form.
std::string utf8(const std::u16string& text) {
    const auto bytes = catalogue::toPath(text).u8string();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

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
            // As the editor reads them: the list, then the record each entry shows; one the
            // writer deleted or renamed since the list was read shows none.
            catalogue::IssueDatabase db(issue);
            const catalogue::RecordList list = db.records();
            const std::size_t count = list.names().size();
            for (std::size_t i = 0; i < count; ++i) {
                const std::optional<catalogue::ShownRecord> shown = db.show(list, i);
                if (!shown) continue;
                const catalogue::Record& r = shown->record();
                if (r.aciklama != editortest::wholeDescription(r.progad)) {
                    std::printf("torn record after %ld reads: '%s' / '%s'\n", reads,
                                utf8(r.progad).c_str(), utf8(r.aciklama).c_str());
                    return 1;
                }
                ++records;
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
