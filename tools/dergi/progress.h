// A progress line for long work, written on standard error over itself ("\r") while the work
// goes on and wiped when it ends. Shown only when the caller says the stream is a terminal;
// otherwise nothing at all is written, so logs and pipes stay clean.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

namespace dergi {

class Progress {
  public:
    Progress(std::ostream& err, bool shown, std::string what);
    ~Progress();  // wipes the line
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // `done` of `total` steps are done.
    void update(std::size_t done, std::size_t total);
    // Wipes the line, so that a message can be written; the next update shows it again.
    void wipe();

  private:
    std::ostream& err_;
    bool shown_;
    std::string what_;
    std::size_t width_ = 0;  // of the line on the screen now
    std::string last_;       // the line shown last
};

// True when standard error is a terminal.
bool stderrIsTerminal();

}  // namespace dergi
