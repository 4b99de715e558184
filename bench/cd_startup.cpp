// The browser's start from a cover CD, on the modelled drive of cdmodel.h: the program's own
// files read once each, whole, in the order the browser loads them, then the catalogue's
// reads exactly as the engine makes them (recorded through the platform layer) while the
// browser's start-up reads every issue's names, one issue after another as on a disc.
//
// Usage: cd_startup FOLDER [--program=LIST] [--goal=SECONDS] [--json=FILE]
//   FOLDER   the CD folder: its issue databases and whatever else lies in it are laid out on
//            the disc by their sorted names
//   LIST     the program's files in load order, a line each: size in bytes, a tab, the path
//            relative to the disc's root ('/' between folders); they are laid out on the disc
//            beside the folder's files
// Prints the program's bytes and modelled time, the catalogue's modelled time, each beside the
// least time any order of the same reads could take, and the total against the goal.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogueload.h"
#include "catalogue/issuefolder.h"
#include "cdmodel/cdmodel.h"
#include "jet/env.h"

namespace fs = std::filesystem;

namespace {

// Every read the engine makes, with the file it was made on, in the order made.
struct RecordingEnv : jet::EnvWrapper {
    struct Read {
        fs::path file;
        std::uint64_t offset;
        std::uint64_t length;
    };
    std::mutex mutex;
    std::map<Handle, fs::path> names;
    std::vector<Read> reads;

    int remember(int error, const fs::path& p, const Handle& h) {
        if (error == 0) {
            std::lock_guard lock(mutex);
            names[h] = fs::absolute(p).lexically_normal();
        }
        return error;
    }
    int open(const fs::path& p, Open how, Handle& out) override {
        const int error = target().open(p, how, out);
        return remember(error, p, out);
    }
    int openWithoutLinks(const fs::path& p, Open how, Handle& out) override {
        const int error = target().openWithoutLinks(p, how, out);
        return remember(error, p, out);
    }
    void close(Handle h) override {
        {
            std::lock_guard lock(mutex);
            names.erase(h);
        }
        target().close(h);
    }
    int readAt(Handle h, std::uint64_t o, void* b, std::size_t n, std::size_t& d) override {
        const int error = target().readAt(h, o, b, n, d);
        if (error == 0 && d > 0) {
            std::lock_guard lock(mutex);
            reads.push_back({names[h], o, d});
        }
        return error;
    }
};

struct ProgramFile {
    std::string path;
    std::uint64_t size;
};

std::vector<ProgramFile> readProgramList(const std::string& list) {
    std::vector<ProgramFile> files;
    std::ifstream in(list);
    if (!in) throw std::runtime_error("cannot read " + list);
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        if (line.empty() || tab == std::string::npos) continue;
        files.push_back({line.substr(tab + 1), std::stoull(line.substr(0, tab))});
    }
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s FOLDER [--program=LIST] [--goal=SECONDS] [--json=FILE]\n",
                     argv[0]);
        return 2;
    }
    std::string programList, json;
    double goal = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--program=", 0) == 0)
            programList = a.substr(10);
        else if (a.rfind("--goal=", 0) == 0)
            goal = std::atof(a.c_str() + 7);
        else if (a.rfind("--json=", 0) == 0)
            json = a.substr(7);
        else {
            std::fprintf(stderr, "cd_startup: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    try {
        const fs::path folder = fs::absolute(argv[1]).lexically_normal();
        const cdmodel::DriveSettings settings = cdmodel::settingsFromEnvironment();
        const std::vector<ProgramFile> program =
            programList.empty() ? std::vector<ProgramFile>{} : readProgramList(programList);

        std::vector<cdmodel::DiscFile> files;
        for (const ProgramFile& f : program) files.push_back({f.path, f.size, 0});
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            const std::string name = entry.path().filename().string();
            bool listed = false;
            for (const ProgramFile& f : program) listed = listed || f.path == name;
            if (!listed) files.push_back({name, entry.file_size(), 0});
        }
        const cdmodel::Disc disc(std::move(files));

        cdmodel::Drive drive(settings);
        cdmodel::SectorCache cache(disc.totalBytes());
        // The root directory, read when the disc is mounted.
        const double directory = cache.read(drive, {0, disc.directoryBytes()});

        // The program: every file once, whole, in load order.
        std::uint64_t programBytes = 0;
        std::vector<cdmodel::DiscRead> programReads;
        double programTime = 0;
        for (const ProgramFile& f : program) {
            const cdmodel::DiscFile* d = disc.find(f.path);
            programBytes += f.size;
            programReads.push_back({d->start, d->size});
            programTime += cache.read(drive, programReads.back());
        }

        // The catalogue, read as the browser's start-up reads it.
        RecordingEnv recorder;
        const auto issues = catalogue::findIssueDatabases(folder);
        std::size_t names = 0;
        const auto failures = catalogue::loadAllIssueNames(
            issues, catalogue::NameForm::Stored,
            [&](std::size_t, const catalogue::IssueNames& n) { names += n.lengths.size(); },
            catalogue::Readers::OneAfterAnother, &recorder);
        std::vector<cdmodel::DiscRead> catalogueReads;
        std::uint64_t requested = 0;
        for (const RecordingEnv::Read& r : recorder.reads) {
            const cdmodel::DiscFile* d = disc.find(r.file.filename().string());
            if (!d || r.file.parent_path() != folder) continue;  // not on the disc
            catalogueReads.push_back({d->start + r.offset, r.length});
            requested += r.length;
        }
        const std::uint64_t headBefore = drive.head();
        const int seeksBefore = drive.seeks();
        const std::uint64_t bytesBefore = drive.bytesTransferred();
        double catalogueTime = 0;
        for (const cdmodel::DiscRead& r : catalogueReads) catalogueTime += cache.read(drive, r);

        // Each part's least time from where its head stood when the part began.
        const double programLimit =
            cdmodel::leastTime(programReads, settings, disc.directoryBytes());
        const double catalogueLimit = cdmodel::leastTime(catalogueReads, settings, headBefore);
        const double total = directory + programTime + catalogueTime;
        std::printf("drive: %.0f ms a seek, %.0f KiB read-ahead, %.2f MB/s\n",
                    settings.seekSeconds * 1000, settings.readAheadBytes / 1024.0,
                    settings.bytesPerSecond / 1e6);
        std::printf("program:   %zu files, %.1f MB, %.2f s (least %.2f s)\n", program.size(),
                    programBytes / 1e6, programTime, programLimit);
        std::printf(
            "catalogue: %zu issues (%zu failed), %zu names, %zu reads of %.1f MB, %d seeks, "
            "%.1f MB from the disc, %.2f s (least %.2f s)\n",
            issues.size(), failures.size(), names, catalogueReads.size(), requested / 1e6,
            drive.seeks() - seeksBefore, (drive.bytesTransferred() - bytesBefore) / 1e6,
            catalogueTime, catalogueLimit);
        std::printf("total:     %.2f s to a filled list", total);
        if (goal > 0) std::printf(" (goal %.1f s: %s)", goal, total <= goal ? "met" : "missed");
        std::printf("\n");
        if (!json.empty()) {
            std::ofstream out(json);
            out << "{\"issues\":" << issues.size() << ",\"failed\":" << failures.size()
                << ",\"programFiles\":" << program.size() << ",\"programBytes\":" << programBytes
                << ",\"programSeconds\":" << programTime << ",\"programLeast\":" << programLimit
                << ",\"catalogueReads\":" << catalogueReads.size()
                << ",\"catalogueSeconds\":" << catalogueTime
                << ",\"catalogueLeast\":" << catalogueLimit << ",\"directorySeconds\":" << directory
                << ",\"totalSeconds\":" << total << ",\"goalSeconds\":" << goal << "}\n";
            if (!out) throw std::runtime_error("cannot write " + json);
        }
        return failures.empty() ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cd_startup: %s\n", e.what());
        return 1;
    }
}
