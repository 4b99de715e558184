// The engine's errors: every failing call throws a jet::Error, the one error type of every
// floor (base/error.h), with a code, which callers test, and a precise English detail naming
// the file, page, table and column where they apply.
#pragma once

#include "base/error.h"

namespace jet {

using base::Error;
using base::ErrorCode;
using base::errorCodeName;
using base::fail;
using base::failAbout;

}  // namespace jet
