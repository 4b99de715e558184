// The one error type of every floor, in the manner of LevelDB's Status: a code, which callers
// test, and a precise English detail naming the file, page, table and column where they apply,
// which the user interface shows below its own sentence. The engine throws it (jet::Error is
// this type), the record model passes it on unchanged (catalogue::Error is this type too), and
// the one Turkish table (catalogue/failurereason.h) turns its code and operating-system reason
// into the user's sentence.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace base {

// No stored file and no exit status holds a code's number; a new code goes at the end all the
// same.
enum class ErrorCode {
    NotFound,         // file, table, column or record that does not exist
    Corrupt,          // the file breaks the format's rules: damaged, or no Jet 4 database
    Unsupported,      // a valid file of a kind the engine does not open (Jet 3, ACE, password)
    InvalidArgument,  // a caller passed a value the operation cannot take
    ReadOnly,         // a write on a database or medium that cannot be written
    Locked,           // another process holds the file in a way that forbids the operation
    IOError,          // the operating system refused a read, write or sync
    NoCurrentRecord,  // a move or field access on a row set that has no current row
    Conflict,         // the record was changed or deleted by another process since it was read
    Replaced,         // the path no longer names the file that was opened: deleted or replaced
    IndexNotKept,     // a change to a table with an index this engine cannot keep up to date
    DuplicateKey,     // a unique index (a primary key, say) already holds the key of the row
    ValueRequired,    // NULL in a Required column, a primary key's or a Required index's
    Referenced,       // a parent record that rows of another table refer to (a relationship)
    NoParentRecord,   // a row referring to a parent record that does not exist
    RuleNotKept,      // a column's or relationship's rule the engine cannot apply exactly
    Unfinished,       // an interrupted change whose journal is missing or damaged: read only
    JournalBlocked,   // something that is no journal (a folder) stands at the journal's name
    FileFull,         // the file has reached the 2 GB limit of Jet files
};

// The code's English name, as in an error's what(): "not found", "I/O error", ...
std::string_view errorCodeName(ErrorCode code);

class Error : public std::exception {
  public:
    // systemError: the operating system's errno-style number behind the failure, 0 when
    // there is none; the user interface names it in its own words.
    Error(ErrorCode code, std::string detail, int systemError = 0);

    ErrorCode code() const noexcept { return code_; }
    int systemError() const noexcept { return systemError_; }
    const std::string& detail() const noexcept { return detail_; }
    // The table or column a broken rule is about, in UTF-8 (the child table that refers to a
    // record, the column that needs a value), for the user's sentence; empty where none.
    const std::string& subject() const noexcept { return subject_; }
    Error& about(std::string subject) {
        subject_ = std::move(subject);
        return *this;
    }
    // "<code name>: <detail>"
    const char* what() const noexcept override { return what_.c_str(); }

  private:
    ErrorCode code_;
    int systemError_ = 0;
    std::string detail_;
    std::string subject_;
    std::string what_;
};

[[noreturn]] void fail(ErrorCode code, std::string detail, int systemError = 0);
// The same with the subject of the broken rule (see Error::subject).
[[noreturn]] void failAbout(ErrorCode code, std::string subject, std::string detail);

}  // namespace base
