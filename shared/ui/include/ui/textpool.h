// Many short texts laid end to end in chunks that never move. Appending a text is one copy;
// growing never copies what the pool holds (a buffer grown by doubling copies it all, and holds
// old and new copy at once while it does); the pool holds at most one chunk more than its texts.
// A text is found again by the reference its append returned. Texts are freed only all at once.
//
// A text whose every character is in the Turkish Windows code page (1254, text/codepage1254.h:
// ASCII, the Latin-1 letters, Ğ ğ İ ı Ş ş, the typographic quotes and dashes) is kept in one
// byte a character;
// any other text in UTF-16, two bytes a unit. Each text carries a small number of its owner's
// (its tag) in the same few header bytes as its length.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class TextPool {
  public:
    // Where a text lies: its chunk in the high 16 bits, its place in the chunk in the low 16.
    using Ref = std::uint32_t;

    // A text as the pool holds it.
    struct Stored {
        const unsigned char* data = nullptr;  // one byte a character, or UTF-16 units (unaligned)
        std::size_t length = 0;               // in UTF-16 units
        bool wide = false;
        std::uint32_t tag = 0;
        // The text's units written to `out` (room for `length`); returns the end.
        char16_t* decode(char16_t* out) const;
    };

    // Appends one text made of the parts one after another, with the owner's `tag`.
    Ref append(std::initializer_list<std::u16string_view> parts, std::uint32_t tag = 0) {
        std::size_t length = 0;
        for (std::u16string_view part : parts) length += part.size();
        if (length > (UINT32_MAX >> 1)) throw std::length_error("a text of the pool is too long");
        // One byte a character, written straight into the pool; should a character not be in
        // the code page, the text is written again in UTF-16 over what was written.
        for (const bool wide : {false, true}) {
            unsigned char header[10];
            unsigned char* h = putNumber(header, (std::uint64_t(length) << 1) | (wide ? 1 : 0));
            h = putNumber(h, tag);
            const std::size_t size = std::size_t(h - header) + length * (wide ? 2 : 1);
            unsigned char* to = room(size);
            const Ref ref = Ref((chunks_.size() - 1) << 16) | Ref(used_);
            to = std::copy(header, h, to);
            bool written = true;
            for (std::u16string_view part : parts) {
                if (wide) {
                    std::memcpy(to, part.data(), part.size() * sizeof(char16_t));
                    to += part.size() * sizeof(char16_t);
                } else if (!(written = writeNarrow(part, to))) {
                    break;
                }
            }
            if (!written) continue;
            // A text that filled a chunk beyond its usual size leaves no room after it.
            used_ = size > kChunk ? capacity_ : used_ + size;
            return ref;
        }
        return 0;  // not reached: every text can be written in UTF-16
    }
    Ref append(std::u16string_view text, std::uint32_t tag = 0) { return append({text}, tag); }

    Stored stored(Ref ref) const {
        const unsigned char* p = chunks_[ref >> 16].get() + (ref & 0xFFFF);
        std::uint64_t lengthAndWidth = 0;
        std::uint64_t tag = 0;
        p = getNumber(p, lengthAndWidth);
        p = getNumber(p, tag);
        return Stored{p, std::size_t(lengthAndWidth >> 1), (lengthAndWidth & 1) != 0,
                      std::uint32_t(tag)};
    }

    // The place of the text appended right after the one at `ref` (which must not be the last).
    Ref next(Ref ref) const {
        const Stored s = stored(ref);
        const std::size_t chunk = ref >> 16;
        const std::size_t end =
            std::size_t(s.data - chunks_[chunk].get()) + s.length * (s.wide ? 2 : 1);
        const std::size_t used = chunk + 1 == chunks_.size() ? used_ : ends_[chunk];
        return end < used ? Ref(chunk << 16) | Ref(end) : Ref((chunk + 1) << 16);
    }

    std::u16string text(Ref ref) const {
        const Stored s = stored(ref);
        std::u16string out(s.length, u'\0');
        s.decode(out.data());
        return out;
    }

    void clear() {
        chunks_ = std::vector<std::unique_ptr<unsigned char[]>>();
        ends_ = std::vector<std::uint32_t>();
        used_ = 0;
        capacity_ = 0;
    }

  private:
    // The place for a text of `size` bytes at the end of the last chunk, in a new chunk when it
    // has not room enough.
    unsigned char* room(std::size_t size) {
        if (chunks_.empty() || capacity_ - used_ < size) {
            // Chunks grow from small to a fixed size, so that a short list stays small; a text
            // longer than a chunk gets one of its own.
            if (chunks_.size() > 0xFFFF) throw std::length_error("the text pool is full");
            if (!chunks_.empty() && used_ == 0)
                chunks_.pop_back();  // nothing in it yet (a text begun there went wide): replaced
            else if (!chunks_.empty())
                ends_.push_back(std::uint32_t(used_));
            capacity_ = std::max(size, std::min(kChunk, std::max<std::size_t>(256, 2 * capacity_)));
            chunks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(capacity_));
            used_ = 0;
        }
        return chunks_.back().get() + used_;
    }

    // Writes the text one byte a character at `to` and moves `to` past it; false when a
    // character is not in the code page.
    static bool writeNarrow(std::u16string_view text, unsigned char*& to);

    // Numbers seven bits a byte, low bits first, the high bit set on every byte but the last.
    static unsigned char* putNumber(unsigned char* to, std::uint64_t n) {
        while (n >= 0x80) {
            *to++ = static_cast<unsigned char>(n | 0x80);
            n >>= 7;
        }
        *to++ = static_cast<unsigned char>(n);
        return to;
    }
    static const unsigned char* getNumber(const unsigned char* from, std::uint64_t& n) {
        n = 0;
        for (int shift = 0;; shift += 7) {
            const unsigned char b = *from++;
            n |= std::uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return from;
        }
    }

    // Bytes; a place in a chunk must fit the reference's low 16 bits.
    static constexpr std::size_t kChunk = 65536;
    std::vector<std::unique_ptr<unsigned char[]>> chunks_;
    std::vector<std::uint32_t> ends_;  // where the texts of each chunk but the last end
    std::size_t used_ = 0;             // of the last chunk
    std::size_t capacity_ = 0;         // of the last chunk
};

}  // namespace ui
