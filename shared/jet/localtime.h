// The local civil time of a moment, by the system's time zone rules: implemented beside the
// platform layer (envposix.cpp, envwindows.cpp), for the dates the engine writes.
#pragma once

#include <ctime>

namespace jet {

std::tm localTime(std::time_t t);

}  // namespace jet
