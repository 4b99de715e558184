/*
 * Carries the engine's error codes over into the catalogue's own exception type. The two
 * enumerations are tied together by number at compile time, so a code's name can be asked of the
 * engine with a plain cast. fail() builds an Error and throws it, and the Error composes its
 * message from that name and the detail.
 */
#include "catalogue/error.h"

#include "jet/error.h"

namespace catalogue {

// Every code of the record model is the engine's code of the same name and number, so that
// the name is the engine's too.
static_assert(int(ErrorCode::NotFound) == int(jet::ErrorCode::NotFound) &&
              int(ErrorCode::Corrupt) == int(jet::ErrorCode::Corrupt) &&
              int(ErrorCode::Unsupported) == int(jet::ErrorCode::Unsupported) &&
              int(ErrorCode::InvalidArgument) == int(jet::ErrorCode::InvalidArgument) &&
              int(ErrorCode::ReadOnly) == int(jet::ErrorCode::ReadOnly) &&
              int(ErrorCode::Locked) == int(jet::ErrorCode::Locked) &&
              int(ErrorCode::IOError) == int(jet::ErrorCode::IOError) &&
              int(ErrorCode::NoCurrentRecord) == int(jet::ErrorCode::NoCurrentRecord) &&
              int(ErrorCode::Conflict) == int(jet::ErrorCode::Conflict) &&
              int(ErrorCode::Replaced) == int(jet::ErrorCode::Replaced) &&
              int(ErrorCode::IndexNotKept) == int(jet::ErrorCode::IndexNotKept) &&
              int(ErrorCode::DuplicateKey) == int(jet::ErrorCode::DuplicateKey) &&
              int(ErrorCode::ValueRequired) == int(jet::ErrorCode::ValueRequired) &&
              int(ErrorCode::Referenced) == int(jet::ErrorCode::Referenced) &&
              int(ErrorCode::NoParentRecord) == int(jet::ErrorCode::NoParentRecord) &&
              int(ErrorCode::RuleNotKept) == int(jet::ErrorCode::RuleNotKept) &&
              int(ErrorCode::Unfinished) == int(jet::ErrorCode::Unfinished) &&
              int(ErrorCode::JournalBlocked) == int(jet::ErrorCode::JournalBlocked) &&
              int(ErrorCode::FileFull) == int(jet::ErrorCode::FileFull));

// The cast is right only while the numbers agree, so a code added to ErrorCode needs its line in
// the assertion above.
std::string_view errorCodeName(ErrorCode code) {
    return jet::errorCodeName(jet::ErrorCode(int(code)));
}

// what_ is built from detail_, since the parameter has been moved from by then; detail_ therefore
// has to be declared before what_ in the class.
Error::Error(ErrorCode code, std::string detail, int systemError)
    : code_(code),
      systemError_(systemError),
      detail_(std::move(detail)),
      what_(std::string(errorCodeName(code)) + ": " + detail_) {}

// Does not return: control leaves by the exception.
void fail(ErrorCode code, std::string detail, int systemError) {
    throw Error(code, std::move(detail), systemError);
}

}  // namespace catalogue
