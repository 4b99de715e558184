/*
 * Turns the chained pages of a table definition into a TableDef and reports where a parsed
 * definition contradicts itself. The stream is first gathered from its chain, with checks for
 * loops, page type and length. A bounds-checked cursor then walks what follows the header: index
 * counters, column descriptors, column names, index definitions, named indexes, their names and
 * the long-value maps. These parts carry no tags, so the counts in the header and the steps
 * already taken decide where the next one begins. A broken format throws, while contradictions in
 * a definition that parses are returned as text.
 */
#include "jet/tabledef.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <unordered_set>

#include "jet/bytes.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/pagefile.h"
#include "jet/tabledefread.h"

namespace jet {

namespace {

// "FILE: table definition at page N", for error details; made only when one is reported.
std::string definitionAt(const PageFile& file, std::uint32_t page) {
    return file.name() + ": table definition at page " + std::to_string(page);
}

// Walks a TDEF stream with bounds checks; every overrun is a Corrupt error.
class Cursor {
  public:
    // The bytes and the file are kept by pointer and reference, so both must outlive the cursor.
    Cursor(const std::uint8_t* bytes, std::size_t limit, const PageFile& file, std::uint32_t page)
        : bytes_(bytes), limit_(limit), file_(file), page_(page) {}
    // Hands out the next n bytes and steps over them. The text in what is a plural noun, since it
    // lands in "the column names run past the definition's end".
    const std::uint8_t* take(std::size_t n, const char* what) {
        if (pos_ + n > limit_)
            fail(ErrorCode::Corrupt,
                 definitionAt(file_, page_) + ": the " + what + " run past the definition's end");
        const std::uint8_t* p = bytes_ + pos_;
        pos_ += n;
        return p;
    }
    std::size_t pos() const { return pos_; }
    // Moves without a check of its own; a position past the limit is caught by the next take.
    void seek(std::size_t p) { pos_ = p; }

  private:
    const std::uint8_t* bytes_;
    std::size_t limit_;
    const PageFile& file_;
    std::uint32_t page_;
    std::size_t pos_ = 0;
};

// A name is a two-byte length, counted in bytes, and then its UTF-16 text: a length of 10 gives
// five characters. With an odd length the cursor still moves by the full count, and the last byte
// is left out of the name.
std::u16string readName(Cursor& c, const char* what) {
    std::uint16_t len = readU16(c.take(2, what));
    const std::uint8_t* p = c.take(len, what);
    std::u16string name(len / 2, u'\0');
    if constexpr (std::endian::native == std::endian::little) {
        // The stored bytes are already in this machine's order. They are copied rather than read
        // through a char16_t pointer because a name may start at an odd address.
        if (!name.empty()) std::memcpy(name.data(), p, 2 * name.size());
    } else {
        for (std::size_t i = 0; i < name.size(); ++i)
            name[i] = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
    }
    return name;
}

}  // namespace

std::size_t fixedColumnSize(format::ColumnType type, std::uint16_t length) {
    using namespace format;
    switch (type) {
        case kTypeBoolean:
            return 0;
        case kTypeByte:
            return 1;
        case kTypeInteger:
            return 2;
        case kTypeLong:
        case kTypeSingle:
        case kTypeComplex:
            return 4;
        case kTypeCurrency:
        case kTypeDouble:
        case kTypeDateTime:
        case kTypeBigInt:
            return 8;
        case kTypeGuid:
            return kGuidSize;
        case kTypeNumeric:
            return kNumericSize;
        // Only here does the descriptor's length count: a Long takes 4 bytes whatever its
        // descriptor says.
        default:
            return length;
    }
}

// Folds only A to Z, so "ID" finds "Id" but an accented letter must match exactly. The result
// points into columns and holds only until that vector changes; null means there is no such
// column.
const ColumnDef* TableDef::findColumn(std::u16string_view columnName) const {
    auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; };
    for (const auto& col : columns) {
        if (col.name.size() != columnName.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < columnName.size() && same; ++i)
            same = lower(col.name[i]) == lower(columnName[i]);
        if (same) return &col;
    }
    return nullptr;
}

namespace {

// A TDEF stream: on its first page where it ends there, else gathered from its chain.
struct TableDefBytes {
    // The data pointer leads either into the page of first or into gathered, so it may be used
    // only while this struct lives.
    PageRef first;
    std::vector<std::uint8_t> gathered;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Follows the chain from the given page until the length stated on the first page is covered. If
// chain is given, it receives the page numbers in order, the first included; after an error it
// holds the pages accepted so far.
TableDefBytes tableDefBytes(PageFile& file, std::uint32_t page, std::vector<std::uint32_t>* chain) {
    TableDefBytes out;
    std::vector<std::uint8_t>& bytes = out.gathered;
    // The pages seen so far: a chain is a page or a few long, so a short list is searched, and
    // a set takes over for a long one.
    std::array<std::uint32_t, 16> seen;
    std::size_t seenCount = 0;
    std::unordered_set<std::uint32_t> seenMany;
    std::uint32_t current = page;
    std::uint32_t wanted = 0;
    while (true) {
        auto where = [&] {
            return file.name() + ": table definition page " + std::to_string(current);
        };
        // Without this check a chain such as 5, 9, 5 would feed the bytes of page 5 in twice. Only
        // the first seenCount places of the array hold anything.
        if (seenCount < seen.size()) {
            const auto seenEnd = seen.begin() + std::ptrdiff_t(seenCount);
            if (std::find(seen.begin(), seenEnd, current) != seenEnd)
                fail(ErrorCode::Corrupt, where() + " continues into itself");
            seen[seenCount++] = current;
            // The full list is handed over to the set, so a return to one of the first sixteen
            // pages is still noticed.
            if (seenCount == seen.size()) seenMany.insert(seen.begin(), seen.end());
        } else if (!seenMany.insert(current).second) {
            fail(ErrorCode::Corrupt, where() + " continues into itself");
        }
        PageRef p = file.page(current);
        if (p[0] != format::kPageTableDef)
            fail(ErrorCode::Corrupt, where() + " is not a table definition page");
        if (!out.first) {
            out.first = p;
            wanted = readU32(p.get() + format::kTdefLengthOffset);
            // The two bytes beyond the header are room for the marker that ends the long-value
            // maps. This lower bound also lets readTableDef read the header fields without a
            // cursor.
            if (wanted < format::kTdefHeaderLength + 2)
                fail(ErrorCode::Corrupt,
                     where() + " has an impossible length " + std::to_string(wanted));
            // A definition cannot be longer than its file, so such a length is refused before any
            // page is copied. The product is taken in 64 bits so that it cannot wrap.
            if (std::uint64_t(wanted) > std::uint64_t(file.pageCount()) * format::kPageSize)
                fail(ErrorCode::Corrupt, where() + " claims more bytes than the file holds");
        } else {
            // The copy is made only when a second page turns up. The first page goes in whole and
            // later ones without their header, so offsets run on as if the stream were one piece.
            if (bytes.empty()) bytes.assign(out.first.get(), out.first.get() + format::kPageSize);
            bytes.insert(bytes.end(), p.get() + format::kTdefContinuationHeader,
                         p.get() + format::kPageSize);
        }
        if (chain) chain->push_back(current);
        // An empty vector stands for the first page alone, which counts in full. The next-page
        // field is read only while bytes are still wanted, so its content on the last page does
        // not matter.
        if ((bytes.empty() ? std::size_t(format::kPageSize) : bytes.size()) >= wanted) break;
        std::uint32_t next = readU32(p.get() + format::kTdefNextPageOffset);
        if (next == 0)
            fail(ErrorCode::Corrupt,
                 where() + " ends before the definition's " + std::to_string(wanted) + " bytes");
        current = next;
    }
    // Set last, because an insert may move the buffer of gathered. Returning the struct keeps the
    // pointer good, as a moved vector keeps its buffer.
    out.data = bytes.empty() ? out.first.get() : bytes.data();
    out.size = wanted;
    return out;
}

}  // namespace

std::vector<std::uint8_t> readTableDefStream(PageFile& file, std::uint32_t page,
                                             std::vector<std::uint32_t>* chain) {
    const TableDefBytes b = tableDefBytes(file, page, chain);
    // The bytes are copied out because the pointer is good only as long as b.
    return std::vector<std::uint8_t>(b.data, b.data + b.size);
}

TableDef readTableDef(PageFile& file, std::uint32_t page) {
    TableDef def;
    def.fileName = file.name();
    def.page = page;
    // def.pages receives the whole chain, the first page included.
    const TableDefBytes stream = tableDefBytes(file, page, &def.pages);
    const std::uint8_t* b = stream.data;
    // The magic number at kTdefMagicOffset is not checked: some writers leave other values
    // there, and only the layout matters to a reader.
    def.rowCount = readU32(b + format::kTdefRowCountOffset);
    def.autonumber = readU32(b + format::kTdefAutonumberOffset);
    def.tableType = b[format::kTdefTableTypeOffset];
    def.maxCols = readU16(b + format::kTdefMaxColsOffset);
    def.numVarCols = readU16(b + format::kTdefNumVarColsOffset);
    std::uint16_t numCols = readU16(b + format::kTdefNumColsOffset);
    std::uint32_t numIdx = readU32(b + format::kTdefNumIdxOffset);
    std::uint32_t numRealIdx = readU32(b + format::kTdefNumRealIdxOffset);
    def.ownedMap = RowPointer::decode(readU32(b + format::kTdefOwnedMapOffset));
    def.freeMap = RowPointer::decode(readU32(b + format::kTdefFreeMapOffset));
    // Caps the two 32-bit counts before they size any vector; the column count is only 16 bits
    // wide.
    if (numIdx > 1000 || numRealIdx > 1000)
        fail(ErrorCode::Corrupt, definitionAt(file, page) + " has an impossible index count");

    Cursor c(b, stream.size, file, page);
    c.seek(format::kTdefHeaderLength);
    // The counters, one after another (taken in one step: each would fail exactly where the
    // whole run does, with the same text).
    const std::uint8_t* counters =
        c.take(std::size_t(numRealIdx) * format::kRealIdxCounterLength, "index counters");
    def.columns.resize(numCols);
    for (auto& col : def.columns) {
        const std::uint8_t* p = c.take(format::kColumnDescLength, "column descriptors");
        col.type = format::ColumnType(p[format::kColType]);
        col.number = readU16(p + format::kColNumber);
        col.varIndex = readU16(p + format::kColVarIndex);
        col.collation = readU16(p + format::kColCollation);
        col.sortVersion = p[format::kColSortVersion];
        col.precision = p[format::kColPrecision];
        col.scale = p[format::kColScale];
        col.flags = p[format::kColFlags];
        col.extraFlags = p[format::kColExtraFlags];
        col.fixedOffset = readU16(p + format::kColFixedOffset);
        col.length = readU16(p + format::kColLength);
    }
    // The names follow all the descriptors and match them by position, so the sort by number has
    // to wait until they are read.
    for (auto& col : def.columns) col.name = readName(c, "column names");
    def.realIndexes.resize(numRealIdx);
    for (std::uint32_t i = 0; i < numRealIdx; ++i) {
        auto& idx = def.realIndexes[i];
        const std::uint8_t* p = c.take(format::kRealIdxDescLength, "index definitions");
        // A slot is three bytes, a column number and an order byte. Unused slots are dropped, so
        // the list holds only key columns, in key order.
        for (std::size_t s = 0; s < format::kRealIdxColumnSlots; ++s) {
            std::uint16_t colNum = readU16(p + format::kRealIdxColumns + 3 * s);
            if (colNum == format::kRealIdxUnusedColumn) continue;
            idx.columns.push_back(
                {colNum, p[format::kRealIdxColumns + 3 * s + 2] == format::kRealIdxAscending});
        }
        idx.usageMap = RowPointer::decode(readU32(p + format::kRealIdxUsageMap));
        idx.rootPage = readU32(p + format::kRealIdxRootPage);
        idx.flags = p[format::kRealIdxFlags];
        // The counters stand before the columns in the stream, which is why their address was
        // kept. The unique count is the second four bytes of an index's counter.
        idx.uniqueCount = readU32(counters + std::size_t(i) * format::kRealIdxCounterLength + 4);
    }
    def.indexes.resize(numIdx);
    for (auto& idx : def.indexes) {
        const std::uint8_t* p = c.take(format::kLogicalIdxDescLength, "logical index definitions");
        idx.number = readU32(p + format::kLogIdxNumber);
        // Taken as stored; definitionProblems reports a number that leads to no stored index.
        idx.realIndex = readU32(p + format::kLogIdxRealIndex);
        idx.indexType = p[format::kLogIdxType];
    }
    for (auto& idx : def.indexes) idx.name = readName(c, "index names");
    // An entry is ten bytes, a column number and two map pointers. The list has no count: it runs
    // to the end marker, or to a Corrupt error if the stream stops first.
    while (true) {
        std::uint16_t colNum = readU16(c.take(2, "long-value maps"));
        if (colNum == format::kTdefEnd) break;
        const std::uint8_t* p = c.take(8, "long-value maps");
        def.longValueMaps.push_back(
            {colNum, RowPointer::decode(readU32(p)), RowPointer::decode(readU32(p + 4))});
    }
    // Jet lists its own tables' columns by name; readers want them by number.
    auto byNumber = [](const ColumnDef& a, const ColumnDef& b) { return a.number < b.number; };
    if (!std::is_sorted(def.columns.begin(), def.columns.end(), byNumber)) {
        // Their places sorted rather than the columns themselves: the same comparisons in the
        // same order, so the same order as sorting the columns gives (equal numbers too), with
        // each column moved once.
        std::vector<std::uint16_t> order(def.columns.size());
        // Sixteen bits are enough for a place, since the column count comes from a 16-bit field.
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = std::uint16_t(i);
        std::sort(order.begin(), order.end(), [&](std::uint16_t x, std::uint16_t y) {
            return def.columns[x].number < def.columns[y].number;
        });
        std::vector<ColumnDef> sorted;
        sorted.reserve(order.size());
        // The order list names each place once, so no column is moved from twice.
        for (std::uint16_t i : order) sorted.push_back(std::move(def.columns[i]));
        def.columns = std::move(sorted);
    }
    return def;
}

// Compares the definition only with itself and reads no page. It goes on after a problem, so one
// call lists them all.
std::vector<std::string> definitionProblems(const TableDef& def) {
    std::vector<std::string> out;
    std::size_t variable = 0;
    // One flag for each column number and each variable slot. The range tests below must come
    // before the flags are looked up, as an index past the end would be undefined.
    std::vector<bool> numbers(def.maxCols), slots(def.numVarCols);
    for (const ColumnDef& c : def.columns) {
        const std::string column = "column " + std::to_string(c.number);
        if (c.number >= def.maxCols)
            out.push_back(column + " is numbered past the definition's " +
                          std::to_string(def.maxCols) + " columns");
        else if (numbers[c.number])
            out.push_back(column + " is numbered twice");
        else
            numbers[c.number] = true;
        // A fixed column takes no variable slot, so its varIndex is not looked at.
        if (c.isFixed()) continue;
        ++variable;
        if (c.varIndex >= def.numVarCols)
            out.push_back(column + " takes variable slot " + std::to_string(c.varIndex) +
                          ", past the definition's " + std::to_string(def.numVarCols));
        else if (slots[c.varIndex])
            out.push_back(column + " takes variable slot " + std::to_string(c.varIndex) +
                          ", which another column takes too");
        else
            slots[c.varIndex] = true;
    }
    // Jet counts every variable column the table ever had (a dropped one keeps its slot):
    // more slots than columns is its habit, fewer is damage, and more than the columns the
    // table ever had too.
    if (def.numVarCols < variable || def.numVarCols > def.maxCols)
        out.push_back("the definition counts " + std::to_string(def.numVarCols) +
                      " variable columns of " + std::to_string(def.maxCols) +
                      ", its columns hold " + std::to_string(variable));
    // An index names its columns by number, not by place in def.columns, so each one has to be
    // searched for.
    for (std::size_t i = 0; i < def.realIndexes.size(); ++i)
        for (const IndexColumn& ic : def.realIndexes[i].columns)
            if (std::none_of(def.columns.begin(), def.columns.end(),
                             [&](const ColumnDef& c) { return c.number == ic.column; }))
                out.push_back("index " + std::to_string(i) + " is on column " +
                              std::to_string(ic.column) + ", which the table lacks");
    for (const LogicalIndexDef& l : def.indexes)
        if (l.realIndex >= def.realIndexes.size())
            out.push_back("index " + std::to_string(l.number) + " names stored index " +
                          std::to_string(l.realIndex) + " of " +
                          std::to_string(def.realIndexes.size()));
    return out;
}

}  // namespace jet
