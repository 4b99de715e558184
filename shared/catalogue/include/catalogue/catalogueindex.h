// The catalogue index: one small file in the catalogue folder that holds, for each issue
// database that could be read whole when it was written, the record names the engine yields,
// with the file's size and last write time. A start-up from a slow medium (the cover CD) takes
// an issue's names from it instead of reading the issue database, wherever the file is still
// the one that was indexed; any other issue is read from its file as without an index. The
// format and its rules: docs/catalogue-index.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogueload.h"

namespace jet {
class Env;  // the engine's platform layer (jet/env.h)
}

namespace catalogue {

// The index's name in the catalogue folder. It does not end in ".mdb": no folder scan takes
// it for an issue.
inline constexpr char kIndexFileName[] = "katalog.dizin";

// An entry is trusted only when the file's last write time lies at least this many seconds
// before the index's own time: a change within the file system's clock tick after the file
// was read could leave both its size and its time as they were.
inline constexpr std::int64_t kIndexRacySeconds = 2;

// One issue database as it was indexed.
struct IndexedIssue {
    std::string fileName;  // the file's name in the folder, UTF-8, as the folder scan gives it
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // last write time, whole seconds since 1970 (UTC)
    // Its record names in the order the engine yields the rows, one after another, with
    // their lengths (as IssueNames holds them).
    std::u16string names;
    std::vector<std::size_t> lengths;
};

struct CatalogueIndex {
    // When the indexing began (whole seconds since 1970, UTC): every file was read after it.
    std::int64_t written = 0;
    std::vector<IndexedIssue> issues;
};

// The CRC-32 of zlib and PNG over `size` bytes: an index ends with that of everything before.
std::uint32_t indexChecksum(const unsigned char* data, std::size_t size);

// The index as its file holds it. Throws Error(InvalidArgument) for what the format cannot
// hold: a text that is no UTF-8 once converted (a lone surrogate), an empty or unusable file
// name, a name given twice.
std::vector<unsigned char> encodeCatalogueIndex(const CatalogueIndex& index);

// The index a file holds, or nothing when the bytes are no index of this version: too short,
// another magic or version, a length that disagrees with the bytes, a wrong checksum, a field
// that runs past the end, a text that is no strict UTF-8, a file name given twice.
std::optional<CatalogueIndex> decodeCatalogueIndex(const unsigned char* data, std::size_t size);

// The index of `folder`, read whole in one read through `env`; nothing when there is none or
// it is unusable (unreadable, damaged, cut short, another version).
std::optional<CatalogueIndex> readCatalogueIndex(const std::filesystem::path& folder,
                                                 jet::Env& env);

// A file's size and last write time as the folder tells them (no read of its contents), in
// the index's terms; nothing when `file` names no regular file or cannot be asked.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // whole seconds since 1970 (UTC), rounded down
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
std::optional<FileStamp> fileStamp(const std::filesystem::path& file, jet::Env& env);

// Whether any name in `folder` could be a journal (one that ends in "-journal", letter case
// disregarded: the engine's journals and their shorter forms all do), or the folder cannot be
// listed. Asked once for a folder, so that its issues need not ask each for its journal.
bool folderMayHoldJournals(const std::filesystem::path& folder);

// Whether the indexed names of `entry` may stand for the issue database `file` of the index
// `index`: the same size and last write time, an entry older than the index by
// kIndexRacySeconds, and nothing at the issue's journal name (`journalsBeside` false: the
// file's folder holds no journal, folderMayHoldJournals, so that only a file that is a link
// needs its journal looked for).
bool indexEntryMatches(const CatalogueIndex& index, const IndexedIssue& entry,
                       const std::filesystem::path& file, jet::Env& env,
                       bool journalsBeside = true);

// What writeCatalogueIndex did.
struct IndexWriteResult {
    std::filesystem::path file;  // the index written
    std::size_t issues = 0;      // the issue databases of the folder
    std::size_t indexed = 0;     // those the index holds
    // The issues that could not be read: no entry, and the browser reports them as before.
    std::vector<LoadFailure> failures;
    // The issues read but left out all the same, with why (English): the file changed while
    // it was read, a journal stands beside it, the engine had a notice about it, a name the
    // format cannot hold. The browser reads them from their files.
    struct LeftOut {
        std::filesystem::path file;
        std::string reason;
    };
    std::vector<LeftOut> leftOut;
};

// Called before each issue is read with its position and the count of issues.
using IndexProgress = std::function<void(std::size_t done, std::size_t count)>;

// Reads every issue database of `folder` as the browser's start-up does and writes the index
// of those read whole into the folder, atomically: written under a temporary name beside it,
// synced, renamed over the index before, and the folder synced. Files written less than
// kIndexRacySeconds ago are waited for (at most that long), so that a folder just copied
// together is indexed whole. Throws Error(NotFound) for a folder that does not exist, and the
// error of a failed write (IOError, ReadOnly), with no index changed.
IndexWriteResult writeCatalogueIndex(const std::filesystem::path& folder,
                                     const IndexProgress& progress = {});

}  // namespace catalogue
