// What the engine did with an issue's journal that the user must learn of although nothing
// failed: a journal set aside (renamed and kept, never applied, never deleted), an issue whose
// change was interrupted with no journal beside it, a folder where the journal goes. The
// windows collect these notices from every open and read, on any thread, and tell the user
// once per file and run of the program, in the sentence journalNoticeText gives.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace catalogue {

struct JournalNotice {
    enum class Kind {
        SetAside,    // the journal was renamed to keptAs and kept, not applied
        Unfinished,  // a change was interrupted and no journal stands beside the file
        Blocked,     // a folder (or other non-journal) stands at the journal's name
    };
    enum class Cause {
        None,
        Damaged,     // the journal of the file's own change fails its checksum
        OtherFile,   // it was written for another file
        NotJournal,  // a link, a journal of another version or a file that is none
    };
    Kind kind = Kind::SetAside;
    Cause cause = Cause::None;
    std::filesystem::path file;     // the issue database, as it was opened
    std::filesystem::path journal;  // its journal's name
    std::filesystem::path keptAs;   // SetAside: the journal's name now; Unfinished: the
                                    // journal set aside before from its name, if one stands
    bool readOnly = false;          // the issue opens for reading only until somebody decides
    std::string detail;             // the engine's English line
};

// From the first call on, every notice of the engine is collected (and still passed on to
// where the engine's warnings went before, the standard error by default). Call once before
// the first issue is opened; later calls do nothing.
void collectJournalNotices();

// The notices collected since the last call about files not told of before in this run of the
// program, one a file (the first), in the order they came; every file returned counts as
// told. Those about files told of before are dropped.
std::vector<JournalNotice> takeNewJournalNotices();

// The notice in Turkish, naming the file and the journal's kept name by their names in their
// folder (failurereason.cpp holds the sentences).
std::string journalNoticeText(const JournalNotice& notice);

// The one message for the notices of one reading: the sentences of the first
// kJournalNoticesShown files, a blank line between them, then how many more; the details hold
// every notice's English line, which names the file's full path.
inline constexpr std::size_t kJournalNoticesShown = 5;
struct JournalNoticeMessage {
    std::string text;
    std::string details;
};
JournalNoticeMessage journalNoticesMessage(const std::vector<JournalNotice>& notices);

}  // namespace catalogue
