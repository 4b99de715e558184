// The tests' copier in the Windows build, which runs no shell script: a Windows program that
// appends the mark written at the end of its own file (after the last "\nDERGI-MARK:") to the
// file "started" in its folder, as the tests' script does on Linux.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

int main() {
    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), DWORD(self.size())));
    const std::filesystem::path me(self);
    std::ifstream in(me, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string tag = "\nDERGI-MARK:";
    const std::size_t at = bytes.rfind(tag);
    if (at == std::string::npos) return 2;
    std::ofstream out(me.parent_path() / "started", std::ios::binary | std::ios::app);
    out << bytes.substr(at + tag.size()) << '\n';
    return out ? 0 : 1;
}
