// The code of the error a call raises, for tests that check codes, not wording: the one error
// type (base::Error, which jet::Error and catalogue::Error name) by default.
#pragma once

#include <gtest/gtest.h>

#include "base/error.h"

namespace testsupport {

// Runs `f` and returns the code of the error of type E it throws; records a test failure
// when it throws none.
template <typename E = base::Error, typename F>
auto errorCodeOf(F&& f) -> decltype(std::declval<const E&>().code()) {
    try {
        f();
    } catch (const E& e) {
        return e.code();
    }
    ADD_FAILURE() << "no error raised";
    return decltype(std::declval<const E&>().code())::InvalidArgument;
}

}  // namespace testsupport
