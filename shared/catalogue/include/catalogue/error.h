// The record model's errors: every failing call of the record model throws a catalogue::Error,
// the one error type of every floor (base/error.h), which the engine beneath throws too, so
// that an engine failure reaches the programs with its code, detail and operating-system
// reason as it was raised.
#pragma once

#include "base/error.h"

namespace catalogue {

using base::Error;
using base::ErrorCode;
using base::errorCodeName;
using base::fail;
using base::failAbout;

}  // namespace catalogue
