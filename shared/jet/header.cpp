#include "jet/header.h"

#include <cmath>
#include <cstring>

#include "jet/bytes.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/pagefile.h"
#include "jet/rc4.h"

namespace jet {

const std::array<std::uint8_t, format::kHdrMaskedLength>& headerMask() {
    // RC4 run over zeros leaves the bare key stream, so XOR with this array masks or unmasks
    // alike. It is computed once, on first use.
    static const std::array<std::uint8_t, format::kHdrMaskedLength> mask = [] {
        std::array<std::uint8_t, format::kHdrMaskedLength> m{};
        rc4Apply(format::kHdrMaskKey, 4, m.data(), m.size());
        return m;
    }();
    return mask;
}

// Expects a page whose masked range is already decoded. The password is XORed with the whole days
// of the creation date, four little-endian bytes repeated: date 36526.5 gives 0x8EAE, so code
// units 0, 2, 4 are XORed with 0x8EAE and units 1, 3, 5 with 0.
std::u16string headerPassword(const std::uint8_t* page) {
    double date = readF64(page + format::kHdrCreationDateOffset);
    std::uint32_t dateMask = 0;
    // Converting a NaN or out-of-range double to an integer is undefined, so such a date leaves
    // the mask at zero.
    if (std::isfinite(date) && date > -2147483648.0 && date < 2147483647.0)
        dateMask = std::uint32_t(std::int32_t(std::floor(date)));
    std::uint8_t maskBytes[4];
    writeU32(maskBytes, dateMask);
    std::u16string password;
    for (std::size_t i = 0; i + 1 < format::kHdrPasswordLength; i += 2) {
        std::uint8_t lo = page[format::kHdrPasswordOffset + i] ^ maskBytes[i % 4];
        std::uint8_t hi = page[format::kHdrPasswordOffset + i + 1] ^ maskBytes[(i + 1) % 4];
        char16_t c = char16_t(lo | (hi << 8));
        // A zero unit after unmasking ends the password; at the first position it means there is
        // none.
        if (c == 0) break;
        password.push_back(c);
    }
    return password;
}

DbHeader readHeader(PageFile& file) {
    DbHeader h;
    std::size_t n = file.readRaw(0, h.page.data(), h.page.size());
    const std::string name = file.name();
    if (n == 0) fail(ErrorCode::Corrupt, name + ": the file is empty, not a Jet database");
    if (n < format::kHdrSignatureBytes ||
        std::memcmp(h.page.data() + format::kHdrMagicOffset, format::kMagicPrefix,
                    format::kMagicPrefixLength) != 0) {
        // n may be smaller than the signature here, so the four bytes are checked for before they
        // are read.
        if (n >= 4 && readU32(h.page.data()) == format::kCompoundFileSignature)
            fail(ErrorCode::Unsupported,
                 name + ": an encrypted Office file (an ACE database with a password)");
        fail(ErrorCode::Corrupt, name + ": not a Jet database (no Jet signature)");
    }
    const char* magic = reinterpret_cast<const char*>(h.page.data() + format::kHdrMagicOffset);
    h.version = h.page[format::kHdrVersionOffset];
    if (std::memcmp(magic, format::kAceMagic, format::kMagicLength) == 0)
        fail(ErrorCode::Unsupported,
             name + ": an ACE (Access 2007 or later, .accdb) database; only Jet 4 files are read");
    if (std::memcmp(magic, format::kJetMagic, format::kMagicLength) != 0)
        fail(ErrorCode::Corrupt, name + ": not a Jet database (unknown signature)");
    if (h.version == format::kVersionJet3)
        fail(ErrorCode::Unsupported,
             name + ": a Jet 3 (Access 97) database; only Jet 4 files are read");
    if (h.version != format::kVersionJet4)
        fail(ErrorCode::Unsupported, name + ": unknown Jet version " + std::to_string(h.version));
    // Tested after the signature and version, so a short file of another format gets the more
    // telling message.
    if (n < format::kPageSize) fail(ErrorCode::Corrupt, name + ": the header page is cut short");

    const auto& mask = headerMask();
    for (std::size_t i = 0; i < mask.size(); ++i) h.page[format::kHdrMaskedStart + i] ^= mask[i];
    const std::uint8_t* p = h.page.data();
    h.codePage = readU16(p + format::kHdrCodePageOffset);
    h.pageKey = readU32(p + format::kHdrDbKeyOffset);
    h.sortOrder = readU16(p + format::kHdrSortOrderOffset);
    h.sortVersion = p[format::kHdrSortVersionOffset];
    h.creationDate = readF64(p + format::kHdrCreationDateOffset);
    h.hasPassword = !headerPassword(p).empty();
    if (h.hasPassword)
        fail(ErrorCode::Unsupported, name + ": the database is protected by a password");
    return h;
}

}  // namespace jet
