/*
 * Collects the program's arguments without its name; on Windows it also sets up the output
 * streams, so the call has to come before anything is printed.
 */
#include "dergi/utf8main.h"

#include "text/utf.h"

#ifdef _WIN32
// windows.h comes first: shellapi.h needs what it declares.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cwchar>
#endif

namespace dergi {

std::vector<std::string> utf8Arguments(int argc, char** argv) {
#ifdef _WIN32
    (void)argc;
    (void)argv;
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return args;
    for (int i = 1; i < count; ++i) {
        const wchar_t* w = wide[i];
        args.push_back(text::utf16ToUtf8(std::u16string(w, w + wcslen(w))));
    }
    // The whole array is one block, freed with a single LocalFree once each argument has been
    // copied into args.
    LocalFree(wide);
    return args;
#else
    return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

}  // namespace dergi
