#include "jet/tablescan.h"

#include <algorithm>
#include <charconv>

#include "jet/bytes.h"
#include "jet/datapage.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/usagemap.h"

namespace jet {

namespace {

// "FILE: data page N", for error details; built in place so that a reused string keeps
// its storage.
void describeDataPage(std::string& where, const PageFile& file, std::uint32_t page) {
    where.reserve(file.name().size() + 24);  // with room for any page number: one allocation
    where.assign(file.name());
    where += ": data page ";
    where += std::to_string(page);
}

}  // namespace

PageRef tableDataPage(PageFile& file, const TableDef& def, std::uint32_t page) {
    PageRef p = file.page(page);
    if (p[0] != format::kPageData || readU32(p.get() + format::kDataOwnerOffset) != def.page)
        fail(ErrorCode::Corrupt, file.name() + ": page " + std::to_string(page) + " of table " +
                                     std::to_string(def.page) +
                                     "'s usage map is not one of its data pages");
    return p;
}

TableScan::TableScan(PageFile& file, const TableDef& def) : file_(file), def_(def) {
    // A map that marks a page at or past the end of the file names rows the file no longer
    // holds: it was cut short (no writer of a sound file leaves such a mark, and none of ours
    // writes into one). Reading on would hand over fewer rows as if they were all.
    PastEnd past;
    pages_ = readUsageMap(file, def.ownedMap, "table usage map", &past);
    if (past.count)
        fail(ErrorCode::Corrupt, file.name() + ": the usage map of the table at page " +
                                     std::to_string(def.page) + " names page " +
                                     std::to_string(past.first) +
                                     " past the end of the file: the file is cut short");
    file.prefetch(pages_);
}

bool TableScan::isLiveTarget() {
    if (!targetsRead_) {
        targetsRead_ = true;
        std::string where;
        for (std::uint32_t number : pages_) {
            PageRef p = tableDataPage(file_, def_, number);
            describeDataPage(where, file_, number);
            const std::uint16_t n = slotCount(p.get(), where);
            for (std::uint16_t i = 0; i < n; ++i) {
                const RowSlot slot = readSlot(p.get(), i, where);
                if (slot.overflow() && !slot.deleted() && slot.end - slot.start >= 4)
                    liveTargets_.push_back(readU32(p.get() + slot.start));
            }
        }
        std::sort(liveTargets_.begin(), liveTargets_.end());
    }
    return std::binary_search(liveTargets_.begin(), liveTargets_.end(), position().encode());
}

bool TableScan::loadPage() {
    while (pageIndex_ < pages_.size()) {
        page_ = tableDataPage(file_, def_, pages_[pageIndex_]);
        // The file's part of the text is written once per scan, the page number per page.
        if (where_.empty()) {
            describeDataPage(where_, file_, 0);
            wherePrefix_ = where_.size() - 1;
        }
        where_.resize(wherePrefix_);
        char digits[16];
        where_.append(digits,
                      std::to_chars(digits, digits + sizeof digits, pages_[pageIndex_]).ptr);
        slots_ = slotCount(page_.get(), where_);
        slotsEnd_ = slotsEnd(page_.get());
        slot_ = 0;
        if (slots_ > 0) return true;
        ++pageIndex_;
    }
    return false;
}

std::optional<RowView> rowAt(PageFile& file, const TableDef& def, RowPointer ptr, PageRef& holder,
                             std::string& where) {
    holder = tableDataPage(file, def, ptr.page);
    describeDataPage(where, file, ptr.page);
    if (ptr.row >= slotCount(holder.get(), where)) return std::nullopt;
    RowSlot s = readSlot(holder.get(), ptr.row, where);
    if (!s.visible()) return std::nullopt;
    return RowView(holder.get() + s.start, std::size_t(s.end - s.start), def, where);
}

}  // namespace jet
