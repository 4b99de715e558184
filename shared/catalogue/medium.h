// What kind of medium a folder lies on, as far as reading it matters.
#pragma once

#include <filesystem>

namespace catalogue {

// True when `folder` lies on an optical disc (a CD or DVD file system). Such a drive answers
// one request at a time and seeks between files slowly, so a catalogue there is read one
// issue after another rather than by several readers at once. False when it cannot be told.
bool onOpticalDisc(const std::filesystem::path& folder);

}  // namespace catalogue
