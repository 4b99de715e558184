#include "jet/usagemap.h"

#include "jet/bytes.h"
#include "jet/datapage.h"
#include "jet/error.h"
#include "jet/pagefile.h"

namespace jet {

std::vector<std::uint8_t> readRowBytes(PageFile& file, RowPointer row, const char* what) {
    const std::string where = file.name() + ": " + what + " on page " + std::to_string(row.page);
    if (row.page == 0 || row.page >= file.pageCount())
        fail(ErrorCode::Corrupt, file.name() + ": " + what + " points to page " +
                                     std::to_string(row.page) + " outside the file");
    PageRef p = file.page(row.page);
    if (p[0] != format::kPageData) fail(ErrorCode::Corrupt, where + " is not on a data page");
    if (row.row >= slotCount(p.get(), where))
        fail(ErrorCode::Corrupt,
             where + " names row " + std::to_string(row.row) + " which the page lacks");
    RowSlot s = readSlot(p.get(), row.row, where);
    return std::vector<std::uint8_t>(p.get() + s.start, p.get() + s.end);
}

std::vector<std::uint32_t> readUsageMap(PageFile& file, RowPointer map, const char* what) {
    std::vector<std::uint8_t> row = readRowBytes(file, map, what);
    std::vector<std::uint32_t> pages;
    const std::uint32_t limit = file.pageCount();
    if (row.empty()) fail(ErrorCode::Corrupt, file.name() + ": " + what + " is an empty row");
    if (row[0] == format::kMapInline) {
        if (row.size() < format::kMapInlineBitmapOffset)
            fail(ErrorCode::Corrupt, file.name() + ": " + what + " is too short for an inline map");
        std::uint32_t start = readU32(row.data() + format::kMapInlineStartOffset);
        pages.reserve(64);  // a table of a few hundred rows, with room to spare
        for (std::size_t i = format::kMapInlineBitmapOffset; i < row.size(); ++i) {
            std::uint8_t bits = row[i];
            if (bits == 0) continue;
            for (int b = 0; b < 8; ++b) {
                if (!(bits & (1 << b))) continue;
                std::uint64_t page =
                    std::uint64_t(start) + (i - format::kMapInlineBitmapOffset) * 8 + b;
                if (page < limit) pages.push_back(std::uint32_t(page));
            }
        }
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
            for (std::size_t i = format::kMapReferenceBitmapOffset; i < format::kPageSize; ++i) {
                std::uint8_t bits = p[i];
                if (bits == 0) continue;
                for (int b = 0; b < 8; ++b) {
                    if (!(bits & (1 << b))) continue;
                    std::uint64_t page = base + (i - format::kMapReferenceBitmapOffset) * 8 + b;
                    if (page < limit) pages.push_back(std::uint32_t(page));
                }
            }
        }
    } else {
        fail(ErrorCode::Corrupt,
             file.name() + ": " + what + " has unknown map type " + std::to_string(row[0]));
    }
    return pages;
}

}  // namespace jet
