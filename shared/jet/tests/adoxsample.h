// The ADOX sample (../shared/corpus/jackcess-emptyJet4.mdb), the empty database Jet's own
// provider made, page by page: the page and row builders are held against it byte for byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>

#include "jet/format.h"
#include "jet/pagebuild.h"

namespace jet {

// Page `n` of the sample, or nothing where the corpus is not at hand.
inline std::optional<Page> samplePage(std::uint32_t n) {
    std::ifstream in(std::filesystem::path(DERGI_SHARED_DIR) / "corpus" / "jackcess-emptyJet4.mdb",
                     std::ios::binary);
    Page page;
    if (!in.seekg(std::streamoff(n) * std::streamoff(format::kPageSize)) ||
        !in.read(reinterpret_cast<char*>(page.data()), std::streamsize(page.size())))
        return std::nullopt;
    return page;
}

}  // namespace jet
