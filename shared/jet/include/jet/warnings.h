// The engine's warnings: what it did that a person should know of although nothing failed
// (a journal set aside, for one), one line each.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace jet {

// One warning: its line, and for what a program tells its user in words of its own, what it
// is about.
struct Warning {
    enum class Kind {
        Note,             // anything else: the line says it all
        JournalSetAside,  // a journal was set aside (renamed and kept as keptAs), not applied
        Unfinished,       // a change was interrupted and no journal stands beside the file
        JournalBlocked,   // something that is no journal (a folder) stands at the journal's name
    };
    // Why a journal was set aside.
    enum class Cause {
        None,
        Damaged,     // the journal of the file's own change fails its checksum
        OtherFile,   // a journal written for another file
        NotJournal,  // a link, a journal of another version or a file that is none
    };
    Kind kind = Kind::Note;
    Cause cause = Cause::None;
    std::filesystem::path file;     // the database, as it was opened (may be empty for a Note)
    std::filesystem::path journal;  // the journal's name beside it
    std::filesystem::path keptAs;   // JournalSetAside: where the journal now is
    bool readOnly = false;          // the file is read and never written through this open
    std::string text;               // the line, in English, naming the file

    // Where only the line matters.
    operator const std::string&() const { return text; }
};

using WarningSink = std::function<void(const Warning&)>;

// Where the warnings go. The default writes their lines to the standard error. Returns the
// sink it replaces. The sink may be called from any thread that uses the engine.
WarningSink setWarningSink(WarningSink sink);
void warn(const Warning& warning);
void warn(const std::string& text);  // a Note

}  // namespace jet
