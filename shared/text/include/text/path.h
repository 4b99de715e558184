// Paths as UTF-8 text, for messages and for names made from text.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace text {

// A path as UTF-8 text, and a path from UTF-8 text: the same bytes on POSIX, converted to and
// from UTF-16 on Windows (where a path built from a plain std::string would take it in the
// ANSI code page and lose every letter outside it).
std::string pathText(const std::filesystem::path& path);
std::filesystem::path utf8Path(std::string_view text);

}  // namespace text
