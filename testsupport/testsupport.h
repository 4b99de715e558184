// Helpers shared by the tests: the corpus beside the project, temporary folders, copies.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The folder of shared material beside the project (../shared), and its corpus.
std::filesystem::path sharedDir();
std::filesystem::path corpusDir();
// True when the corpus is present; tests that need it call GTEST_SKIP otherwise.
bool haveCorpus();
// True under CI=true: the continuous integration's runs always have the corpus beside the
// project, so there a lost corpus fails the tests that need it instead of skipping them.
bool corpusRequired();
std::filesystem::path corpusFile(const std::string& name);

// A fresh temporary folder, removed with everything in it when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const;  // `name` is UTF-8

  private:
    std::filesystem::path path_;
};

std::vector<unsigned char> readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);
// Copies a file into `dir` (fixtures are copied before they are changed) and returns the copy.
std::filesystem::path copyInto(const std::filesystem::path& file, const std::filesystem::path& dir);

// The node_modules folder that holds mdb-reader (NODE_PATH, else the one scripts/setup.sh
// installs under build/node), or empty when mdb-reader is not installed.
std::filesystem::path mdbReaderModules();
// The mdb-reader dump of a file (the corpus's JSON conventions), or empty text when
// node or mdb-reader is missing.
std::string mdbReaderDump(const std::filesystem::path& file);
// True when the mdbtools commands are on the PATH.
bool haveMdbTools();
// Why the Windows build's tests go without the independent readers.
inline constexpr const char kNoReadersOnWindows[] =
    "mdbtools and mdb-reader are Linux programs here, which a Windows program does not find "
    "(windows.sh --test has both read files that the Windows dergi.exe wrote)";

// Jackcess, the oracle that keeps indexes (../shared/tools/jackcess): the class path of its jar
// and the libraries it needs, or empty text when Java, the jar or a library is missing.
std::string jackcessClassPath();
// Runs the single-file Java program `program` (a path) against Jackcess with `args`; returns its
// exit status and fills `output` with its standard output (standard error goes to the test's).
// Returns -1 without running anything when jackcessClassPath() is empty.
// `input`, when not empty, is the program's standard input.
int runJackcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                std::string* output = nullptr, const std::string& input = {});
// The project's own Java programs for Jackcess (testsupport/jackcess).
std::filesystem::path jackcessProgram(const std::string& name);
// Why a test that needs Jackcess is skipped.
inline constexpr const char kNoJackcess[] =
    "Jackcess is not available (java, ../shared/tools/jackcess/jackcess.jar, "
    "/usr/share/java/commons-lang3.jar and commons-logging.jar; scripts/setup.sh installs "
    "the Debian packages)";

// Runs a shell command, returns its exit status and fills `output` with its standard output.
int runCommand(const std::string& command, std::string* output = nullptr);
// Quotes a string for the shell (sh, or cmd.exe on Windows).
std::string shellQuote(const std::string& s);
// The shell's name of the null device, for redirections ("/dev/null", "NUL" on Windows).
const char* nullDevice();

}  // namespace testsupport

// Skips a test that needs the corpus where it is absent; under CI=true its absence is a
// failure (corpusRequired).
#define REQUIRE_CORPUS()                                                                   \
    do {                                                                                   \
        if (!::testsupport::haveCorpus()) {                                                \
            if (::testsupport::corpusRequired())                                           \
                FAIL() << "corpus not found at " << ::testsupport::corpusDir().string()    \
                       << " (CI=true: the corpus must be there)";                          \
            GTEST_SKIP() << "corpus not found at " << ::testsupport::corpusDir().string(); \
        }                                                                                  \
    } while (0)
