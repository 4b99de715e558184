// Inside the DAO row sets, inlined into their reads (jet/dao.h): not for callers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace jet::dao {

// The pages a row set read its rows from, by number: a list kept in page order, since a scan
// meets its pages in that order and adds each at the end.
class PageMap {
  public:
    using Page = std::shared_ptr<const std::uint8_t[]>;
    using value_type = std::pair<std::uint32_t, Page>;
    using iterator = std::vector<value_type>::iterator;

    iterator end() { return entries_.end(); }
    void reserve(std::size_t pages) { entries_.reserve(pages); }
    iterator find(std::uint32_t number) {
        auto it = lower(number);
        return it != entries_.end() && it->first == number ? it : entries_.end();
    }
    std::pair<iterator, bool> try_emplace(std::uint32_t number, Page page) {
        auto it = lower(number);
        if (it != entries_.end() && it->first == number) return {it, false};
        return {entries_.insert(it, value_type(number, std::move(page))), true};
    }
    std::pair<iterator, bool> emplace(std::uint32_t number, Page page) {
        return try_emplace(number, std::move(page));
    }
    Page& operator[](std::uint32_t number) { return try_emplace(number, nullptr).first->second; }
    std::size_t erase(std::uint32_t number) {
        auto it = find(number);
        if (it == entries_.end()) return 0;
        entries_.erase(it);
        return 1;
    }

  private:
    iterator lower(std::uint32_t number) {
        if (entries_.empty() || entries_.back().first < number) return entries_.end();
        return std::lower_bound(entries_.begin(), entries_.end(), number,
                                [](const value_type& e, std::uint32_t n) { return e.first < n; });
    }
    std::vector<value_type> entries_;
};

}  // namespace jet::dao
