// What the write-path fuzz targets share: a folder of their own for the files they change (a
// change needs a real folder for its journal), whole-file reads, the structural check, and
// damage made to a sound database from the input's bytes.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "jet/check.h"
#include "jet/database.h"
#include "jet/types.h"

namespace fuzzsupport {

namespace fs = std::filesystem;

// A folder for this process, in /dev/shm where there is one.
inline fs::path workDir(const std::string& target) {
    fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path dir = base / ("dergi-" + target + "-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

inline std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeAll(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Whether the structural check finds no problem; with `show`, the problems go to stderr.
inline bool sound(const fs::path& path, bool show = false) {
    jet::Database db(path, jet::Database::Access::ReadOnly);
    jet::CheckReport report = jet::checkDatabase(db);
    if (show)
        for (const auto& p : report.problems) std::fprintf(stderr, "problem: %s\n", p.c_str());
    return report.ok();
}

// Applies `count` damages of 4 bytes each from `data` to a database image: a page (modulo
// the image's pages), an offset in it (two bytes, modulo the page size) and a byte to XOR in.
inline void damage(std::string& image, const std::uint8_t* data, std::size_t count) {
    const std::size_t pages = image.size() / jet::format::kPageSize;
    for (std::size_t d = 0; d < count && pages; ++d, data += 4) {
        const std::size_t page = data[0] % pages;
        const std::size_t offset =
            (std::size_t(data[1]) | (std::size_t(data[2]) << 8)) % jet::format::kPageSize;
        image[page * jet::format::kPageSize + offset] ^= char(data[3]);
    }
}

}  // namespace fuzzsupport
