// Many short texts laid end to end in chunks that never move. Appending a text is one copy;
// growing never copies what the pool holds (a buffer grown by doubling copies it all, and holds
// old and new copy at once while it does); the pool holds at most one chunk more than its texts.
// A text is found again by the reference its append returned. Texts are freed only all at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace ui {

class TextPool {
  public:
    struct Ref {
        std::uint32_t chunk = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };

    // Appends one text made of the parts one after another.
    Ref append(std::initializer_list<std::u16string_view> parts) {
        std::size_t length = 0;
        for (std::u16string_view part : parts) length += part.size();
        if (length > UINT32_MAX) throw std::length_error("a text of the pool is too long");
        if (chunks_.empty() || capacity_ - used_ < length) {
            // Chunks grow from small to a fixed size, so that a short list stays small; a text
            // longer than a chunk gets one of its own.
            capacity_ =
                std::max(length, std::min(kChunk, std::max<std::size_t>(256, 2 * capacity_)));
            chunks_.push_back(std::make_unique_for_overwrite<char16_t[]>(capacity_));
            used_ = 0;
        }
        char16_t* to = chunks_.back().get() + used_;
        for (std::u16string_view part : parts) to = std::copy(part.begin(), part.end(), to);
        const Ref ref{std::uint32_t(chunks_.size() - 1), std::uint32_t(used_),
                      std::uint32_t(length)};
        used_ += length;
        return ref;
    }
    Ref append(std::u16string_view text) { return append({text}); }

    std::u16string_view text(const Ref& ref) const {
        return std::u16string_view(chunks_[ref.chunk].get() + ref.offset, ref.length);
    }

    void clear() {
        chunks_ = std::vector<std::unique_ptr<char16_t[]>>();
        used_ = 0;
        capacity_ = 0;
    }

  private:
    static constexpr std::size_t kChunk = 32768;  // UTF-16 units, 64 KiB
    std::vector<std::unique_ptr<char16_t[]>> chunks_;
    std::size_t used_ = 0;      // of the last chunk
    std::size_t capacity_ = 0;  // of the last chunk
};

}  // namespace ui
