// The engine's warnings: what it did that a person should know of although nothing failed
// (a journal set aside, for one), one line each.
#pragma once

#include <functional>
#include <string>

namespace jet {

// Where the warnings go. The default writes them to the standard error. Returns the sink it
// replaces.
std::function<void(const std::string&)> setWarningSink(
    std::function<void(const std::string&)> sink);
void warn(const std::string& text);

}  // namespace jet
