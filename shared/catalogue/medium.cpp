/*
 * Tells whether a folder lies on an optical disc, from the drive type on Windows and the
 * file-system type on Linux; elsewhere the answer is false.
 */
#include "medium.h"

#ifdef _WIN32
#include <windows.h>
#elif defined(__linux__)
#include <sys/statfs.h>
#endif

namespace catalogue {

#ifdef _WIN32

bool onOpticalDisc(const std::filesystem::path& folder) {
    wchar_t volume[MAX_PATH + 1];
    // GetDriveTypeW wants a volume's root, so the folder is first reduced to it; failure counts as
    // no disc.
    if (!GetVolumePathNameW(folder.c_str(), volume, MAX_PATH + 1)) return false;
    return GetDriveTypeW(volume) == DRIVE_CDROM;
}

#elif defined(__linux__)

namespace {
// The file-system types that statfs gives for the disc formats.
constexpr long kIso9660FileSystem = 0x9660;
constexpr long kUdfFileSystem = 0x15013346;
}  // namespace

bool onOpticalDisc(const std::filesystem::path& folder) {
    struct statfs about;
    if (::statfs(folder.c_str(), &about) != 0) return false;
    const long type = static_cast<long>(about.f_type);
    return type == kIso9660FileSystem || type == kUdfFileSystem;
}

#else

bool onOpticalDisc(const std::filesystem::path&) {
    return false;
}

#endif

}  // namespace catalogue
