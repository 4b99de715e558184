// Keeping one index of a table up to date inside a Transaction: entries inserted and
// removed in key order on the leaf pages, pages split when full (the first part of the
// entries moves to a new page before the full one, and the parent gains an entry for it),
// a new level made below the root when the root itself is full (the root page keeps its
// number), and emptied pages taken out of the tree and freed. A node page's entry for a
// child is the last entry of that child's subtree; its last child is its tail page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jet/indexpage.h"
#include "jet/tabledef.h"

namespace jet {

class Transaction;

// Pages for an index, taken from and given back to the file through one usage map.
class IndexPageSource {
  public:
    virtual ~IndexPageSource() = default;
    // A new zero page, marked in use in the database's page map and in `map`.
    virtual std::uint32_t allocatePage(RowPointer map) = 0;
    // The page leaves `map` and is marked free in the database's page map.
    virtual void freePage(std::uint32_t page, RowPointer map) = 0;
};

class IndexWriter {
  public:
    IndexWriter(Transaction& tx, const TableDef& table, const RealIndexDef& index,
                IndexPageSource& pages, std::string name);

    // Whether an entry with exactly this key (any row) is in the index.
    bool containsKey(const IndexEntry& key);
    // Inserts a leaf entry (key and row pointer). Returns whether no other entry had its
    // key. Throws Corrupt when the entry is there already or the tree breaks the format.
    bool insert(const IndexEntry& entry);
    // Removes a leaf entry, or `older` when the index holds that one instead (the row's key
    // as an older Jet wrote it). Throws Corrupt when neither is in the index.
    void remove(const IndexEntry& entry, const IndexEntry* older = nullptr);

  private:
    struct Step {
        std::uint32_t page = 0;
        IndexPage data;
        std::size_t child =
            0;  // node: the entry followed (entries.size() = the tail); leaf: the position
    };
    using Path = std::vector<Step>;

    // The page, which must be an index page of this table that the index's usage map lists.
    IndexPage load(std::uint32_t page);
    // Throws Corrupt unless the page's bounds (entries, in order) lie above `low` and at or
    // below `high` (where given), as its parent's entries set them.
    void requireWithin(std::uint32_t page, const IndexPage& data, const IndexEntry* low,
                       const IndexEntry* high);
    void write(std::uint32_t page, const IndexPage& data);
    Path descend(const IndexEntry& target);
    std::optional<IndexPage> neighbourLeaf(const Path& path, bool next);
    bool raiseBound(const IndexEntry& entry);
    void store(Path& path, std::size_t level);
    void nestRoot(Path& path);
    void split(Path& path, std::size_t level);
    void updateBound(Path& path, std::size_t level, const IndexEntry& newMax);
    void removePage(Path& path, std::size_t level);
    void collapseRoot();
    std::size_t splitPoint(const std::vector<IndexEntry>& entries, bool leaf,
                           bool lastAtLevel) const;
    [[noreturn]] void corrupt(const std::string& what) const;

    Transaction& tx_;
    const TableDef& table_;
    const RealIndexDef& index_;
    IndexPageSource& pages_;
    std::string name_;
    std::vector<std::uint32_t> mapped_;  // the index's usage map, read when first needed
};

}  // namespace jet
