/*
 * Keeps one status line on a stream by going back to its start and writing over it. Updates
 * remember the text and the width to cover; wiping blanks that width and forgets both, so the same
 * numbers are drawn again afterwards.
 */
#include "dergi/progress.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>

namespace dergi {

Progress::Progress(std::ostream& err, bool shown, std::string what)
    : err_(err), shown_(shown), what_(std::move(what)) {}

Progress::~Progress() {
    wipe();
}

void Progress::wipe() {
    if (!shown_ || width_ == 0) return;
    err_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
    width_ = 0;
    last_.clear();
}

void Progress::update(std::size_t done, std::size_t total) {
    if (!shown_) return;
    std::string line = "dergi: " + what_ + " " + std::to_string(done) + "/" + std::to_string(total);
    if (total > 0) line += " (" + std::to_string(done * 100 / total) + "%)";
    if (line == last_) return;  // nothing new to show
    last_ = line;
    const std::size_t width = line.size();
    // A carriage return erases nothing, so spaces must cover the tail of a longer earlier line.
    if (width < width_) line += std::string(width_ - width, ' ');
    width_ = std::max(width_, width);
    err_ << '\r' << line << std::flush;
}

bool stderrIsTerminal() {
#ifdef _WIN32
    return _isatty(2) != 0;
#else
    return isatty(STDERR_FILENO) == 1;
#endif
}

}  // namespace dergi
