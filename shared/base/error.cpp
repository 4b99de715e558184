/*
 * Builds the exception the engine throws: the constructor joins the code's name and the detail
 * into the what() text once, and the two throwing helpers go through it, one adding a subject that
 * stays out of that text.
 */
#include "base/error.h"

namespace base {

// The views point at string literals, so they stay valid for the whole run. With no default case,
// a compiler can warn when a new code lacks a name.
std::string_view errorCodeName(ErrorCode code) {
    switch (code) {
        case ErrorCode::NotFound:
            return "not found";
        case ErrorCode::Corrupt:
            return "corrupt";
        case ErrorCode::Unsupported:
            return "unsupported";
        case ErrorCode::InvalidArgument:
            return "invalid argument";
        case ErrorCode::ReadOnly:
            return "read-only";
        case ErrorCode::Locked:
            return "locked";
        case ErrorCode::IOError:
            return "I/O error";
        case ErrorCode::NoCurrentRecord:
            return "no current record";
        case ErrorCode::Conflict:
            return "conflict";
        case ErrorCode::Replaced:
            return "replaced";
        case ErrorCode::IndexNotKept:
            return "index not kept";
        case ErrorCode::DuplicateKey:
            return "duplicate key";
        case ErrorCode::ValueRequired:
            return "value required";
        case ErrorCode::Referenced:
            return "record referenced";
        case ErrorCode::NoParentRecord:
            return "no parent record";
        case ErrorCode::RuleNotKept:
            return "rule not kept";
        case ErrorCode::Unfinished:
            return "unfinished change";
        case ErrorCode::JournalBlocked:
            return "journal blocked";
        case ErrorCode::FileFull:
            return "file full";
    }
    // Reached only by a value that matches no case, such as an integer cast to the enum.
    return "error";
}

// what_ must read the member detail_, since the parameter has been moved from by then; this relies
// on detail_ being declared before what_. NotFound with detail "table x" gives "not found: table
// x".
Error::Error(ErrorCode code, std::string detail, int systemError)
    : code_(code),
      systemError_(systemError),
      detail_(std::move(detail)),
      what_(std::string(errorCodeName(code)) + ": " + detail_) {}

void fail(ErrorCode code, std::string detail, int systemError) {
    throw Error(code, std::move(detail), systemError);
}

void failAbout(ErrorCode code, std::string subject, std::string detail) {
    // about() returns an lvalue reference, so the throw copies the temporary Error with its
    // subject already set; systemError stays 0.
    throw Error(code, std::move(detail)).about(std::move(subject));
}

}  // namespace base
