// Index pages (leaf 0x04 and node 0x03) as lists of whole entries, and back.
//
// A leaf entry is key bytes then the row pointer (3-byte big-endian page, row). A node entry
// is the last entry of one child's subtree followed by that child's page number (4 bytes,
// big-endian); the node's last child has no entry and is named by the page's tail field.
// Pages of one level are chained through their previous and next fields.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "jet/pagebuild.h"

namespace jet {

using IndexEntry = std::vector<std::uint8_t>;

struct IndexPage {
    bool leaf = true;
    std::uint32_t owner = 0;  // TDEF page of the table
    std::uint32_t prev = 0;
    std::uint32_t next = 0;
    std::uint32_t tail = 0;  // node pages: the last child
    std::vector<IndexEntry> entries;
    // Set once the entries (their bounds, on a node page) are known to be in strictly
    // ascending order, so that a writer that meets the page again checks only its ends
    // against the bounds its parent sets. Whoever changes the entries clears it (a writer
    // sets it again where its own change provably keeps them in order).
    mutable bool ordered = false;
};

// Parses an index page, undoing prefix compression. Throws Corrupt when the page is not an
// index page or its free space, prefix or entry-end bitmap disagree.
IndexPage readIndexPage(ConstPageSpan page);

// The bytes the entries take on a page, with the shared prefix of the first and last entry
// stored once.
std::size_t indexStoredBytes(std::span<const IndexEntry> entries);
bool indexPageFits(std::span<const IndexEntry> entries);

// Lays out a page: header, prefix (the common prefix of the first and last entry), the
// entry-end bitmap, entries from 0x1E0 and the free space. Throws InvalidArgument when the
// entries do not fit.
Page buildIndexPage(const IndexPage& page);

// Parts of entries.
std::uint32_t nodeEntryChild(const IndexEntry& entry);
// A node entry without its child pointer: the entry it stands for.
IndexEntry nodeEntryBound(const IndexEntry& entry);
IndexEntry makeNodeEntry(const IndexEntry& bound, std::uint32_t child);
// The row pointer at the end of a leaf entry (or of a node entry's bound).
RowPointer entryRow(const IndexEntry& entry);

}  // namespace jet
