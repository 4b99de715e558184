// Page 0: recognising a Jet 4 file and reading the database-wide fields of its header.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "jet/format.h"

namespace jet {

class PageFile;

struct DbHeader {
    std::uint8_t version = 0;
    std::uint32_t pageKey = 0;  // non-zero: pages are RC4-encoded
    std::uint16_t codePage = 0;
    std::uint16_t sortOrder = 0;
    std::uint8_t sortVersion = 0;
    double creationDate = 0;  // Jet date
    bool hasPassword = false;
    // Page 0 with its masked region decoded.
    std::array<std::uint8_t, format::kPageSize> page{};
};

// The constant 128-byte mask of the header region (RC4 keystream of the fixed header key).
const std::array<std::uint8_t, format::kHdrMaskedLength>& headerMask();

// Reads and checks page 0. Throws Corrupt for a file that is not a Jet database (empty,
// short, wrong signature) and Unsupported, naming the kind, for Jet 3, ACE and
// password-protected Jet 4 files.
DbHeader readHeader(PageFile& file);

// Decodes the password area of a decoded header page: the stored password, empty if none.
std::u16string headerPassword(const std::uint8_t* decodedPage);

}  // namespace jet
