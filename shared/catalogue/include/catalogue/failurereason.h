// Why an operation on an issue database failed, in one Turkish sentence, for both programs:
// from the engine's error code and, where the operating system refused, its reason (an
// errno-style number, as catalogue::Error::systemError() gives it). The operating system's reason
// comes first where it says more than the code: no permission, not found, read-only medium,
// disk full, in use, a name too long. The English detail of an error is never part of the
// sentence; the programs show it apart, in a message's details.
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "catalogue/error.h"

namespace catalogue {

// What the failed operation was about, where the sentence depends on it.
enum class FailureSubject {
    IssueDatabase,  // opening, reading or writing an issue database file
    Record,         // changing or deleting one record, which may be gone
    DeleteFile,     // deleting an issue database file
    Folder,         // the folder of the issues, where files are created and deleted
};

// The sentence, in UTF-8, ending with a full stop. code is empty for a failure that did not
// come from the engine; systemError 0 when the operating system gave no reason. `about` is the
// table or field a broken rule is about (Error::subject), named in the sentence where given.
std::string failureReason(std::optional<ErrorCode> code, int systemError,
                          FailureSubject subject = FailureSubject::IssueDatabase,
                          const std::string& about = {});

// The sentence for an operating-system reason alone; empty for 0 and for a number it does
// not name.
std::string systemReason(int systemError);

// Code, system reason and English detail of a caught exception: a catalogue::Error (which is
// the engine's error type too) gives all three, another exception its what() as the detail.
struct FailureFacts {
    std::optional<ErrorCode> code;
    int systemError = 0;
    std::string detail;
    std::string about;  // the error's subject: a table or field, or empty
};
FailureFacts failureFacts(const std::exception& error);

}  // namespace catalogue
