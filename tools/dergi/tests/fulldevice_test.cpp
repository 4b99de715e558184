// Every command with its standard output on a full device: what it prints is lost, so it
// says so on standard error and exits 1; a command that prints nothing still succeeds.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "catalogue/records.h"
#include "dergi/commands.h"
#include "dergi/usage.h"
#include "testsupport/testsupport.h"

namespace {

namespace fs = std::filesystem;

TEST(FullDevice, EveryCommandReportsTheLostOutput) {
#ifdef _WIN32
    GTEST_SKIP() << "no full device here (windows.sh --test writes dergi.exe's output into "
                    "/dev/full under Wine)";
#else
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    testsupport::TempDir dir;
    const fs::path katalog = dir / "katalog";
    fs::create_directory(katalog);
    const std::string issue = (katalog / "125.mdb").string();
    catalogue::createIssueDatabase(issue);
    // More than fits in one buffer of output, so that the write fails before the end too.
    const std::string csv = (dir / "rows.csv").string();
    {
        std::ofstream rows(csv, std::ios::binary);
        rows << "progad,aciklama\n";
        for (int i = 0; i < 600; ++i)
            rows << "Program " << i << "," << std::string(200, char('a' + i % 26)) << "\n";
    }
    {
        std::ofstream one((dir / "one.csv").string(), std::ios::binary);
        one << "progad,aciklama\nTek,bir\n";
    }
    const std::string fresh = (dir / "yeni.mdb").string();
    const std::string k = katalog.string();

    // Each command's lines, in the order they run; `prints`: whether it writes to standard
    // output at all.
    struct Case {
        std::vector<std::string> args;
        bool prints;
    };
    const std::map<std::string, std::vector<Case> > cases = {
        {"tables", {{{"tables", issue}, true}, {{"tables", "--all", issue}, true}}},
        {"dump", {{{"dump", issue}, true}, {{"dump", issue, "tbldata"}, true}}},
        {"export", {{{"export", issue, "tbldata"}, true}}},
        {"create", {{{"create", fresh}, false}}},
        {"add", {{{"add", fresh, "Ad", "Açıklama"}, false}}},
        {"change", {{{"change", fresh, "Ad", "Yeni Ad", "Yeni açıklama"}, false}}},
        {"delete", {{{"delete", issue, "Program 599"}, false}}},
        {"import", {{{"import", fresh, (dir / "one.csv").string()}, true}}},
        {"check", {{{"check", issue}, true}, {{"check", "--verbose", issue}, true}}},
        {"accept", {{{"accept", issue}, true}}},
        {"list",
         {{{"list", k}, true}, {{"list", "--csv", k}, true}, {{"list", "--json", k}, true}}},
        {"search", {{{"search", k, "program"}, true}, {{"search", "--json", k, "1"}, true}}},
        {"issues", {{{"issues", k}, true}}},
        {"index", {{{"index", k}, true}}},
        {"html", {{{"html", k, (dir / "site").string()}, false}}},
    };
    const std::string tool = testsupport::shellQuote(DERGI_TOOL_PATH);
    const std::string errFile = (dir / "err.txt").string();
    const auto run = [&](const std::vector<std::string>& args, int status, bool reported) {
        std::string line = tool;
        for (const std::string& a : args) line += " " + testsupport::shellQuote(a);
        EXPECT_EQ(testsupport::runCommand(line + " >/dev/full 2>" + errFile), status) << line;
        std::ifstream in(errFile, std::ios::binary);
        const std::string err((std::istreambuf_iterator<char>(in)), {});
        if (reported)
            EXPECT_EQ(err, "dergi: write error on standard output: No space left on device\n")
                << line;
        else
            EXPECT_EQ(err, "") << line;
    };
    ASSERT_EQ(testsupport::runCommand(tool + " import " + testsupport::shellQuote(issue) + " " +
                                      testsupport::shellQuote(csv) + " >/dev/null"),
              0);
    run({"--help"}, 1, true);
    run({"--version"}, 1, true);
    for (const dergi::CommandInfo& command : dergi::commands()) {
        const std::string name(command.name);
        run({name, "--help"}, 1, true);
        const auto found = cases.find(name);
        if (found == cases.end()) {
            ADD_FAILURE() << "no full-device case for the command " << name;
            continue;
        }
        for (const Case& c : found->second) run(c.args, c.prints ? 1 : 0, c.prints);
    }
    // Wrong use prints only on standard error, which still works.
    std::string out;
    EXPECT_EQ(testsupport::runCommand(tool + " frob >/dev/full 2>/dev/null"), 2);
    // What the commands wrote is all there: the import above went through.
    EXPECT_EQ(testsupport::runCommand(
                  tool + " export " + testsupport::shellQuote(fresh) + " tbldata", &out),
              0);
    EXPECT_EQ(out, "progad,aciklama\r\nYeni Ad,Yeni açıklama\r\nTek,bir\r\n");
#endif
}

}  // namespace
