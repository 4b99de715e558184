// The record model's one error type. Every failing call of the record model throws a
// catalogue::Error with a code, which callers test, and the English detail naming the file,
// table and column where they apply, which the programs show below their own sentence. A
// failure of the engine beneath keeps its code, detail and operating-system reason.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace catalogue {

enum class ErrorCode {
    NotFound,         // file, table, column or record that does not exist
    Corrupt,          // the file is damaged or no Jet 4 database
    Unsupported,      // a valid file of a kind that cannot be opened (Jet 3, ACE, password)
    InvalidArgument,  // a value the operation cannot take
    ReadOnly,         // a write on a database or medium that cannot be written
    Locked,           // another program holds the file in a way that forbids the operation
    IOError,          // the operating system refused a read, write or sync
    NoCurrentRecord,  // no record to act on
    Conflict,         // the record was changed or deleted by another program since it was read
    Replaced,         // the path no longer names the file that was opened
    IndexNotKept,     // a change to a table with an index that cannot be kept up to date
    DuplicateKey,     // a unique index already holds the value
    ValueRequired,    // no value for a field that needs one (required, a primary key)
    Referenced,       // a record that records of another table refer to
    NoParentRecord,   // a value that refers to a record that does not exist
    RuleNotKept,      // a field's or relationship's rule that cannot be applied exactly
    Unfinished,       // an interrupted change that cannot be undone here: read only
    JournalBlocked,   // a folder stands at the journal's name: nobody can write the file
    FileFull,         // the file has reached the 2 GB limit of Jet files
};

// The code's English name, as in an error's what(): "not found", "I/O error", ...
std::string_view errorCodeName(ErrorCode code);

class Error : public std::exception {
  public:
    // systemError: the operating system's errno-style number behind the failure, 0 when
    // there is none.
    Error(ErrorCode code, std::string detail, int systemError = 0);

    ErrorCode code() const noexcept { return code_; }
    int systemError() const noexcept { return systemError_; }
    const std::string& detail() const noexcept { return detail_; }
    // The table or field a broken rule is about, in UTF-8, for the user's sentence; empty
    // where none.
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

}  // namespace catalogue
