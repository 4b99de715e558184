// The code of the jet::Error a call raises, for tests that check codes, not wording.
#pragma once

#include <gtest/gtest.h>

#include "jet/error.h"

namespace testsupport {

// Runs `f` and returns the code of the jet::Error it throws; records a test failure when
// it throws none.
template <typename F>
jet::ErrorCode errorCodeOf(F&& f) {
    try {
        f();
    } catch (const jet::Error& e) {
        return e.code();
    }
    ADD_FAILURE() << "no error raised";
    return jet::ErrorCode::InvalidArgument;
}

}  // namespace testsupport
