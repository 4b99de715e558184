// Keeping one index of a table up to date inside a Transaction: entries inserted and
// removed in key order on the leaf pages, pages split when full (the first part of the
// entries moves to a new page before the full one, and the parent gains an entry for it),
// a new level made below the root when the root itself is full (the root page keeps its
// number), and emptied pages taken out of the tree and freed. A node page's entry for a
// child is the last entry of that child's subtree; its last child is its tail page.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jet/indexpage.h"
#include "jet/tabledef.h"

namespace jet {

class PageFile;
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
    // A page's entries as load() gives them, shared with the ones kept beside the cached page
    // until the first change to them. The first change takes them out of the cache (a page the
    // change rewrites gets new bytes, and a dropped change reads it again), and then changes
    // them in place when nothing else holds them, else makes a copy of this step's own.
    class PageData {
      public:
        PageData() = default;
        PageData(std::shared_ptr<const IndexPage> page, PageFile* file, std::uint32_t number)
            : page_(std::move(page)), file_(file), number_(number) {}
        // A copy shares the entries until either side changes them.
        PageData(const PageData& other)
            : page_(other.page_), file_(other.file_), number_(other.number_) {
            other.owned_ = false;
        }
        PageData& operator=(const PageData& other) {
            page_ = other.page_;
            file_ = other.file_;
            number_ = other.number_;
            owned_ = other.owned_ = false;
            return *this;
        }
        PageData(PageData&&) noexcept = default;
        PageData& operator=(PageData&&) noexcept = default;
        PageData& operator=(IndexPage page) {
            page_ = std::make_shared<IndexPage>(std::move(page));
            file_ = nullptr;
            owned_ = false;
            return *this;
        }
        const IndexPage& operator*() const { return *page_; }
        const IndexPage* operator->() const { return page_.get(); }
        // The entries to keep beside the page once written: shared from then on, so a later
        // change to them makes a copy first.
        std::shared_ptr<const IndexPage> share() {
            owned_ = false;
            return page_;
        }
        IndexPage& edit();

      private:
        // Every IndexPage here is made as a mutable object (std::make_shared<IndexPage>), so
        // one that nothing else holds may be changed in place.
        std::shared_ptr<const IndexPage> page_;
        PageFile* file_ = nullptr;  // the cache it may be kept in, until the first change
        std::uint32_t number_ = 0;
        mutable bool owned_ = false;  // this step's own, shared with no one
    };
    struct Step {
        std::uint32_t page = 0;
        PageData data;
        std::size_t child =
            0;  // node: the entry followed (entries.size() = the tail); leaf: the position
    };
    using Path = std::vector<Step>;

    // The page, which must be an index page of this table that the index's usage map lists.
    std::shared_ptr<const IndexPage> load(std::uint32_t page);
    // Throws Corrupt unless the page's bounds (entries, in order) lie above `low` and at or
    // below `high` (where given), as its parent's entries set them.
    void requireWithin(std::uint32_t page, const IndexPage& data, const IndexEntry* low,
                       const IndexEntry* high);
    void write(std::uint32_t page, const IndexPage& data);
    void write(std::uint32_t page, PageData& data);
    Path descend(const IndexEntry& target);
    std::shared_ptr<const IndexPage> neighbourLeaf(const Path& path, bool next);
    // Returns the entry's path once no bound is left to raise.
    Path raiseBound(const IndexEntry& entry);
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
    // The index's usage map, read when first needed.
    std::shared_ptr<const std::vector<std::uint32_t>> mapped_;
};

}  // namespace jet
