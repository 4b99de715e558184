// What the benchmarks' catalogue makers share: a small deterministic generator, so that every
// run makes the same catalogue, and the writing of a file's rows as one change.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "jet/database.h"
#include "jet/rows.h"
#include "jet/value.h"

namespace bench {

class Lcg {
  public:
    explicit Lcg(std::uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
    std::uint32_t next(std::uint32_t bound) {
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 8) % bound;
    }

  private:
    std::uint32_t state_;
};

template <typename T>
const T& pick(Lcg& rng, const std::vector<T>& from) {
    return from[rng.next(std::uint32_t(from.size()))];
}

inline jet::Value textValue(std::u16string text) {
    jet::Value v;
    v.type = jet::format::kTypeText;
    v.isNull = false;
    v.text = std::move(text);
    return v;
}

// Appends `rows` (values in the table's column order) to `table` of `file` as one change,
// placed as every insert places them.
inline void appendRows(const std::filesystem::path& file, std::u16string_view table,
                       const std::vector<std::vector<jet::Value>>& rows) {
    jet::Database db(file);
    jet::appendRows(db, table, rows);
}

}  // namespace bench
