// The browser's start from a cover CD, on the modelled drive of cdmodel.h: the program's own
// files read once each, whole, in the order the browser loads them, then the catalogue's
// reads exactly as the engine makes them (recorded through the platform layer) while the
// browser's start-up reads every issue's names, one issue after another as on a disc.
//
// Usage: cd_startup FOLDER [--indexed=FOLDER2] [--program=LIST] [--goal=SECONDS] [--json=FILE]
//   FOLDER   the CD folder: its issue databases and whatever else lies in it are laid out on
//            the disc by their sorted names
//   FOLDER2  the same catalogue with its catalogue index (katalog.dizin, written by dergi
//            index): the start is modelled on both discs, one after the other
//   LIST     the program's files in load order, a line each: size in bytes, a tab, the path
//            relative to the disc's root ('/' between folders); they are laid out on the disc
//            beside the folder's files
// Prints the program's bytes and modelled time, the catalogue's modelled time, each beside the
// least time any order of the same reads could take, and the total against the goal; with
// FOLDER2, the same for it. The index lies on the disc among the folder's files like any of
// them, and its one read is charged with the catalogue's reads.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogueindex.h"
#include "catalogue/catalogueload.h"
#include "catalogue/issuefolder.h"
#include "cdmodel/cdmodel.h"
#include "jet/env.h"
#include "testsupport/recordingenv.h"

namespace fs = std::filesystem;

namespace {

using testsupport::RecordingEnv;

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

// One modelled start from a disc with the program's files and the folder's.
struct Start {
    std::size_t issues = 0, failed = 0, names = 0, fromIndex = 0;
    std::uint64_t programBytes = 0, requested = 0, indexBytes = 0, discBytes = 0;
    std::size_t catalogueReads = 0;
    int seeks = 0;
    double directory = 0, programTime = 0, programLimit = 0, catalogueTime = 0, catalogueLimit = 0,
           total = 0;
};

Start modelStart(const fs::path& folder, const std::vector<ProgramFile>& program,
                 const cdmodel::DriveSettings& settings) {
    Start s;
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
    if (const cdmodel::DiscFile* index = disc.find(catalogue::kIndexFileName))
        s.indexBytes = index->size;

    cdmodel::Drive drive(settings);
    cdmodel::SectorCache cache(disc.totalBytes());
    // The root directory, read when the disc is mounted.
    s.directory = cache.read(drive, {0, disc.directoryBytes()});

    // The program: every file once, whole, in load order.
    std::vector<cdmodel::DiscRead> programReads;
    for (const ProgramFile& f : program) {
        const cdmodel::DiscFile* d = disc.find(f.path);
        s.programBytes += f.size;
        programReads.push_back({d->start, d->size});
        s.programTime += cache.read(drive, programReads.back());
    }

    // The catalogue, read as the browser's start-up reads it.
    RecordingEnv recorder;
    const auto issues = catalogue::findIssueDatabases(folder);
    const auto failures = catalogue::loadAllIssueNames(
        issues, catalogue::NameForm::Stored,
        [&](std::size_t, const catalogue::IssueNames& n) { s.names += n.lengths.size(); },
        catalogue::Readers::OneAfterAnother, &recorder);
    s.issues = issues.size();
    s.failed = failures.size();
    std::vector<cdmodel::DiscRead> catalogueReads;
    std::set<std::string> issueFilesRead;
    for (const RecordingEnv::Read& r : recorder.reads()) {
        const cdmodel::DiscFile* d = disc.find(r.file.filename().string());
        if (!d || r.file.parent_path() != folder) continue;  // not on the disc
        catalogueReads.push_back({d->start + r.offset, r.length});
        s.requested += r.length;
        if (r.file.filename() != catalogue::kIndexFileName)
            issueFilesRead.insert(r.file.filename().string());
    }
    s.fromIndex = s.indexBytes ? s.issues - issueFilesRead.size() : 0;
    s.catalogueReads = catalogueReads.size();
    const std::uint64_t headBefore = drive.head();
    const int seeksBefore = drive.seeks();
    const std::uint64_t bytesBefore = drive.bytesTransferred();
    for (const cdmodel::DiscRead& r : catalogueReads) s.catalogueTime += cache.read(drive, r);
    s.seeks = drive.seeks() - seeksBefore;
    s.discBytes = drive.bytesTransferred() - bytesBefore;

    // Each part's least time from where its head stood when the part began.
    s.programLimit = cdmodel::leastTime(programReads, settings, disc.directoryBytes());
    s.catalogueLimit = cdmodel::leastTime(catalogueReads, settings, headBefore);
    s.total = s.directory + s.programTime + s.catalogueTime;
    return s;
}

void print(const Start& s, std::size_t programFiles, double goal) {
    std::printf("  program:   %zu files, %.1f MB, %.2f s (least %.2f s)\n", programFiles,
                s.programBytes / 1e6, s.programTime, s.programLimit);
    std::printf(
        "  catalogue: %zu issues (%zu failed), %zu names, %zu reads of %.1f MB, %d seeks, "
        "%.1f MB from the disc, %.2f s (least %.2f s)\n",
        s.issues, s.failed, s.names, s.catalogueReads, s.requested / 1e6, s.seeks,
        s.discBytes / 1e6, s.catalogueTime, s.catalogueLimit);
    if (s.indexBytes)
        std::printf("             %zu issues from the index (%.2f MB), %zu from their files\n",
                    s.fromIndex, s.indexBytes / 1e6, s.issues - s.fromIndex);
    std::printf("  total:     %.2f s to a filled list", s.total);
    if (goal > 0) std::printf(" (goal %.1f s: %s)", goal, s.total <= goal ? "met" : "missed");
    std::printf("\n");
}

void writeJson(std::ostream& out, const Start& s, std::size_t programFiles, double goal) {
    out << "\"issues\":" << s.issues << ",\"failed\":" << s.failed
        << ",\"programFiles\":" << programFiles << ",\"programBytes\":" << s.programBytes
        << ",\"programSeconds\":" << s.programTime << ",\"programLeast\":" << s.programLimit
        << ",\"catalogueReads\":" << s.catalogueReads << ",\"catalogueSeconds\":" << s.catalogueTime
        << ",\"catalogueLeast\":" << s.catalogueLimit << ",\"indexBytes\":" << s.indexBytes
        << ",\"fromIndex\":" << s.fromIndex << ",\"directorySeconds\":" << s.directory
        << ",\"totalSeconds\":" << s.total << ",\"goalSeconds\":" << goal;
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage =
        "usage: %s FOLDER [--indexed=FOLDER2] [--program=LIST] [--goal=SECONDS] [--json=FILE]\n";
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, usage, argv[0]);
        return 2;
    }
    std::string programList, json, indexed;
    double goal = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--program=", 0) == 0)
            programList = a.substr(10);
        else if (a.rfind("--goal=", 0) == 0)
            goal = std::atof(a.c_str() + 7);
        else if (a.rfind("--json=", 0) == 0)
            json = a.substr(7);
        else if (a.rfind("--indexed=", 0) == 0)
            indexed = a.substr(10);
        else {
            std::fprintf(stderr, "cd_startup: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    try {
        const cdmodel::DriveSettings settings = cdmodel::settingsFromEnvironment();
        const std::vector<ProgramFile> program =
            programList.empty() ? std::vector<ProgramFile>{} : readProgramList(programList);
        const fs::path folder = fs::absolute(argv[1]).lexically_normal();
        const Start plain = modelStart(folder, program, settings);
        std::printf("drive: %.0f ms a seek, %.0f KiB read-ahead, %.2f MB/s\n",
                    settings.seekSeconds * 1000, settings.readAheadBytes / 1024.0,
                    settings.bytesPerSecond / 1e6);
        std::printf("%s\n", plain.indexBytes ? "the folder with its catalogue index:"
                                             : "the folder as the editor leaves it (no index):");
        print(plain, program.size(), goal);
        std::optional<Start> withIndex;
        if (!indexed.empty()) {
            withIndex = modelStart(fs::absolute(indexed).lexically_normal(), program, settings);
            std::printf("with the catalogue index (%s, written by dergi index):\n",
                        catalogue::kIndexFileName);
            print(*withIndex, program.size(), goal);
        }
        if (!json.empty()) {
            std::ofstream out(json);
            out << "{";
            writeJson(out, plain, program.size(), goal);
            if (withIndex) {
                out << ",\"indexed\":{";
                writeJson(out, *withIndex, program.size(), goal);
                out << "}";
            }
            out << "}\n";
            if (!out) throw std::runtime_error("cannot write " + json);
        }
        return plain.failed == 0 && (!withIndex || withIndex->failed == 0) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cd_startup: %s\n", e.what());
        return 1;
    }
}
