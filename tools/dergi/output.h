// The tool's standard output: a buffer over a file descriptor that remembers why a write
// failed, so that a full disk or a closed pipe is reported instead of a cut-short output that
// looks like success.
#pragma once

#include <array>
#include <streambuf>
#include <string>

namespace dergi {

class OutputBuffer : public std::streambuf {
  public:
    explicit OutputBuffer(int fd);
    ~OutputBuffer() override;
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    // The operating system's reason for the first write that failed; empty while none did.
    const std::string& failure() const { return failure_; }

  protected:
    int_type overflow(int_type c) override;
    int sync() override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

  private:
    bool drain();
    bool writeAll(const char* data, std::size_t size);

    int fd_;
    std::string failure_;
    std::array<char, 64 * 1024> buffer_{};
};

}  // namespace dergi
