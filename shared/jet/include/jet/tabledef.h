// A table definition (TDEF) as read from its page chain: its columns, indexes and long-value
// maps. The parser that reads it is the engine's own (tabledefread.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jet/types.h"

namespace jet {

// A pointer to a row: the page and the slot on it. In the file it is one byte of row number
// followed by three bytes of page number, little-endian.
struct RowPointer {
    std::uint32_t page = 0;
    std::uint8_t row = 0;
    bool operator==(const RowPointer&) const = default;
    static RowPointer decode(std::uint32_t raw) { return {raw >> 8, std::uint8_t(raw & 0xFF)}; }
    std::uint32_t encode() const { return (page << 8) | row; }
};

struct ColumnDef {
    std::u16string name;
    format::ColumnType type = format::kTypeText;
    std::uint16_t number = 0;       // bit in the null mask
    std::uint16_t varIndex = 0;     // slot in the var offset table (variable columns)
    std::uint16_t fixedOffset = 0;  // offset in the fixed area (fixed columns)
    std::uint16_t length = 0;       // bytes (text: 2 x characters)
    std::uint8_t flags = 0;
    std::uint8_t extraFlags = 0;
    std::uint16_t collation = 0;
    std::uint8_t sortVersion = 0;  // text: version of the collation's sort order
    std::uint8_t precision = 0;    // numeric
    std::uint8_t scale = 0;        // numeric

    bool isFixed() const { return flags & format::kColFlagFixed; }
    bool isNullable() const { return flags & format::kColFlagNullable; }
    bool isAutoNumber() const { return flags & format::kColFlagAutoLong; }  // Long, counted up
    bool isAutoGuid() const { return flags & format::kColFlagAutoGuid; }    // GUID, made new
    bool isCompressed() const { return extraFlags & format::kColExtraCompressed; }
    bool isLongValue() const { return type == format::kTypeMemo || type == format::kTypeOle; }
};

struct IndexColumn {
    std::uint16_t column = 0;  // column number
    bool ascending = true;
};

struct RealIndexDef {
    std::vector<IndexColumn> columns;
    RowPointer usageMap;
    std::uint32_t rootPage = 0;
    std::uint8_t flags = 0;
    std::uint32_t uniqueCount = 0;  // from the counters after the header
};

struct LogicalIndexDef {
    std::u16string name;
    std::uint32_t number = 0;
    std::uint32_t realIndex = 0;
    std::uint8_t indexType = 0;  // 0 normal, 1 primary key, 2 foreign key
};

struct LongValueMaps {
    std::uint16_t column = 0;
    RowPointer owned;
    RowPointer free;
};

struct TableDef {
    std::string fileName;    // for error details
    std::u16string name;     // catalog name, when known
    std::uint32_t page = 0;  // first TDEF page
    std::uint32_t rowCount = 0;
    std::uint32_t autonumber = 0;
    std::uint8_t tableType = format::kTableTypeUser;
    std::uint16_t maxCols = 0;
    std::uint16_t numVarCols = 0;
    RowPointer ownedMap;
    RowPointer freeMap;
    std::vector<ColumnDef> columns;  // sorted by column number
    std::vector<RealIndexDef> realIndexes;
    std::vector<LogicalIndexDef> indexes;
    std::vector<LongValueMaps> longValueMaps;
    std::vector<std::uint32_t> pages;  // the TDEF page chain

    const ColumnDef* findColumn(std::u16string_view columnName) const;  // case-insensitive ASCII
};

}  // namespace jet
