#include "jet/indexwrite.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <span>

#include "jet/error.h"
#include "jet/format.h"
#include "jet/transaction.h"
#include "jet/usagemap.h"

namespace jet {

namespace {

constexpr std::size_t kMaxDepth = 16;
constexpr int kDecodedIndexPage = 1;  // what load() keeps beside a page (PageFile::derived)

// Compares two leaf entries without their 4-byte row pointers. The size test comes first, so the
// end taken from one holds for both; each needs at least 4 bytes.
bool sameKey(const IndexEntry& a, const IndexEntry& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end() - 4, b.begin());
}

// A leaf entry or a node entry's bound, for comparing with a target.
IndexEntry boundOf(const IndexPage& page, std::size_t i) {
    return page.leaf ? page.entries[i] : nodeEntryBound(page.entries[i]);
}

// The same bytes in place (a node entry less its child page), for comparisons that copy
// nothing: a descent compares the target with every entry of each page on its way.
std::span<const std::uint8_t> boundBytes(const IndexPage& page, std::size_t i) {
    const IndexEntry& e = page.entries[i];
    return {e.data(), page.leaf ? e.size() : e.size() - 4};
}

// Byte order, as IndexEntry's own operator< orders entries.
bool before(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    const std::size_t n = std::min(a.size(), b.size());
    const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
    return c < 0 || (c == 0 && a.size() < b.size());
}

}  // namespace

IndexPage& IndexWriter::PageData::edit() {
    if (!owned_) {
        if (file_) {
            file_->forgetDerived(number_, kDecodedIndexPage);
            file_ = nullptr;
        }
        if (page_.use_count() != 1) page_ = std::make_shared<IndexPage>(*page_);
        owned_ = true;
    }
    IndexPage& page = const_cast<IndexPage&>(*page_);
    page.ordered = false;
    return page;
}

IndexWriter::IndexWriter(Transaction& tx, const TableDef& table, const RealIndexDef& index,
                         IndexPageSource& pages, std::string name)
    : tx_(tx), table_(table), index_(index), pages_(pages), name_(std::move(name)) {}

void IndexWriter::corrupt(const std::string& what) const {
    fail(ErrorCode::Corrupt, tx_.file().name() + ": " + name_ + ": " + what);
}

std::shared_ptr<const IndexPage> IndexWriter::load(std::uint32_t page) {
    if (page == 0 || page >= tx_.file().pageCount())
        corrupt("names page " + std::to_string(page) + " past the end of the file");
    PageFile& file = tx_.file();
    PageRef p = file.page(page);
    // A page read whole earlier and unchanged since is not read again: its entries are kept
    // beside the cached page (PageFile::derived), from this change or an earlier one.
    auto data = std::static_pointer_cast<const IndexPage>(file.derived(page, kDecodedIndexPage));
    if (!data) {
        try {
            data = std::make_shared<IndexPage>(
                readIndexPage(ConstPageSpan(p.get(), format::kPageSize)));
        } catch (const Error& e) {
            corrupt("page " + std::to_string(page) + ": " + e.detail());
        }
        file.keepDerived(page, kDecodedIndexPage, p, data);
    }
    if (data->owner != table_.page)
        corrupt("page " + std::to_string(page) + " belongs to another table");
    // A page of the tree that its usage map lacks would be taken again by another owner (a
    // page allocated by this change joins the map as it is allocated: the map is read again).
    auto listed = [&] {
        return mapped_ && std::binary_search(mapped_->begin(), mapped_->end(), page);
    };
    if (!listed()) {
        mapped_ = usageMapPages(tx_.file(), index_.usageMap, "index usage map");
        if (!listed())
            corrupt("page " + std::to_string(page) + " is in the tree but not in its usage map");
    }
    return data;
}

void IndexWriter::requireWithin(std::uint32_t page, const IndexPage& data, const IndexEntry* low,
                                const IndexEntry* high) {
    // Entries known to be in order lie within the bounds when their first and last do.
    if (data.ordered && !data.entries.empty() && !(low && !before(*low, boundBytes(data, 0))) &&
        !(high && before(*high, boundBytes(data, data.entries.size() - 1))))
        return;
    // Entries in strict order lie at most at `high` when the last does, so each is held
    // against its predecessor only; where a check fails, the first entry that breaks either
    // rule is named.
    auto pastHigh = [&](std::size_t i) { return high && before(*high, boundBytes(data, i)); };
    auto requireNoneBeforePastHigh = [&](std::size_t end) {
        for (std::size_t i = 0; i < end; ++i)
            if (pastHigh(i))
                corrupt("page " + std::to_string(page) + ": entry " + std::to_string(i) +
                        " lies past its parent's bound");
    };
    std::span<const std::uint8_t> previous;
    for (std::size_t i = 0; i < data.entries.size(); ++i) {
        const std::span<const std::uint8_t> bound = boundBytes(data, i);
        if (i == 0 ? low && !before(*low, bound) : !before(previous, bound)) {
            requireNoneBeforePastHigh(i);
            corrupt("page " + std::to_string(page) + ": entry " + std::to_string(i) +
                    (i == 0 ? " lies below its parent's bound" : " is out of order"));
        }
        previous = bound;
    }
    if (!data.entries.empty() && pastHigh(data.entries.size() - 1))
        requireNoneBeforePastHigh(data.entries.size());
    data.ordered = true;
}

void IndexWriter::write(std::uint32_t page, const IndexPage& data) {
    Page built = buildIndexPage(data);
    std::memcpy(tx_.modify(page), built.data(), format::kPageSize);
    // What the page now holds, as load() would read it (a leaf is stored without a tail).
    if (!(data.leaf && data.tail != 0))
        tx_.file().keepDerivedOfChange(page, kDecodedIndexPage, std::make_shared<IndexPage>(data));
}

void IndexWriter::write(std::uint32_t page, PageData& data) {
    Page built = buildIndexPage(*data);
    std::memcpy(tx_.modify(page), built.data(), format::kPageSize);
    if (!(data->leaf && data->tail != 0))
        tx_.file().keepDerivedOfChange(page, kDecodedIndexPage, data.share());
}

IndexWriter::Path IndexWriter::descend(const IndexEntry& target) {
    Path path;
    std::set<std::uint32_t> seen;
    std::uint32_t page = index_.rootPage;
    // The bounds the parents set for the page being read: above `low`, at most `high`.
    std::optional<IndexEntry> low, high;
    while (true) {
        if (path.size() > kMaxDepth || !seen.insert(page).second)
            corrupt("the tree loops or is too deep");
        Step step{page, PageData(load(page), &tx_.file(), page), 0};
        const IndexPage& d = *step.data;
        // Every page on the path is verified before the change relies on it: a bound out of
        // place would send the entry where the tree's readers never look.
        requireWithin(page, d, low ? &*low : nullptr, high ? &*high : nullptr);
        // The first bound at or past the target; the bounds were just found in order.
        std::size_t i = 0;
        for (std::size_t n = d.entries.size(); n > 0;) {
            const std::size_t half = n / 2;
            if (before(boundBytes(d, i + half), target)) {
                i += half + 1;
                n -= half + 1;
            } else {
                n = half;
            }
        }
        step.child = i;
        const bool leaf = d.leaf;
        // A node page without a tail (Jackcess writes them) names its last child in its
        // last entry: a target past every bound goes there.
        bool pastLast = false;
        if (!leaf && i == d.entries.size() && d.tail == 0) {
            if (d.entries.empty()) corrupt("a node page has no children");
            step.child = --i;
            pastLast = true;
        }
        const std::uint32_t next = leaf                   ? 0
                                   : i < d.entries.size() ? nodeEntryChild(d.entries[i])
                                                          : d.tail;
        if (!leaf) {
            if (i > 0) low = boundOf(d, i - 1);
            if (i < d.entries.size() && !pastLast) high = boundOf(d, i);
        }
        path.push_back(std::move(step));
        if (leaf) return path;
        page = next;
    }
}

namespace {

std::size_t childCount(const IndexPage& node) {
    return node.entries.size() + (node.tail != 0 ? 1 : 0);
}

std::uint32_t childAt(const IndexPage& node, std::size_t i) {
    return i < node.entries.size() ? nodeEntryChild(node.entries[i]) : node.tail;
}

}  // namespace

std::shared_ptr<const IndexPage> IndexWriter::neighbourLeaf(const Path& path, bool next) {
    // Found through the tree rather than the leaf's sibling links, which Jackcess leaves 0
    // between leaves of different parents.
    for (std::size_t l = path.size() - 1; l-- > 0;) {
        const Step& s = path[l];
        if (next ? s.child + 1 >= childCount(*s.data) : s.child == 0) continue;
        std::uint32_t page = childAt(*s.data, next ? s.child + 1 : s.child - 1);
        for (std::size_t depth = l + 1; depth <= kMaxDepth; ++depth) {
            std::shared_ptr<const IndexPage> p = load(page);
            if (p->leaf) return p;
            if (childCount(*p) == 0) corrupt("a node page has no children");
            page = childAt(*p, next ? 0 : childCount(*p) - 1);
        }
        corrupt("the tree is too deep");
    }
    return nullptr;
}

IndexWriter::Path IndexWriter::raiseBound(const IndexEntry& entry) {
    // Past every bound of a node page without a tail, the entry goes to the last child, and
    // that child's bound in its parent rises to it, one level at a time. The last descent,
    // which finds nothing more to raise, is the entry's path as the tree now stands.
    for (std::size_t guard = 0; guard <= kMaxDepth; ++guard) {
        Path path = descend(entry);
        std::size_t level = path.size() - 1;
        while (level-- > 0) {
            const Step& s = path[level];
            if (s.child < s.data->entries.size() && before(boundBytes(*s.data, s.child), entry))
                break;
        }
        if (level == std::size_t(-1)) return path;
        Step& s = path[level];
        const std::uint32_t child = nodeEntryChild(s.data->entries[s.child]);
        s.data.edit().entries[s.child] = makeNodeEntry(entry, child);
        store(path, level);
    }
    corrupt("the tree is too deep");
}

bool IndexWriter::containsKey(const IndexEntry& key) {
    Path path = descend(key);
    const IndexPage& leaf = *path.back().data;
    std::size_t pos = path.back().child;
    const IndexEntry* candidate = nullptr;
    std::shared_ptr<const IndexPage> next;
    if (pos < leaf.entries.size()) {
        candidate = &leaf.entries[pos];
    } else {
        next = neighbourLeaf(path, true);
        if (next && !next->entries.empty()) candidate = &next->entries.front();
    }
    return candidate && candidate->size() == key.size() + format::kIdxRowPointerLength &&
           std::equal(key.begin(), key.end(), candidate->begin());
}

bool IndexWriter::insert(const IndexEntry& entry) {
    Path path = raiseBound(entry);
    Step& leaf = path.back();
    IndexPage& edited = leaf.data.edit();
    std::vector<IndexEntry>& es = edited.entries;
    const std::size_t pos = leaf.child;
    if (pos < es.size() && es[pos] == entry) corrupt("already holds the entry being added");
    // The key is new unless a neighbour, on this page or the next one over, has it too.
    bool seen = false;
    if (pos > 0) {
        seen = sameKey(es[pos - 1], entry);
    } else {
        std::shared_ptr<const IndexPage> prev = neighbourLeaf(path, false);
        seen = prev && !prev->entries.empty() && sameKey(prev->entries.back(), entry);
    }
    if (!seen) {
        if (pos < es.size()) {
            seen = sameKey(es[pos], entry);
        } else {
            std::shared_ptr<const IndexPage> next = neighbourLeaf(path, true);
            seen = next && !next->entries.empty() && sameKey(next->entries.front(), entry);
        }
    }
    es.insert(es.begin() + std::ptrdiff_t(pos), entry);
    // descend found the entries in order and `pos` by halving them: the entry lies above the
    // one before it and, an equal one refused, below the one after it, so they stay in order.
    edited.ordered = true;
    store(path, path.size() - 1);
    return !seen;
}

void IndexWriter::store(Path& path, std::size_t level) {
    Step& s = path[level];
    if (indexPageFits(s.data->entries)) {
        write(s.page, s.data);
        return;
    }
    if (level == 0) {
        nestRoot(path);
        store(path, 1);
        return;
    }
    split(path, level);
}

void IndexWriter::nestRoot(Path& path) {
    // The root keeps its page number: its entries move to a new page below it, which
    // becomes the root's only child (its tail).
    Step& root = path[0];
    const std::uint32_t child = pages_.allocatePage(index_.usageMap);
    Step moved{child, root.data, root.child};
    moved.data.edit().prev = 0;
    moved.data.edit().next = 0;
    IndexPage node;
    node.leaf = false;
    node.owner = table_.page;
    node.tail = child;
    root.data = node;
    root.child = 0;
    write(root.page, root.data);
    path.insert(path.begin() + 1, std::move(moved));
}

std::size_t IndexWriter::splitPoint(const std::vector<IndexEntry>& es, bool leaf,
                                    bool lastAtLevel) const {
    const std::size_t n = es.size();
    auto fits = [&](std::size_t from, std::size_t to) {
        return indexPageFits(std::span<const IndexEntry>(es.data() + from, to - from));
    };
    // Left gets es[0, k); a leaf keeps es[k, n) on the right, a node es[k + 1, n) with
    // es[k]'s child becoming the left page's tail.
    auto rightStart = [&](std::size_t k) { return leaf ? k : k + 1; };
    const std::size_t lo = 1;
    const std::size_t hi = leaf ? n - 1 : n - 2;
    if (n < 3 && !leaf) corrupt("a node page too full to split");
    if (n < 2) corrupt("an entry too long for an index page");
    // Rows added at the end of the index fill pages: the last page keeps only the new entry.
    if (leaf && lastAtLevel && fits(0, hi)) return hi;
    std::size_t total = 0;
    for (const IndexEntry& e : es) total += e.size();
    // Aims for half of the uncompressed bytes: ten 20-byte entries reach 100 at k = 5, which
    // leaves five and five in a leaf, or five and four in a node with one moving up. The next two
    // loops shift k while the left part, then the right, does not fit in its compressed form.
    std::size_t k = lo, sum = es[0].size();
    while (k < hi && sum < total / 2) sum += es[k++].size();
    while (k > lo && !fits(0, k)) --k;
    while (k < hi && !fits(rightStart(k), n)) ++k;
    if (!fits(0, k) || !fits(rightStart(k), n)) corrupt("entries too long to split a page");
    return k;
}

void IndexWriter::split(Path& path, std::size_t level) {
    Step& s = path[level];
    std::vector<IndexEntry> es = std::move(s.data.edit().entries);
    const bool leaf = s.data->leaf;
    const std::size_t k = splitPoint(es, leaf, s.data->next == 0);
    const std::uint32_t left = pages_.allocatePage(index_.usageMap);
    IndexPage l;
    l.leaf = leaf;
    l.owner = table_.page;
    l.prev = s.data->prev;
    l.next = s.page;
    IndexEntry separator;
    if (leaf) {
        l.entries.assign(es.begin(), es.begin() + std::ptrdiff_t(k));
        s.data.edit().entries.assign(es.begin() + std::ptrdiff_t(k), es.end());
        separator = l.entries.back();
    } else {
        l.entries.assign(es.begin(), es.begin() + std::ptrdiff_t(k));
        l.tail = nodeEntryChild(es[k]);
        separator = nodeEntryBound(es[k]);
        s.data.edit().entries.assign(es.begin() + std::ptrdiff_t(k + 1), es.end());
    }
    if (l.prev != 0) {
        IndexPage before = *load(l.prev);
        before.next = left;
        write(l.prev, before);
    }
    s.data.edit().prev = left;
    write(left, l);
    write(s.page, s.data);
    Step& parent = path[level - 1];
    std::vector<IndexEntry>& above = parent.data.edit().entries;
    above.insert(above.begin() + std::ptrdiff_t(parent.child), makeNodeEntry(separator, left));
    ++parent.child;
    store(path, level - 1);
}

void IndexWriter::updateBound(Path& path, std::size_t level, const IndexEntry& newMax) {
    // The subtree below path[level] now ends at newMax: the nearest ancestor that reaches it
    // through an entry (not through its tail) takes the new bound.
    for (std::size_t l = level; l-- > 0;) {
        Step& parent = path[l];
        if (parent.child < parent.data->entries.size()) {
            const std::uint32_t child = nodeEntryChild(parent.data->entries[parent.child]);
            parent.data.edit().entries[parent.child] = makeNodeEntry(newMax, child);
            store(path, l);
            return;
        }
    }
}

void IndexWriter::removePage(Path& path, std::size_t level) {
    Step& s = path[level];
    if (s.data->prev != 0) {
        IndexPage before = *load(s.data->prev);
        before.next = s.data->next;
        write(s.data->prev, before);
    }
    if (s.data->next != 0) {
        IndexPage after = *load(s.data->next);
        after.prev = s.data->prev;
        write(s.data->next, after);
    }
    pages_.freePage(s.page, index_.usageMap);
    Step& parent = path[level - 1];
    std::vector<IndexEntry>& es = parent.data.edit().entries;
    const bool throughEntry = parent.child < es.size();
    if (throughEntry) es.erase(es.begin() + std::ptrdiff_t(parent.child));
    if (throughEntry && (!es.empty() || parent.data->tail != 0)) {
        write(parent.page, parent.data);
        return;
    }
    // The tail went (or the only child of a node page without a tail): the child before it
    // becomes the tail, and the subtree ends earlier.
    if (es.empty()) {
        if (level - 1 == 0) {
            IndexPage empty;
            empty.owner = table_.page;
            parent.data = empty;
            write(parent.page, parent.data);
        } else {
            removePage(path, level - 1);
        }
        return;
    }
    IndexEntry newMax = nodeEntryBound(es.back());
    parent.data.edit().tail = nodeEntryChild(es.back());
    es.pop_back();
    parent.child = es.size();
    write(parent.page, parent.data);
    updateBound(path, level - 1, newMax);
}

void IndexWriter::collapseRoot() {
    // A root with a single child hands its level over: the child's entries move up.
    for (std::size_t guard = 0; guard < kMaxDepth; ++guard) {
        std::shared_ptr<const IndexPage> root = load(index_.rootPage);
        if (root->leaf || !root->entries.empty()) return;
        const std::uint32_t child = root->tail;
        IndexPage below = *load(child);
        below.prev = below.next = 0;
        write(index_.rootPage, below);
        pages_.freePage(child, index_.usageMap);
    }
}

void IndexWriter::remove(const IndexEntry& entry, const IndexEntry* older) {
    Path path = descend(entry);
    if (older && *older != entry) {
        const Step& leaf = path.back();
        const std::vector<IndexEntry>& es = leaf.data->entries;
        if (leaf.child >= es.size() || es[leaf.child] != entry) path = descend(*older);
    }
    Step& leaf = path.back();
    IndexPage& edited = leaf.data.edit();
    std::vector<IndexEntry>& es = edited.entries;
    const std::size_t pos = leaf.child;
    if (pos >= es.size() || (es[pos] != entry && !(older && es[pos] == *older)))
        corrupt("lacks an entry of a row being changed");
    const bool wasLast = pos + 1 == es.size();
    es.erase(es.begin() + std::ptrdiff_t(pos));
    // descend found the entries in order; without one of them they still are.
    edited.ordered = true;
    const std::size_t level = path.size() - 1;
    if (es.empty() && level > 0) {
        removePage(path, level);
    } else {
        write(leaf.page, leaf.data);
        if (wasLast && !es.empty()) updateBound(path, level, es.back());
    }
    collapseRoot();
}

}  // namespace jet
