// What a reader makes of pages, kept with the open file and made again only when one of the
// pages it read is no longer the buffer it was made from (the file changed, the cache dropped
// it, or a change in progress holds its own copy) or the file's page count moved. Every change
// reads the catalogue and the definitions of the tables around the one it changes; most
// changes leave those pages alone.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "jet/pagefile.h"

namespace jet {

// The keys of PageFile::kept for these, apart from any other reader's.
inline constexpr std::uint64_t kKeptTableDef = std::uint64_t(2) << 56;
inline constexpr std::uint64_t kKeptCatalogTables = std::uint64_t(3) << 56;
inline constexpr std::uint64_t kKeptRelationships = std::uint64_t(4) << 56;
inline constexpr std::uint64_t kKeptMapsApart = std::uint64_t(5) << 56;  // a table's, by page
// Another table's maps found inside the file, by its definition's page.
inline constexpr std::uint64_t kKeptMapsInsideFile = std::uint64_t(6) << 56;

// `make()`'s result as kept under `key`, or made now (and kept) when a page it read then is
// not the same buffer now. `make` must read the file through page() only and depend on
// nothing but the pages it reads and the page count. What it throws is thrown, and nothing is
// kept.
template <class T, class Make>
std::shared_ptr<const T> keptOverPages(PageFile& file, std::uint64_t key, Make make) {
    struct Kept {
        std::uint32_t pageCount = 0;
        PageFile::PageReads reads;
        std::shared_ptr<const T> value;
    };
    if (auto kept = std::static_pointer_cast<const Kept>(file.kept(key));
        kept && kept->pageCount == file.pageCount()) {
        bool same = true;
        for (const auto& [number, page] : kept->reads)
            if (!file.holds(number, page)) {
                same = false;
                break;
            }
        if (same) {
            file.noteReads(kept->reads);
            return kept->value;
        }
    }
    auto kept = std::make_shared<Kept>();
    kept->pageCount = file.pageCount();
    {
        PageFile::Recording recording(file, kept->reads);
        kept->value = std::make_shared<const T>(make());
    }
    file.noteReads(kept->reads);
    file.keep(key, kept);
    return kept->value;
}

}  // namespace jet
