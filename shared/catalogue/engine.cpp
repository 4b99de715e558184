/*
 * Translates errors raised by the jet engine into the catalogue's own error type. The Error
 * overload converts the code through the ErrorCode overload, then carries the detail, system error
 * and subject across, so a caller loses none of these four.
 */
#include "engine.h"

namespace catalogue {

// Each engine code maps to the catalogue code of the same name. The switch has no default label,
// so a compiler that checks enum switches can point out an engine code added without a case here.
ErrorCode fromEngine(jet::ErrorCode code) {
    switch (code) {
        case jet::ErrorCode::NotFound:
            return ErrorCode::NotFound;
        case jet::ErrorCode::Corrupt:
            return ErrorCode::Corrupt;
        case jet::ErrorCode::Unsupported:
            return ErrorCode::Unsupported;
        case jet::ErrorCode::InvalidArgument:
            return ErrorCode::InvalidArgument;
        case jet::ErrorCode::ReadOnly:
            return ErrorCode::ReadOnly;
        case jet::ErrorCode::Locked:
            return ErrorCode::Locked;
        case jet::ErrorCode::IOError:
            return ErrorCode::IOError;
        case jet::ErrorCode::NoCurrentRecord:
            return ErrorCode::NoCurrentRecord;
        case jet::ErrorCode::Conflict:
            return ErrorCode::Conflict;
        case jet::ErrorCode::Replaced:
            return ErrorCode::Replaced;
        case jet::ErrorCode::IndexNotKept:
            return ErrorCode::IndexNotKept;
        case jet::ErrorCode::DuplicateKey:
            return ErrorCode::DuplicateKey;
        case jet::ErrorCode::ValueRequired:
            return ErrorCode::ValueRequired;
        case jet::ErrorCode::Referenced:
            return ErrorCode::Referenced;
        case jet::ErrorCode::NoParentRecord:
            return ErrorCode::NoParentRecord;
        case jet::ErrorCode::RuleNotKept:
            return ErrorCode::RuleNotKept;
        case jet::ErrorCode::Unfinished:
            return ErrorCode::Unfinished;
        case jet::ErrorCode::JournalBlocked:
            return ErrorCode::JournalBlocked;
        case jet::ErrorCode::FileFull:
            return ErrorCode::FileFull;
    }
    // Reached only by a value that no case names; it is reported as a general IOError.
    return ErrorCode::IOError;
}

Error fromEngine(const jet::Error& e) {
    Error out(fromEngine(e.code()), e.detail(), e.systemError());
    // The subject is not a constructor argument, so it is set separately.
    out.about(e.subject());
    return out;
}

}  // namespace catalogue
