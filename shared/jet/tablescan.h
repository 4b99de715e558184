// Walking a table's rows in storage order: its data pages as its owned-pages usage map lists
// them, and on each page the row slots in order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jet/datapage.h"
#include "jet/pagefile.h"
#include "jet/rowdecode.h"
#include "jet/tabledef.h"

namespace jet {

class TableScan {
  public:
    // Reads the table's owned-pages map. Throws Corrupt when it cannot be read.
    TableScan(PageFile& file, const TableDef& def);

    // Moves to the next visible row; false at the end. Throws Corrupt for a page of the map
    // that is not a data page of this table, or a row slot with impossible bounds.
    // (Inline: a scan calls it for every row; a page is loaded out of line.)
    bool next() {
        row_.reset();
        if (started_) {
            ++slot_;
        } else {
            started_ = true;
            if (!loadPage()) return false;
        }
        while (true) {
            if (slot_ >= slots_) {
                ++pageIndex_;
                if (!loadPage()) return false;
            }
            const RowSlot s = slotAt(page_.get(), slot_);
            if (!slotPossible(s, slotsEnd_)) [[unlikely]]
                impossibleSlot(s, slot_, where_);
            if (s.visible() && (!s.deleted() || isLiveTarget())) {
                row_.emplace(page_.get() + s.start, std::size_t(s.end - s.start), def_, where_);
                return true;
            }
            ++slot_;
        }
    }

    RowPointer position() const { return {pages_[pageIndex_], std::uint8_t(slot_)}; }
    // The current row; valid until the next call of next().
    const RowView& row() const { return *row_; }

    const std::vector<std::uint32_t>& pages() const { return pages_; }
    // The data page the current row lies on.
    const PageRef& currentPage() const { return page_; }

  private:
    bool loadPage();
    // Whether the current slot, the moved half of a row (deleted bit alone), is the target
    // of a live pointer slot. Jet and Jackcess leave the moved half as it was when they
    // delete the row or move it again, so a moved half no pointer names is not a row. The
    // pointers are gathered from every page the first time a moved half is met.
    bool isLiveTarget();

    PageFile& file_;
    const TableDef& def_;
    std::vector<std::uint32_t> pages_;
    std::size_t pageIndex_ = 0;
    PageRef page_;
    std::uint16_t slots_ = 0;
    std::uint16_t slot_ = 0;
    std::uint16_t slotsEnd_ = 0;  // where the current page's slot table ends
    bool started_ = false;
    std::string where_;
    std::size_t wherePrefix_ = 0;  // where_ up to the page number
    std::optional<RowView> row_;
    bool targetsRead_ = false;
    std::vector<std::uint32_t> liveTargets_;  // encoded pointers of live pointer slots, sorted
};

// Checks that `page` is a data page of the table and returns it.
PageRef tableDataPage(PageFile& file, const TableDef& def, std::uint32_t page);

// The row a pointer names, if that slot holds a visible row of the table; the page is kept
// alive in `holder`.
std::optional<RowView> rowAt(PageFile& file, const TableDef& def, RowPointer ptr, PageRef& holder,
                             std::string& where);

}  // namespace jet
