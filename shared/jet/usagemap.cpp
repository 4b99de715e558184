#include "jet/usagemap.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>

#include "jet/bytes.h"
#include "jet/datapage.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/pagefile.h"

namespace jet {

namespace {

// Appends, in order, the pages below `limit` whose bits are set in a bitmap: bit b of byte i
// stands for page base + 8 i + b. Eight bytes are looked at together, so that the empty
// stretches of a map cost little.
void appendMarkedPages(const std::uint8_t* bitmap, std::size_t bytes, std::uint64_t base,
                       std::uint32_t limit, std::vector<std::uint32_t>& pages, PastEnd* pastEnd) {
    auto append = [&](std::uint64_t bits, std::size_t at) {
        while (bits != 0) {
            const std::uint64_t page = base + 8 * at + std::uint64_t(std::countr_zero(bits));
            if (page < limit) {
                pages.push_back(std::uint32_t(page));
            } else if (pastEnd) {
                if (pastEnd->count++ == 0 || page < pastEnd->first)
                    pastEnd->first = std::uint32_t(std::min<std::uint64_t>(page, UINT32_MAX));
            }
            bits &= bits - 1;
        }
    };
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) append(readU64(bitmap + i), i);
    for (; i < bytes; ++i) append(bitmap[i], i);
}

// The bytes of the row a row pointer names, on its page, which `holder` keeps alive.
struct RowOnPage {
    const std::uint8_t* data;
    std::size_t length;
};

RowOnPage rowOnPage(PageFile& file, RowPointer row, const char* what, PageRef& holder) {
    // The text naming the row is made only when a failure is reported.
    auto where = [&] { return file.name() + ": " + what + " on page " + std::to_string(row.page); };
    if (row.page == 0 || row.page >= file.pageCount())
        fail(ErrorCode::Corrupt, file.name() + ": " + what + " points to page " +
                                     std::to_string(row.page) + " outside the file");
    holder = file.page(row.page);
    const std::uint8_t* p = holder.get();
    if (p[0] != format::kPageData) fail(ErrorCode::Corrupt, where() + " is not on a data page");
    const std::uint16_t slots = readU16(p + format::kDataRowCountOffset);
    if (slots > format::kMaxRowsPerPage) tooManySlots(slots, where());
    if (row.row >= slots)
        fail(ErrorCode::Corrupt,
             where() + " names row " + std::to_string(row.row) + " which the page lacks");
    const RowSlot s = slotAt(p, row.row);
    if (!slotPossible(p, s)) impossibleSlot(s, row.row, where());
    return {p + s.start, std::size_t(s.end - s.start)};
}

}  // namespace

std::vector<std::uint8_t> readRowBytes(PageFile& file, RowPointer row, const char* what) {
    PageRef holder;
    const RowOnPage r = rowOnPage(file, row, what, holder);
    return std::vector<std::uint8_t>(r.data, r.data + r.length);
}

namespace {

// What a map row decoded to, kept with the open file (PageFile::kept) and used again while
// the row's bytes, the bitmap pages a reference map names and the file's page count are as
// they were: every change reads the maps of its table and of the catalogue, and most changes
// leave them alone (a change to another row on the same page does not count).
struct DecodedMap {
    PageRef page;                   // the page the row was read from, held
    std::vector<std::uint8_t> row;  // the map row's bytes
    std::uint32_t limit = 0;        // the file's page count it was decoded for
    std::vector<std::pair<std::uint32_t, PageRef>> bitmaps;  // a reference map's pages, held
    PastEnd past;
    std::shared_ptr<const std::vector<std::uint32_t>> pages;
};

bool stillHolds(PageFile& file, const DecodedMap& d, const PageRef& page,
                std::span<const std::uint8_t> row) {
    if (d.limit != file.pageCount()) return false;
    // The very page it was read from holds the same row; another copy is compared.
    if (page.get() != d.page.get() &&
        (d.row.size() != row.size() || !std::equal(row.begin(), row.end(), d.row.begin())))
        return false;
    for (const auto& [number, page] : d.bitmaps)
        if (file.page(number).get() != page.get()) return false;
    return true;
}

}  // namespace

namespace {

// Decodes the map row `row` into `pages`, noting pages at or past the end in `past` and, when
// `bitmaps` is given, holding the bitmap pages a reference map names there.
void decodeMap(PageFile& file, std::span<const std::uint8_t> row, const char* what,
               std::vector<std::uint32_t>& pages, PastEnd& past,
               std::vector<std::pair<std::uint32_t, PageRef>>* bitmaps) {
    const std::uint32_t limit = file.pageCount();
    if (row.empty()) fail(ErrorCode::Corrupt, file.name() + ": " + what + " is an empty row");
    if (row[0] == format::kMapInline) {
        if (row.size() < format::kMapInlineBitmapOffset)
            fail(ErrorCode::Corrupt, file.name() + ": " + what + " is too short for an inline map");
        std::uint32_t start = readU32(row.data() + format::kMapInlineStartOffset);
        pages.reserve(64);  // a table of a few hundred rows, with room to spare
        appendMarkedPages(row.data() + format::kMapInlineBitmapOffset,
                          row.size() - format::kMapInlineBitmapOffset, start, limit, pages, &past);
    } else if (row[0] == format::kMapReference) {
        for (std::size_t e = 1; e + 4 <= row.size(); e += 4) {
            std::uint32_t bitmapPage = readU32(row.data() + e);
            if (bitmapPage == 0) continue;
            if (bitmapPage >= limit)
                fail(ErrorCode::Corrupt, file.name() + ": " + what + " names bitmap page " +
                                             std::to_string(bitmapPage) + " outside the file");
            PageRef p = file.page(bitmapPage);
            if (p[0] != format::kPageUsageMap)
                fail(ErrorCode::Corrupt, file.name() + ": " + what + " names page " +
                                             std::to_string(bitmapPage) +
                                             " which is not a usage-map page");
            std::uint64_t base = std::uint64_t((e - 1) / 4) * format::kMapPagesPerReferencePage;
            appendMarkedPages(p.get() + format::kMapReferenceBitmapOffset,
                              format::kPageSize - format::kMapReferenceBitmapOffset, base, limit,
                              pages, &past);
            if (bitmaps) bitmaps->emplace_back(bitmapPage, std::move(p));
        }
    } else {
        fail(ErrorCode::Corrupt,
             file.name() + ": " + what + " has unknown map type " + std::to_string(row[0]));
    }
}

std::uint64_t keptMapKey(RowPointer map) {
    return std::uint64_t(map.row) << 32 | map.page;
}

// What the file keeps of the map `map`, whose row is `row` on the page `holder`, while it
// still holds for that row; else nothing.
std::shared_ptr<const DecodedMap> keptMap(PageFile& file, RowPointer map, const PageRef& holder,
                                          std::span<const std::uint8_t> row) {
    auto kept = std::static_pointer_cast<const DecodedMap>(file.kept(keptMapKey(map)));
    return kept && stillHolds(file, *kept, holder, row) ? kept : nullptr;
}

}  // namespace

std::shared_ptr<const std::vector<std::uint32_t>> usageMapPages(PageFile& file, RowPointer map,
                                                                const char* what,
                                                                PastEnd* pastEnd) {
    PageRef holder;
    const RowOnPage r = rowOnPage(file, map, what, holder);
    const std::span<const std::uint8_t> row(r.data, r.length);
    if (auto kept = keptMap(file, map, holder, row)) {
        if (pastEnd) *pastEnd = kept->past;
        return kept->pages;
    }
    auto decoded = std::make_shared<DecodedMap>();
    auto pages = std::make_shared<std::vector<std::uint32_t>>();
    PastEnd past;
    decodeMap(file, row, what, *pages, past, &decoded->bitmaps);
    if (pastEnd) *pastEnd = past;
    decoded->limit = file.pageCount();
    decoded->past = past;
    decoded->pages = std::move(pages);
    decoded->row.assign(row.begin(), row.end());
    decoded->page = std::move(holder);
    file.keep(keptMapKey(map), decoded);
    return decoded->pages;
}

std::vector<std::uint32_t> readUsageMap(PageFile& file, RowPointer map, const char* what,
                                        PastEnd* pastEnd) {
    // A reader takes a list a writer kept, but keeps none of its own: a scan reads each map
    // once, and keeping it would cost more than the decoding.
    PageRef holder;
    const RowOnPage r = rowOnPage(file, map, what, holder);
    const std::span<const std::uint8_t> row(r.data, r.length);
    if (auto kept = keptMap(file, map, holder, row)) {
        if (pastEnd) *pastEnd = kept->past;
        return *kept->pages;
    }
    std::vector<std::uint32_t> pages;
    PastEnd past;
    decodeMap(file, row, what, pages, past, nullptr);
    if (pastEnd) *pastEnd = past;
    return pages;
}

GlobalPageMap::GlobalPageMap(PageFile& file) {
    const std::vector<std::uint8_t> row =
        readRowBytes(file, {format::kGlobalMapPage, 0}, "the database's page map");
    if (!row.empty() && row[0] == format::kMapInline &&
        row.size() >= format::kMapInlineBitmapOffset) {
        start_ = readU32(row.data() + format::kMapInlineStartOffset);
        bitmaps_.emplace_back(row.begin() + format::kMapInlineBitmapOffset, row.end());
        return;
    }
    if (row.empty() || row[0] != format::kMapReference)
        fail(ErrorCode::Corrupt, file.name() + ": the database's page map (page 1) has " +
                                     (row.empty() ? std::string("no bytes")
                                                  : "unknown map type " + std::to_string(row[0])));
    reference_ = true;
    for (std::size_t e = 1; e + 4 <= row.size(); e += 4) {
        const std::uint32_t bitmapPage = readU32(row.data() + e);
        bitmaps_.emplace_back();
        if (bitmapPage == 0) continue;
        if (bitmapPage >= file.pageCount())
            fail(ErrorCode::Corrupt, file.name() + ": the database's page map names bitmap page " +
                                         std::to_string(bitmapPage) + " outside the file");
        PageRef p = file.page(bitmapPage);
        if (p[0] != format::kPageUsageMap)
            fail(ErrorCode::Corrupt, file.name() + ": the database's page map names page " +
                                         std::to_string(bitmapPage) +
                                         " which is not a usage-map page");
        bitmaps_.back().assign(p.get() + format::kMapReferenceBitmapOffset,
                               p.get() + format::kPageSize);
        bitmapPages_.push_back(bitmapPage);
    }
}

GlobalPageMap::State GlobalPageMap::state(std::uint32_t page) const {
    std::size_t map = 0;
    std::uint32_t bit = 0;
    if (reference_) {
        map = page / format::kMapPagesPerReferencePage;
        bit = page % format::kMapPagesPerReferencePage;
    } else {
        if (page < start_) return State::BeforeStart;
        bit = page - start_;
    }
    if (map >= bitmaps_.size() || bit / 8 >= bitmaps_[map].size()) return State::Free;
    return (bitmaps_[map][bit / 8] >> (bit % 8)) & 1 ? State::Free : State::InUse;
}

}  // namespace jet
