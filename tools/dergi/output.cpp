/*
 * Collects stream output in a fixed buffer and passes it to a file descriptor when the buffer
 * fills, on a flush and on destruction. Every path ends in writeAll, which repeats partial writes
 * and stores the first failure. From then on it refuses all output, so the stored reason stays the
 * first one.
 */
#include "dergi/output.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace dergi {

namespace {

long writeSome(int fd, const char* data, std::size_t size) {
#ifdef _WIN32
    // _write takes an unsigned count and returns an int, so the chunk must fit both; writeAll
    // loops for the rest.
    constexpr std::size_t kMaxChunk = 1u << 30;
    return _write(fd, data, unsigned(size < kMaxChunk ? size : kMaxChunk));
#else
    return long(::write(fd, data, size));
#endif
}

}  // namespace

OutputBuffer::OutputBuffer(int fd) : fd_(fd) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

OutputBuffer::~OutputBuffer() {
    drain();
}

bool OutputBuffer::writeAll(const char* data, std::size_t size) {
    if (!failure_.empty()) return false;
    while (size > 0) {
        const long n = writeSome(fd_, data, size);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, or the loop could spin without progress.
        if (n <= 0) {
            failure_ = n < 0 ? std::strerror(errno) : "nothing could be written";
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

bool OutputBuffer::drain() {
    const std::size_t pending = std::size_t(pptr() - pbase());
    // Resetting only moves pointers, so the pending bytes are still there to write; after a
    // failure they are dropped.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return writeAll(buffer_.data(), pending);
}

OutputBuffer::int_type OutputBuffer::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    // An eof argument asks for a flush with no character to store.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int OutputBuffer::sync() {
    return drain() ? 0 : -1;
}

std::streamsize OutputBuffer::xsputn(const char* s, std::streamsize n) {
    const std::size_t size = std::size_t(n);
    if (size <= std::size_t(epptr() - pptr())) {
        std::memcpy(pptr(), s, size);
        pbump(int(size));
        return n;
    }
    // A large piece goes out at once, after what is waiting.
    if (!drain() || !writeAll(s, size)) return 0;
    return n;
}

}  // namespace dergi
