// Every layout constant and offset of the Jet 4 file format, in one place, named as the
// format names them. Offsets are from the start of the page or structure named. Each one
// cites (§) the section of docs/jet-format.md that gives it; every § tag in this file names
// a section of that page.
#pragma once

#include <cstddef>
#include <cstdint>

#include "jet/types.h"  // the page size, column types and flags, table types

namespace jet::format {

// ---- Pages -------------------------------------------------------------------------------
// kPageSize: jet/types.h
inline constexpr std::size_t kJet3PageSize = 2048;                   // §1.1
inline constexpr std::uint32_t kMaxPages = 0x80000000u / kPageSize;  // §6.5: 2 GB file limit

enum PageType : std::uint8_t {  // §1.1
    kPageDbHeader = 0x00,
    kPageData = 0x01,
    kPageTableDef = 0x02,
    kPageIndexNode = 0x03,
    kPageIndexLeaf = 0x04,
    kPageUsageMap = 0x05,
};
inline constexpr std::uint8_t kPageMarker = 0x01;  // §1.1: byte 1 of every page

// ---- Page 0: database header ---------------------------------------------------------------
inline constexpr std::size_t kHdrMagicOffset = 0x04;       // §2.2: "Standard Jet DB\0"
inline constexpr char kJetMagic[] = "Standard Jet DB";     // §2.2
inline constexpr char kAceMagic[] = "Standard ACE DB";     // §2.2
inline constexpr char kMsisamMagic[] = "MSISAM Database";  // §2.2
inline constexpr std::size_t kMagicLength = 15;            // §2.2: without the terminating 0
inline constexpr char kMagicPrefix[] = "Standard ";   // §2.2: shared by the Jet and ACE signatures
inline constexpr std::size_t kMagicPrefixLength = 9;  // §2.2
inline constexpr std::size_t kHdrSignatureBytes =
    0x20;  // §2.2: page 0 bytes needed to tell the kind
// Not Jet: the first word of an Office compound file (an ACE database with a password is one).
inline constexpr std::uint32_t kCompoundFileSignature = 0xE011CFD0u;      // not Jet's: §2.2
inline constexpr std::size_t kHdrVersionOffset = 0x14;                    // §2.2
inline constexpr std::uint8_t kVersionJet3 = 0x00;                        // §2.2
inline constexpr std::uint8_t kVersionJet4 = 0x01;                        // §2.2
inline constexpr std::size_t kHdrMaskedStart = 0x18;                      // §2.1
inline constexpr std::size_t kHdrMaskedLength = 128;                      // §2.1: Jet 3: 126
inline constexpr std::uint8_t kHdrMaskKey[4] = {0xC7, 0xDA, 0x39, 0x6B};  // §2.1
inline constexpr std::size_t kHdrCodePageOffset = 0x3C;                   // §2.2
inline constexpr std::size_t kHdrDbKeyOffset = 0x3E;         // §2.2: page RC4 key, 0 = not encoded
inline constexpr std::size_t kHdrPasswordOffset = 0x42;      // §2.2
inline constexpr std::size_t kHdrPasswordLength = 40;        // §2.2: UCS-2, masked with the date
inline constexpr std::size_t kHdrUnknown6AOffset = 0x6A;     // §2.2
inline constexpr std::size_t kHdrSortOrderOffset = 0x6E;     // §2.2
inline constexpr std::size_t kHdrSortVersionOffset = 0x71;   // §2.2
inline constexpr std::size_t kHdrCreationDateOffset = 0x72;  // §2.2
inline constexpr std::size_t kHdrConst98Offset = 0x98;       // §2.2: 54 06 00 00
inline constexpr std::size_t kHdrConst9COffset = 0x9C;       // §2.2: "4.0\0"
inline constexpr std::size_t kHdrCommitBytesOffset = 0xE00;  // §2.2
inline constexpr std::uint16_t kGeneralSortOrder = 0x0409;   // §2.2
inline constexpr std::uint16_t kCodePage1252 = 1252;         // §2.2
inline constexpr std::uint8_t kHdrPageStart[4] = {0x00, 0x01, 0x00, 0x00};  // §2.2
inline constexpr std::size_t kHdrConst18Offset = 0x18;  // §2.2: meaning unknown, same in every file
// §2.2
inline constexpr std::uint8_t kHdrConst18[24] = {0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00,
                                                 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
                                                 0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00};
inline constexpr std::uint32_t kHdrConst98 = 0x00000654;        // §2.2
inline constexpr char kHdrConst9C[] = "4.0";                    // §2.2
inline constexpr std::uint32_t kHdrUnknown6AAdox = 0x000011A6;  // §2.2: value in an ADOX-made file
inline constexpr std::size_t kHdrCommitSlots = 256;             // §2.2
inline constexpr std::uint8_t kHdrCommitFirstSlot[2] = {0x01, 0x01};  // §2.2
inline constexpr std::uint8_t kHdrCommitOtherSlot[2] = {0x00, 0x01};  // §2.2

// ---- Data pages --------------------------------------------------------------------------
inline constexpr std::size_t kDataFreeSpaceOffset = 0x02;  // §1.2
inline constexpr std::size_t kDataOwnerOffset =
    0x04;  // §1.2: TDEF page; "LVAL" on long-value pages
inline constexpr std::size_t kDataRowCountOffset = 0x0C;                               // §1.2
inline constexpr std::size_t kDataRowTableOffset = 0x0E;                               // §1.2
inline constexpr std::size_t kDataInitialFreeSpace = kPageSize - kDataRowTableOffset;  // §1.2: 4082
inline constexpr std::size_t kMaxRowsPerPage = 255;                                    // §1.2
inline constexpr std::uint16_t kRowOffsetMask = 0x1FFF;                                // §1.3
inline constexpr std::uint16_t kRowDeletedFlag = 0x8000;   // §1.3: deleted, or overflow target
inline constexpr std::uint16_t kRowOverflowFlag = 0x4000;  // §1.3: slot holds a pointer to the row
inline constexpr std::uint32_t kLvalOwner = 0x4C41564C;    // §1.2: "LVAL" read little-endian
inline constexpr std::size_t kMaxRowSize = 4060;           // §4.5
inline constexpr std::size_t kMaxColumns = 255;            // §4.5: columns of one table
inline constexpr std::size_t kMaxNameChars = 64;           // §4.5: characters of a name

// ---- Table definition (TDEF) ------------------------------------------------------------------
inline constexpr std::size_t kTdefFreeSpaceOffset = 0x02;       // §3.1
inline constexpr std::size_t kTdefNextPageOffset = 0x04;        // §3.1
inline constexpr std::size_t kTdefContinuationHeader = 8;       // §3.1
inline constexpr std::size_t kTdefLengthOffset = 0x08;          // §3.2
inline constexpr std::size_t kTdefMagicOffset = 0x0C;           // §3.2
inline constexpr std::uint32_t kMagicTableNumber = 0x659;       // §3.2
inline constexpr std::size_t kTdefRowCountOffset = 0x10;        // §3.2
inline constexpr std::size_t kTdefAutonumberOffset = 0x14;      // §3.2
inline constexpr std::size_t kTdefAutonumberFlagOffset = 0x18;  // §3.2
inline constexpr std::uint8_t kTdefAutonumberFlag = 0x01;       // §3.2: set in every file
inline constexpr std::size_t kTdefTableTypeOffset = 0x28;       // §3.2: kTableType*, jet/types.h
inline constexpr std::size_t kTdefMaxColsOffset = 0x29;         // §3.2
inline constexpr std::size_t kTdefNumVarColsOffset = 0x2B;      // §3.2
inline constexpr std::size_t kTdefNumColsOffset = 0x2D;         // §3.2
inline constexpr std::size_t kTdefNumIdxOffset = 0x2F;          // §3.2
inline constexpr std::size_t kTdefNumRealIdxOffset = 0x33;      // §3.2
inline constexpr std::size_t kTdefOwnedMapOffset = 0x37;        // §3.2
inline constexpr std::size_t kTdefFreeMapOffset = 0x3B;         // §3.2
inline constexpr std::size_t kTdefHeaderLength = 0x3F;          // §3.2: 63
inline constexpr std::size_t kRealIdxCounterLength = 12;        // §3.3
inline constexpr std::size_t kColumnDescLength = 25;            // §3.4
inline constexpr std::size_t kRealIdxDescLength = 52;           // §3.6
inline constexpr std::size_t kLogicalIdxDescLength = 28;        // §3.7
inline constexpr std::uint32_t kMagicIndexNumber = 0x783;       // §3.6

// Column descriptor fields.
inline constexpr std::size_t kColType = 0;        // §3.4
inline constexpr std::size_t kColMagic = 1;       // §3.4
inline constexpr std::size_t kColNumber = 5;      // §3.4
inline constexpr std::size_t kColVarIndex = 7;    // §3.4
inline constexpr std::size_t kColOrdinal = 9;     // §3.4
inline constexpr std::size_t kColCollation = 11;  // §3.4: numeric: precision at +11, scale at +12
inline constexpr std::size_t kColPrecision = 11;  // §3.4
inline constexpr std::size_t kColScale = 12;      // §3.4
inline constexpr std::size_t kColSortVersion = 14;  // §3.4
inline constexpr std::size_t kColFlags = 15;        // §3.4
inline constexpr std::size_t kColExtraFlags = 16;   // §3.4
inline constexpr std::size_t kColFixedOffset = 21;  // §3.4
inline constexpr std::size_t kColLength = 23;       // §3.4
// The column flags (§3.10) and kColExtraCompressed: jet/types.h

// Physical index descriptor fields.
inline constexpr std::size_t kRealIdxMagic = 0;                // §3.6
inline constexpr std::size_t kRealIdxColumns = 4;              // §3.6: 10 x {u16 column, u8 order}
inline constexpr std::size_t kRealIdxColumnSlots = 10;         // §3.6
inline constexpr std::size_t kRealIdxUsageMap = 34;            // §3.6
inline constexpr std::size_t kRealIdxRootPage = 38;            // §3.6
inline constexpr std::size_t kRealIdxFlags = 46;               // §3.6
inline constexpr std::uint8_t kIdxFlagUnique = 0x01;           // §3.6
inline constexpr std::uint8_t kIdxFlagIgnoreNulls = 0x02;      // §3.6
inline constexpr std::uint8_t kIdxFlagRequired = 0x08;         // §3.6
inline constexpr std::uint8_t kIdxFlagAccess2000 = 0x80;       // §3.6
inline constexpr std::uint8_t kIndexTypePrimaryKey = 1;        // logical index type, §3.7
inline constexpr std::uint16_t kRealIdxUnusedColumn = 0xFFFF;  // §3.6
inline constexpr std::uint8_t kRealIdxAscending = 0x01;        // §3.6

// Logical index descriptor fields.
inline constexpr std::size_t kLogIdxNumber = 4;                 // §3.7
inline constexpr std::size_t kLogIdxRealIndex = 8;              // §3.7
inline constexpr std::size_t kLogIdxRelTableType = 12;          // §3.7
inline constexpr std::size_t kLogIdxRelIndex = 13;              // §3.7
inline constexpr std::size_t kLogIdxRelTablePage = 17;          // §3.7
inline constexpr std::size_t kLogIdxCascadeUpdates = 21;        // §3.7
inline constexpr std::size_t kLogIdxCascadeDeletes = 22;        // §3.7
inline constexpr std::size_t kLogIdxType = 23;                  // §3.7
inline constexpr std::uint32_t kLogIdxNoRelIndex = 0xFFFFFFFF;  // §3.7
inline constexpr std::uint8_t kLogIdxNoForeignKey =
    0x04;                                          // §3.7: both cascade bytes of a non-FK index
inline constexpr std::uint16_t kTdefEnd = 0xFFFF;  // §3.8: ends the long-value column map list

// ---- Column types, the sizes of Numeric and GUID values: jet/types.h (§3.9) ---------------

// ---- Long values -------------------------------------------------------------------------
inline constexpr std::size_t kLongValueHeader = 12;                // §4.7
inline constexpr std::uint32_t kLongValueLengthMask = 0x3FFFFFFF;  // §4.7
inline constexpr std::uint8_t kLongValueInline = 0x80;             // §4.7: byte 3 of the header
inline constexpr std::uint8_t kLongValueSingle = 0x40;             // §4.7: one LVAL row
inline constexpr std::uint8_t kLongValueChain = 0x00;              // §4.7: chain of LVAL rows
inline constexpr std::size_t kLongValueTypeByte = 3;  // §4.7: the header byte that holds the type
inline constexpr std::uint8_t kLongValueTypeMask = 0xC0;  // §4.7: the type's two bits in that byte
inline constexpr std::size_t kLongValuePointerOffset = 4;  // §4.7
inline constexpr std::size_t kLongValueMaxInline = 64;     // §4.7: longer values go to LVAL pages

// ---- Text --------------------------------------------------------------------------------
inline constexpr std::uint8_t kCompressedTextMarker[2] = {0xFF, 0xFE};  // §5.2
inline constexpr std::size_t kMaxTextChars = 255;                       // §5.1
inline constexpr std::size_t kMaxCompressedChars = 1024;                // §5.2
inline constexpr char16_t kCompressibleFirst =
    0x0001;  // §5.2: compressed text holds only U+0001..U+00FF
inline constexpr char16_t kCompressibleLast = 0x00FF;  // §5.2

// ---- Usage maps --------------------------------------------------------------------------
inline constexpr std::uint8_t kMapInline = 0x00;             // §6.2
inline constexpr std::uint8_t kMapReference = 0x01;          // §6.2
inline constexpr std::size_t kMapInlineStartOffset = 1;      // §6.2
inline constexpr std::size_t kMapInlineBitmapOffset = 5;     // §6.2
inline constexpr std::size_t kMapRowLength = 69;             // §6.1: 5 + 64 bitmap bytes
inline constexpr std::size_t kMapReferenceBitmapOffset = 4;  // §6.2: on a type-0x05 page
inline constexpr std::uint32_t kMapPagesPerReferencePage = (kPageSize - 4) * 8;  // §6.2: 32736
inline constexpr std::uint32_t kGlobalMapPage = 1;                               // §6.3
inline constexpr std::uint8_t kGlobalMapAllFree =
    0xFF;  // §6.3: a byte of the global map: 8 free pages
inline constexpr std::size_t kMapInlineBitmapLength =
    kMapRowLength - kMapInlineBitmapOffset;  // §6.2: 64

// ---- Index pages -------------------------------------------------------------------------
inline constexpr std::size_t kIdxFreeSpaceOffset = 0x02;                         // §9.1
inline constexpr std::size_t kIdxOwnerOffset = 0x04;                             // §9.1
inline constexpr std::size_t kIdxPrevPageOffset = 0x0C;                          // §9.1
inline constexpr std::size_t kIdxNextPageOffset = 0x10;                          // §9.1
inline constexpr std::size_t kIdxTailPageOffset = 0x14;                          // §9.1
inline constexpr std::size_t kIdxPrefixLengthOffset = 0x18;                      // §9.1
inline constexpr std::size_t kIdxBitmapOffset = 0x1B;                            // §9.1
inline constexpr std::size_t kIdxEntriesOffset = 0x1E0;                          // §9.1
inline constexpr std::size_t kIdxMaxEntryBytes = kPageSize - kIdxEntriesOffset;  // §9.1: 3616
inline constexpr std::size_t kIdxRowPointerLength = 4;  // §9.2: 3-byte big-endian page, 1-byte row

// ---- The system catalog -------------------------------------------------------------------
inline constexpr std::uint32_t kCatalogTdefPage = 2;                   // §7.1
inline constexpr std::int32_t kRootParentId = 0x0F000000;              // §7.3
inline constexpr std::int32_t kTablesContainerId = 0x0F000001;         // §7.3
inline constexpr std::int32_t kDatabasesContainerId = 0x0F000002;      // §7.3
inline constexpr std::int32_t kRelationshipsContainerId = 0x0F000003;  // §7.3
inline constexpr std::int32_t kMSysDbId = 0x10000000;                  // §7.3
inline constexpr std::uint32_t kObjectIdPageMask = 0x00FFFFFF;         // §7.4
inline constexpr std::uint32_t kMaxPointerPage =
    0x00FFFFFF;                                        // §6.1: a row pointer's page has 24 bits
inline constexpr std::int16_t kObjTypeTable = 1;       // §7.2
inline constexpr std::int16_t kObjTypeDatabase = 2;    // §7.2
inline constexpr std::int16_t kObjTypeContainer = 3;   // §7.2
inline constexpr std::int16_t kObjTypeLinkedOdbc = 4;  // §7.2
inline constexpr std::int16_t kObjTypeQuery = 5;       // §7.2
inline constexpr std::int16_t kObjTypeLinkedJet = 6;   // §7.2
inline constexpr std::int16_t kObjTypeMask = 0x7F;     // §7.2
inline constexpr std::uint32_t kObjFlagSystem = 0x80000000u;   // §7.3
inline constexpr std::uint32_t kObjFlagSystem2 = 0x00000002u;  // §7.3

// ---- The accounts and access-control entries of an ADOX-made database ----------------------
// The 2-byte SIDs of the ADOX sample's workgroup accounts (§7.3); which built-in account each
// one stands for is not documented (§8.4), so they are named by what the sample gives them.
inline constexpr std::uint8_t kAdoxSidObjectOwner[2] = {0x06, 0xEA};    // §8.3: containers, tables
inline constexpr std::uint8_t kAdoxSidDatabaseOwner[2] = {0x07, 0xE8};  // §8.3: MSysDb's owner
inline constexpr std::uint8_t kAdoxSidInheritor[2] = {0x06, 0xED};  // §8.4: inheritable rights only
inline constexpr std::uint8_t kAdoxSidFullRights[2] = {0x06, 0xE8};  // §8.4: the widest masks
// One row of MSysACEs: object id, account, access mask, inheritable (§8.2).
struct AdoxAce {
    std::int32_t objectId;
    const std::uint8_t* sid;  // 2 bytes
    std::int32_t accessMask;
    bool inheritable;
};
// The sixteen rows of the ADOX sample's MSysACEs, in slot order (§8.4).
inline constexpr AdoxAce kAdoxAces[16] = {
    {2, kAdoxSidDatabaseOwner, 0x00060000, false},
    {3, kAdoxSidDatabaseOwner, 0x00060000, false},
    {4, kAdoxSidDatabaseOwner, 0x00060000, false},
    {5, kAdoxSidDatabaseOwner, 0x000E0000, false},
    {kTablesContainerId, kAdoxSidInheritor, 0x000F00FE, true},
    {kTablesContainerId, kAdoxSidDatabaseOwner, 0x00060001, false},
    {kRelationshipsContainerId, kAdoxSidInheritor, 0x000F00FE, true},
    {kRelationshipsContainerId, kAdoxSidDatabaseOwner, 0x00060001, false},
    {kDatabasesContainerId, kAdoxSidDatabaseOwner, 0x00060000, false},
    {kMSysDbId, kAdoxSidDatabaseOwner, 0x0006000E, false},
    {kMSysDbId, kAdoxSidFullRights, 0x0000000E, false},
    {4, kAdoxSidFullRights, 0x00000014, false},
    {5, kAdoxSidFullRights, 0x00000014, false},
    {2, kAdoxSidFullRights, 0x00000014, false},
    {kTablesContainerId, kAdoxSidFullRights, 0x000FFEFF, true},
    {kRelationshipsContainerId, kAdoxSidFullRights, 0x000FFFFF, true},
};

// ---- Dates -------------------------------------------------------------------------------
// A Jet date is a double: days since 1899-12-30, the fraction the time of day.
inline constexpr long kUnixEpochJetDay = 25569;  // §3.9: 1970-01-01 as a Jet date's day number

}  // namespace jet::format
