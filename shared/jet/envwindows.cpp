// The platform layer on Windows: CreateFileW handles (always binary; every path UTF-16),
// positioned ReadFile/WriteFile, FlushFileBuffers, LockFileEx byte-range locks, MoveFileExW.
// Windows' own error codes are mapped onto the errno numbers that the engine tests.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "jet/env.h"
#include "jet/localtime.h"

namespace jet {

namespace {

// A handle with the access it was opened with (an exclusive lock asks for write access,
// as on POSIX, so that a read-only open never holds the writers' lock).
struct WinFile {
    HANDLE handle;
    bool writable;
};

WinFile* fileOf(Env::Handle h) {
    return reinterpret_cast<WinFile*>(h);
}

int errnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_NAME:
            return ENOENT;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return EACCES;
        case ERROR_WRITE_PROTECT:
        case ERROR_NOT_READY:  // an empty drive, a disc being changed
            return EROFS;
        case ERROR_LOCK_VIOLATION:
        case ERROR_IO_PENDING:
            return EAGAIN;
        case ERROR_INVALID_HANDLE:
            return EBADF;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_FUNCTION:
            return ENOLCK;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        default:
            return EIO;
    }
}

int lastError() {
    return errnoOf(GetLastError());
}

OVERLAPPED at(std::uint64_t offset) {
    OVERLAPPED o{};
    o.Offset = DWORD(offset & 0xFFFFFFFFu);
    o.OffsetHigh = DWORD(offset >> 32);
    return o;
}

bool isDirectory(const std::filesystem::path& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

Env::Info infoOf(const BY_HANDLE_FILE_INFORMATION& fi, DWORD type) {
    Env::Info info;
    if (fi.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        info.kind = Env::Kind::Directory;
    else
        info.kind = type == FILE_TYPE_DISK ? Env::Kind::Regular : Env::Kind::Other;
    info.size = (std::uint64_t(fi.nFileSizeHigh) << 32) | fi.nFileSizeLow;
    info.device = fi.dwVolumeSerialNumber;
    info.node = (std::uint64_t(fi.nFileIndexHigh) << 32) | fi.nFileIndexLow;
    info.links = fi.nNumberOfLinks;
    // 100-nanosecond ticks since 1601: only compared, never shown.
    info.modified = std::int64_t((std::uint64_t(fi.ftLastWriteTime.dwHighDateTime) << 32) |
                                 fi.ftLastWriteTime.dwLowDateTime);
    return info;
}

class WindowsEnv final : public Env {
  public:
    int open(const std::filesystem::path& path, Open how, Handle& out) override {
        DWORD access = GENERIC_READ, disposition = OPEN_EXISTING, flags = FILE_ATTRIBUTE_NORMAL;
        switch (how) {
            case Open::Read:
                break;
            case Open::ReadNoLink:
                // The reparse point itself is opened, not what it names, and then refused.
                flags |= FILE_FLAG_OPEN_REPARSE_POINT;
                break;
            case Open::ReadWrite:
                access |= GENERIC_WRITE;
                break;
            case Open::CreateNew:
                // CREATE_NEW fails on any name that exists, a reparse point that names nothing
                // included; the flag keeps one from being followed in any case.
                access |= GENERIC_WRITE;
                disposition = CREATE_NEW;
                flags |= FILE_FLAG_OPEN_REPARSE_POINT;
                break;
            case Open::CreateOrTruncate:
                access |= GENERIC_WRITE;
                disposition = CREATE_ALWAYS;
                break;
        }
        // Other programs may read, write, rename and remove the file while it is open, as on
        // POSIX; the byte-range locks, not sharing modes, keep them in step.
        HANDLE h = CreateFileW(path.c_str(), access,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               disposition, flags, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            DWORD error = GetLastError();
            if (error == ERROR_ACCESS_DENIED && isDirectory(path)) return EISDIR;
            return errnoOf(error);
        }
        if (how == Open::ReadNoLink) {
            BY_HANDLE_FILE_INFORMATION fi{};
            if (!GetFileInformationByHandle(h, &fi) ||
                (fi.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                CloseHandle(h);
                return ELOOP;
            }
        }
        out = reinterpret_cast<Handle>(new WinFile{h, how != Open::Read});
        return 0;
    }

    void close(Handle file) override {
        if (file == kNoHandle) return;
        WinFile* f = fileOf(file);
        CloseHandle(f->handle);
        delete f;
    }

    int info(Handle file, Info& out) override {
        BY_HANDLE_FILE_INFORMATION fi{};
        HANDLE h = fileOf(file)->handle;
        if (!GetFileInformationByHandle(h, &fi)) return lastError();
        out = infoOf(fi, GetFileType(h));
        return 0;
    }

    int pathInfo(const std::filesystem::path& path, Info& out) override {
        // No access asked, so that any file (and a folder: backup semantics) can be examined.
        HANDLE h =
            CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return lastError();
        BY_HANDLE_FILE_INFORMATION fi{};
        int r = GetFileInformationByHandle(h, &fi) ? 0 : lastError();
        if (r == 0) out = infoOf(fi, GetFileType(h));
        // A file deleted while another program holds it open keeps its name until the last
        // handle goes; it is gone all the same.
        FILE_STANDARD_INFO standard{};
        if (r == 0 &&
            GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard) &&
            standard.DeletePending)
            r = ENOENT;
        CloseHandle(h);
        return r;
    }

    int entryInfo(const std::filesystem::path& path, Info& out) override {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return lastError();
        if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            out = Info{};
            out.kind = Kind::Other;
            out.link = true;
            return 0;
        }
        if (int r = pathInfo(path, out)) return r;
        out.link = false;
        return 0;
    }

    int readAt(Handle file, std::uint64_t offset, void* buffer, std::size_t length,
               std::size_t& done) override {
        done = 0;
        auto* bytes = static_cast<std::uint8_t*>(buffer);
        while (done < length) {
            OVERLAPPED o = at(offset + done);
            DWORD want = DWORD(std::min<std::size_t>(length - done, 1u << 30)), got = 0;
            if (!ReadFile(fileOf(file)->handle, bytes + done, want, &got, &o)) {
                DWORD error = GetLastError();
                if (error == ERROR_HANDLE_EOF) break;
                return errnoOf(error);
            }
            if (got == 0) break;
            done += got;
        }
        return 0;
    }

    int writeAt(Handle file, std::uint64_t offset, const void* data, std::size_t length) override {
        std::size_t done = 0;
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        while (done < length) {
            OVERLAPPED o = at(offset + done);
            DWORD want = DWORD(std::min<std::size_t>(length - done, 1u << 30)), put = 0;
            if (!WriteFile(fileOf(file)->handle, bytes + done, want, &put, &o)) {
                DWORD error = GetLastError();
                return error == ERROR_ACCESS_DENIED ? EBADF : errnoOf(error);
            }
            done += put;
        }
        return 0;
    }

    int truncate(Handle file, std::uint64_t size) override {
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = LONGLONG(size);
        return SetFileInformationByHandle(fileOf(file)->handle, FileEndOfFileInfo, &end, sizeof end)
                   ? 0
                   : lastError();
    }

    int sync(Handle file, Sync) override {
        // FlushFileBuffers writes contents and attributes alike.
        return FlushFileBuffers(fileOf(file)->handle) ? 0 : lastError();
    }

    // Windows has no folder sync: names are made durable by MoveFileExW's write-through and
    // by the file system's own journal.
    int syncFolder(const std::filesystem::path&) override { return 0; }

    int lock(Handle file, std::uint64_t offset, std::uint64_t length, LockMode mode,
             bool wait) override {
        WinFile* f = fileOf(file);
        if (mode == LockMode::Exclusive && !f->writable) return EBADF;
        DWORD flags = (mode == LockMode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) |
                      (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
        OVERLAPPED o = at(offset);
        if (LockFileEx(f->handle, flags, 0, DWORD(length & 0xFFFFFFFFu), DWORD(length >> 32), &o))
            return 0;
        return lastError();
    }

    int unlock(Handle file, std::uint64_t offset, std::uint64_t length) override {
        OVERLAPPED o = at(offset);
        return UnlockFileEx(fileOf(file)->handle, 0, DWORD(length & 0xFFFFFFFFu),
                            DWORD(length >> 32), &o)
                   ? 0
                   : lastError();
    }

    int linkNew(const std::filesystem::path& from, const std::filesystem::path& to) override {
        // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` exists: it never replaces.
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
        return lastError();
    }

    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        if (MoveFileExW(from.c_str(), to.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return 0;
        return lastError();
    }

    int remove(const std::filesystem::path& path) override {
        return DeleteFileW(path.c_str()) ? 0 : lastError();
    }

    // Windows has no file without a name; a hidden one that is marked for deletion stands in:
    // a process killed before linkAnonymous leaves nothing, since closing the handle deletes it.
    int createAnonymous(const std::filesystem::path& folder, Handle& out) override {
        static std::atomic<unsigned> serial{0};
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::filesystem::path temp =
                folder / (L".dergi-anonymous-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(serial++));
            HANDLE h = CreateFileW(temp.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                   FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_HIDDEN, nullptr);
            if (h == INVALID_HANDLE_VALUE) {
                if (GetLastError() == ERROR_FILE_EXISTS) continue;
                return lastError();
            }
            FILE_DISPOSITION_INFO dispose{};
            dispose.DeleteFile = TRUE;
            if (!SetFileInformationByHandle(h, FileDispositionInfo, &dispose, sizeof dispose)) {
                CloseHandle(h);
                DeleteFileW(temp.c_str());
                return EOPNOTSUPP;  // the temporary name of the caller's own stands in
            }
            out = reinterpret_cast<Handle>(new WinFile{h, true});
            return 0;
        }
        return EEXIST;
    }

    int linkAnonymous(Handle file, const std::filesystem::path& to) override {
        HANDLE h = fileOf(file)->handle;
        FILE_DISPOSITION_INFO keep{};
        keep.DeleteFile = FALSE;
        if (!SetFileInformationByHandle(h, FileDispositionInfo, &keep, sizeof keep))
            return lastError();
        const std::wstring name = std::filesystem::absolute(to).wstring();
        std::vector<std::uint8_t> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
        auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
        rename->ReplaceIfExists = FALSE;  // never replaces: EEXIST when `to` exists
        rename->RootDirectory = nullptr;
        rename->FileNameLength = DWORD(name.size() * sizeof(wchar_t));
        std::memcpy(rename->FileName, name.c_str(), name.size() * sizeof(wchar_t));
        int r = SetFileInformationByHandle(h, FileRenameInfo, rename, DWORD(buffer.size()))
                    ? 0
                    : lastError();
        if (r != 0) {
            FILE_DISPOSITION_INFO dispose{};
            dispose.DeleteFile = TRUE;  // back to nameless: gone at close
            SetFileInformationByHandle(h, FileDispositionInfo, &dispose, sizeof dispose);
            return r;
        }
        SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
        return FlushFileBuffers(h) ? 0 : lastError();
    }

    long nameLimitBeside(const std::filesystem::path& file) override {
        // The volume's limit counts UTF-16 units and the engine compares a name's UTF-8
        // length, which is never smaller: at worst a name is shortened that need not be.
        // The folder itself is asked (by a handle), not its drive's root: that is the volume
        // the name goes onto, mount points included, and it needs no access to the device.
        const std::filesystem::path folder = file.parent_path();
        const std::wstring name = folder.empty() ? std::wstring(L".") : folder.wstring();
        HANDLE dir = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (dir == INVALID_HANDLE_VALUE) return 255;
        DWORD limit = 0;
        const BOOL ok =
            GetVolumeInformationByHandleW(dir, nullptr, 0, nullptr, &limit, nullptr, nullptr, 0);
        CloseHandle(dir);
        return ok && limit > 0 ? long(limit) : 255;
    }

    bool processAlive(long pid) override {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
        if (!process) return GetLastError() == ERROR_ACCESS_DENIED;  // running, but not ours to ask
        DWORD code = 0;
        bool alive = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
        CloseHandle(process);
        return alive;
    }

    long processId() override { return long(GetCurrentProcessId()); }

    std::string describe(int error) override { return std::strerror(error); }
};

}  // namespace

std::tm localTime(std::time_t t) {
    std::tm local{};
    localtime_s(&local, &t);
    return local;
}

Env& Env::platform() {
    static WindowsEnv env;
    return env;
}

}  // namespace jet
