// Reading the entries of whole issues: one issue's record names, and the combined entries
// of every issue of a catalogue with the files that could not be read collected rather than
// thrown, so that one damaged issue never hides the others.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/entries.h"
#include "catalogue/error.h"
#include "catalogue/issuefolder.h"

namespace jet {
class Env;  // the engine's platform layer (jet/env.h)
}

namespace catalogue {

// Every record name of the issue database at `file`, in the order the engine yields the
// rows of tbldata. Checks that tbldata and its progad column exist even when the table has
// no rows. Throws catalogue::Error (NotFound for a missing file, table or column; Corrupt,
// Unsupported, IOError, Locked as the engine reports them).
std::vector<std::u16string> readIssueNames(const std::filesystem::path& file);

enum class EntryForm { Combined, Plain };

// Receives one entry and the position, in the issue list given to the reader, of the issue
// it came from.
using EntrySink = std::function<void(const ListEntry& entry, std::size_t issue)>;

// Reads the issue issues[index] whole and only then hands its entries to `sink`, in engine
// order, made in the given form. Throws as readIssueNames; nothing is handed over then.
void readIssueEntries(const std::vector<IssueFile>& issues, std::size_t index, EntryForm form,
                      const EntrySink& sink);

// An issue database that could not be read: the file, the error code (none for an error
// that did not come from the record model or the engine), the English detail and the operating
// system's reason (errno-style, 0 when it gave none).
struct LoadFailure {
    std::filesystem::path file;
    std::optional<ErrorCode> code;
    std::string detail;
    int systemError = 0;
};

// The combined entries of every issue, issue after issue in the order of `issues`, each
// handed to `sink`. An issue that cannot be read adds no entry; it is returned among the
// failures, in the same order, and the reading goes on with the next issue.
std::vector<LoadFailure> loadAllIssues(const std::vector<IssueFile>& issues, const EntrySink& sink);

// One issue's record names, read whole: the names one after another in `names`, their lengths
// in `lengths`, and, when asked for, the same names upper-cased for the search (foldText) in
// `folded`, as long as `names`.
struct IssueNames {
    std::u16string names;
    std::vector<std::size_t> lengths;
    std::u16string folded;
    // With `folded`, the same in code page 1254 bytes (text/codepage1254.h) when every unit of
    // it is in the code page (foldedBytes then as long as `folded`), else empty: the form the
    // browser's search keeps, made on the reader threads.
    std::vector<unsigned char> foldedBytes;
};

enum class NameForm { Stored, StoredAndFolded };

// Receives the names of the issue issues[issue] at once; they are valid during the call only.
using IssueNamesSink = std::function<void(std::size_t issue, const IssueNames& names)>;

// The names of every issue, handed to `sink` issue after issue in the order of `issues`, on the
// calling thread, as loadAllIssues does with entries. The issues are read ahead on a few
// threads of their own, a bounded number of issues at a time, so that a catalogue of many
// files is read as fast as the files' pages come in; the failures are collected as
// loadAllIssues does. Should `sink` throw, the reading stops and the exception passes on.
// How the issues are read: by reader threads or one after another as the folder's medium
// suits (an optical disc is read one issue after another), or one after another in any case.
enum class Readers { ByMedium, OneAfterAnother };

// `env`, when given, is the engine's platform layer to read the files through (a benchmark's
// that records the reads), else the platform's own.
std::vector<LoadFailure> loadAllIssueNames(const std::vector<IssueFile>& issues, NameForm form,
                                           const IssueNamesSink& sink,
                                           Readers readers = Readers::ByMedium,
                                           jet::Env* env = nullptr);

// The failure that an exception caught while reading `file` stands for; call from a catch
// block only.
LoadFailure currentFailure(const std::filesystem::path& file);

}  // namespace catalogue
