/*
 * Finds the tests' shared material, makes scratch folders and files, and runs outside programs
 * whose output the tests look at. The helpers for mdb-reader and Jackcess probe for what they need
 * first and answer a missing piece with empty text or -1, which lets a caller skip instead of
 * fail. When the pieces are there, they build one shell line out of shellQuote parts and give it
 * to runCommand, which collects its standard output. File helpers throw std::runtime_error or a
 * filesystem error instead, since a test cannot go on without its files.
 */
#include "testsupport/testsupport.h"

#include <stdlib.h>

#include "text/path.h"
#include "text/utf.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string_view>

namespace testsupport {

std::filesystem::path sharedDir() {
    return DERGI_SHARED_DIR;
}
std::filesystem::path corpusDir() {
    return sharedDir() / "corpus";
}
// The manifest stands for the whole corpus: a corpus folder without it counts as absent.
bool haveCorpus() {
    return std::filesystem::exists(corpusDir() / "MANIFEST.md");
}
// Only the exact text "true" counts, so CI=1 gives false. The null test comes first because a
// string_view must not be built from a null pointer.
bool corpusRequired() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}
std::filesystem::path corpusFile(const std::string& name) {
    return corpusDir() / name;
}

// Gives up with an exception after 100 names. The generator is static, so all TempDirs of a
// process draw from one sequence that is seeded once.
TempDir::TempDir() {
    // A new folder of a random name: create_directory fails where the name is taken.
    static std::mt19937_64 random{std::random_device{}()};
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate =
            base / ("dergi-test-" + std::to_string(random() % 1000000000000ull));
        std::error_code ec;
        // For a folder that is already there the call returns false without setting an error, so
        // the result has to be tested as well as ec. Either failure goes on to the next name.
        if (std::filesystem::create_directory(candidate, ec) && !ec) {
            // With no perm_options given, the permissions are replaced: the owner gets all of
            // them, group and others none.
            std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, ec);
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder under " + base.string());
}

std::filesystem::path TempDir::operator/(const std::string& name) const {
    return path_ / text::utf8Path(name);
}

// Works with error codes throughout, because an exception that leaves a destructor ends the
// program.
TempDir::~TempDir() {
    std::error_code ec;
    // Restore write permission on anything a test made read-only, so it can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    // The iterator visits what lies inside the folder, not the folder itself, which needs its own
    // write permission before its entries can be removed.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::vector<unsigned char> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held. The one test after the write also covers a file that did not open,
// since the stream is then already in a failed state.
void writeFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::filesystem::path copyInto(const std::filesystem::path& file,
                               const std::filesystem::path& dir) {
    std::filesystem::path target = dir / file.filename();
    std::filesystem::copy_file(file, target, std::filesystem::copy_options::overwrite_existing);
    // copy_file takes the permissions of the source along, so the copy of a read-only fixture
    // could not be changed without this.
    std::filesystem::permissions(
        target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::add);
    return target;
}

std::filesystem::path mdbReaderModules() {
    std::vector<std::filesystem::path> candidates;
    if (const char* env = std::getenv("NODE_PATH")) candidates.emplace_back(env);
    candidates.emplace_back(std::filesystem::path(DERGI_SOURCE_DIR) / "build" / "node" /
                            "node_modules");
    // A folder counts only if it holds mdb-reader itself, so a NODE_PATH set for other modules
    // falls through to the one under build/node.
    for (const auto& c : candidates)
        if (std::filesystem::exists(c / "mdb-reader" / "package.json")) return c;
    return {};
}

// TZ=UTC keeps the dump independent of the machine's time zone. A non-zero exit status gives empty
// text even if something was printed, so a partial dump is not returned.
std::string mdbReaderDump(const std::filesystem::path& file) {
    std::filesystem::path modules = mdbReaderModules();
    std::filesystem::path script = sharedDir() / "tools" / "mdbreader-dump.cjs";
    if (modules.empty() || !std::filesystem::exists(script)) return {};
    std::string out;
    int status = runCommand("TZ=UTC NODE_PATH=" + shellQuote(modules.string()) + " node " +
                                shellQuote(script.string()) + " " + shellQuote(file.string()) +
                                " 2>/dev/null",
                            &out);
    return status == 0 ? out : std::string();
}

std::string jackcessClassPath() {
    const std::filesystem::path jar = sharedDir() / "tools" / "jackcess" / "jackcess.jar";
    const std::filesystem::path libraries[] = {"/usr/share/java/commons-lang3.jar",
                                               "/usr/share/java/commons-logging.jar"};
    if (!std::filesystem::exists(jar)) return {};
    std::string path = jar.string();
    for (const std::filesystem::path& l : libraries) {
        if (!std::filesystem::exists(l)) return {};
        path += ":" + l.string();
    }
    // Asked last, as it starts a shell while the checks above only look at files.
    if (runCommand("command -v java >/dev/null 2>&1") != 0) return {};
    return path;
}

int runJackcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                std::string* output, const std::string& input) {
    const std::string classPath = jackcessClassPath();
    if (classPath.empty()) return -1;
    std::string command = "java -cp " + shellQuote(classPath) + " " + shellQuote(program.string());
    for (const std::string& a : args) command += " " + shellQuote(a);
    if (input.empty()) return runCommand(command, output);
    // runCommand only reads from its command, so the input goes through a file and a redirection.
    // The folder lives until the function returns, which is after the command has ended.
    TempDir dir;
    const std::filesystem::path in = dir / "input.txt";
    writeFile(in, std::vector<unsigned char>(input.begin(), input.end()));
    return runCommand(command + " <" + shellQuote(in.string()), output);
}

std::filesystem::path jackcessProgram(const std::string& name) {
    return std::filesystem::path(DERGI_SOURCE_DIR) / "testsupport" / "jackcess" / name;
}

bool haveMdbTools() {
    return runCommand("command -v mdb-export >/dev/null 2>&1") == 0;
}

// Returns -1 when no shell could be started or the command was ended by a signal. A program the
// shell cannot find is an ordinary exit status, 127 in sh.
int runCommand(const std::string& command, std::string* output) {
#ifdef _WIN32
    // cmd.exe /c takes the outer quotes off a line that starts with one: wrapped in a pair
    // of its own, the command keeps the quotes of its program and arguments. The wide form,
    // so that a UTF-8 file name (Turkish letters) does not pass through the ANSI code page.
    const std::u16string wide = text::utf8ToUtf16("\"" + command + "\"");
    FILE* pipe = _wpopen(reinterpret_cast<const wchar_t*>(wide.c_str()), L"rb");
#else
    FILE* pipe = popen(command.c_str(), "r");
#endif
    if (!pipe) return -1;
    // Read to the end even when the caller wants no output: a command that fills the pipe would
    // otherwise wait or be cut off.
    std::string text;
    char buffer[65536];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    if (output) *output = std::move(text);
#ifdef _WIN32
    return _pclose(pipe);
#else
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

const char* nullDevice() {
#ifdef _WIN32
    return "NUL";
#else
    return "/dev/null";
#endif
}

std::string shellQuote(const std::string& s) {
#ifdef _WIN32
    // cmd.exe: double quotes; a file name holds none.
    return "\"" + s + "\"";
#endif
    // Within single quotes sh takes everything literally but the quote itself. So each one closes
    // the text, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

}  // namespace testsupport
