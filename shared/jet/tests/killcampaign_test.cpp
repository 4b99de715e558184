// The killed-writer campaign: writers of create, add, change, delete and import killed at
// every write and sync point, and at random moments from outside, leave a file that opens,
// checks sound and holds the state before a change or after it, never a mix.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <random>
#include <thread>

#include "jet/check.h"
#include "jet/dao.h"
#include "jet/database.h"
#include "jet/format.h"
#include "jet/journal.h"
#include "jet/rows.h"
#include "jet/testhooks.h"
#include "jet/tests/support/writetest.h"
#include "testsupport/child.h"
#include "testsupport/testsupport.h"
#include "text/path.h"
#include "text/utf.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::u16string>;

std::u16string u16(const std::string& s) {
    return text::utf8ToUtf16(s);
}

// One step of the writers' work, applied to the file and to a model of its names.
struct Step {
    // Twice: two records added through one open, each its own change (where journals are kept,
    // the second is written into the journal the first one kept).
    enum Kind { Add, Change, Delete, Import, Twice } kind;
    std::u16string name;  // added, changed or deleted
    std::u16string to;    // the new name of a change; the second record of Twice
    int rows = 0;         // of an import
};

// A fixed mix of steps over a table whose rows are named "R<i>"; a change grows its row to
// 255 characters, so that rows move to other pages, and an import fills new pages.
std::vector<Step> steps(int count) {
    std::vector<Step> out;
    for (int i = 0; i < count; ++i) {
        const std::u16string n = u16("S" + std::to_string(i));
        switch (i % 4) {
            case 0:
                out.push_back({Step::Add, n, {}, 0});
                break;
            case 1:
                out.push_back(
                    {Step::Change, u16("R" + std::to_string(i)), u16("C" + std::to_string(i)), 0});
                break;
            case 2:
                out.push_back({Step::Delete, u16("R" + std::to_string(i + 1)), {}, 0});
                break;
            default:
                out.push_back({Step::Import, n, {}, 25});
                break;
        }
    }
    return out;
}

void applyToFile(const fs::path& path, const Step& s) {
    if (s.kind == Step::Add) return writetest::addRow(path, s.name, std::u16string(120, u'ş'));
    if (s.kind == Step::Twice) {
        jet::dao::Database db(path);
        for (const std::u16string& name : {s.name, s.to}) {
            auto rs = db.OpenRecordset(u"tbldata");
            rs->AddNew();
            rs->Fields(u"progad").setValue(name);
            rs->Fields(u"aciklama").setValue(std::u16string(150, u'ğ'));
            rs->Update();
        }
        return;
    }
    if (s.kind == Step::Import) {
        jet::Database db(path);
        std::vector<std::vector<jet::Value>> rows;
        for (int r = 0; r < s.rows; ++r) {
            std::vector<jet::Value> row(2);
            for (auto& v : row) v.type = jet::format::kTypeText, v.isNull = false;
            row[0].text = s.name + u"-" + u16(std::to_string(r));
            row[1].text = std::u16string(200, u'ı');
            rows.push_back(row);
        }
        jet::appendRows(db, u"tbldata", rows);
        return;
    }
    jet::dao::Database db(path);
    auto rs = db.OpenRecordset(jet::dao::Selection::equals(u"tbldata", u"progad", s.name));
    if (rs->RecordCount() == 0) return;
    if (s.kind == Step::Delete) return rs->Delete();
    rs->Edit();
    rs->Fields(u"progad").setValue(s.to);
    rs->Fields(u"aciklama").setValue(std::u16string(255, u'Ğ'));
    rs->Update();
}

void applyToModel(Names& names, const Step& s) {
    auto it = std::find(names.begin(), names.end(), s.name);
    switch (s.kind) {
        case Step::Add:
            names.push_back(s.name);
            break;
        case Step::Twice:
            names.push_back(s.name);
            names.push_back(s.to);
            break;
        case Step::Import:
            for (int r = 0; r < s.rows; ++r)
                names.push_back(s.name + u"-" + u16(std::to_string(r)));
            break;
        case Step::Delete:
            if (it != names.end()) names.erase(it);
            break;
        case Step::Change:
            if (it != names.end()) *it = s.to;
            break;
    }
}

// Steps of the kind Twice, appended to the mix of steps().
std::vector<Step> withTwice(std::vector<Step> mix, int count) {
    for (int i = 0; i < count; ++i)
        mix.push_back({Step::Twice, u16("T" + std::to_string(i)), u16("U" + std::to_string(i)), 0});
    return mix;
}

// A step by its index among the mix of steps() and then the steps of the kind Twice (from
// index kMixed on), as the children of the campaigns are told it.
constexpr int kMixed = 16;
Step stepAt(int index) {
    return index < kMixed ? steps(index + 1).back() : withTwice({}, index - kMixed + 1).back();
}

// The states a step may leave, killed anywhere: before it, after it, and, for Twice, after
// its first change.
std::vector<Names> statesAround(const Names& before, const Step& s) {
    std::vector<Names> out{before};
    if (s.kind == Step::Twice) {
        Names middle = before;
        middle.push_back(s.name);
        out.push_back(middle);
    }
    Names after = before;
    applyToModel(after, s);
    out.push_back(after);
    return out;
}

Names sorted(Names n) {
    std::sort(n.begin(), n.end());
    return n;
}

void makeBase(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
    writetest::makeIssue(path);
    jet::Database db(path);
    std::vector<std::vector<jet::Value>> rows;
    for (int i = 0; i < 40; ++i) {
        std::vector<jet::Value> row(2);
        for (auto& v : row) v.type = jet::format::kTypeText, v.isNull = false;
        row[0].text = u16("R" + std::to_string(i));
        row[1].text = std::u16string(100, u'ç');
        rows.push_back(row);
    }
    jet::appendRows(db, u"tbldata", rows);
}

Names baseNames() {
    Names n;
    for (int i = 0; i < 40; ++i) n.push_back(u16("R" + std::to_string(i)));
    return n;
}

// What a file holds after it is opened (which rolls back what a killed writer left): its
// sorted names, or nothing when it is unsound.
std::optional<Names> stateOf(const fs::path& path, std::string& why) {
    try {
        Names n = writetest::names(path);
        jet::Database db(path, jet::Database::Access::ReadOnly);
        jet::CheckReport report = jet::checkDatabase(db);
        if (!report.ok()) {
            why = report.problems.front();
            return std::nullopt;
        }
        if (fs::exists(jet::journalPath(path))) {
            why = "a journal is left after the file was opened";
            return std::nullopt;
        }
        return sorted(n);
    } catch (const jet::Error& e) {
        why = e.what();
        return std::nullopt;
    }
}

TEST_CHILD(campaignStep) {
    std::vector<std::string> rest = writetest::dieAtSyncPoint(args);
    const fs::path path = text::utf8Path(rest.at(0));
    const int index = std::stoi(rest.at(1));
    if (index < 0) {
        makeBase(path);
    } else {
        applyToFile(path, stepAt(index));
    }
    return 0;
}

// The names of the points a step (index -1: the creation) passes, in order, as its writer in a
// child meets them: the step made here once, on the same file, with a hook that records them.
std::vector<std::string> pointsOfStep(const fs::path& work, const std::vector<unsigned char>& base,
                                      int index) {
    std::error_code ec;
    fs::remove(work, ec);
    fs::remove(jet::journalPath(work), ec);
    if (index >= 0) testsupport::writeFile(work, base);
    std::vector<std::string> points;
    jet::setSyncPointHook([&points](const char* at) { points.emplace_back(at); });
    if (index < 0)
        makeBase(work);
    else
        applyToFile(work, stepAt(index));
    jet::setSyncPointHook({});
    return points;
}

// Every write and sync point of every kind of change, each on its own copy of the file.
TEST(KillCampaign, AWriterKilledAtEveryPointLeavesTheStateBeforeOrAfter) {
    testsupport::TempDir dir;
    const fs::path work = dir / "work.mdb", base = dir / "base.mdb";
    makeBase(base);
    const auto baseBytes = testsupport::readFile(base);
    // four of each kind, then four of two changes through one open
    const std::vector<Step> all = withTwice(steps(kMixed), 4);
    int points = 0, damaged = 0;
    std::map<std::string, int> killsAt;  // kills by the name of their point
    // Index -1 is the creation of the file itself.
    for (int index = -1; index < int(all.size()); ++index) {
        std::vector<Names> around{baseNames()};
        if (index >= 0) around = statesAround(baseNames(), all[std::size_t(index)]);
        for (Names& n : around) n = sorted(n);
        const std::vector<std::string> named = pointsOfStep(work, baseBytes, index);
        for (int n = 1;; ++n) {
            std::error_code ec;
            fs::remove(work, ec);
            fs::remove(jet::journalPath(work), ec);
            if (index >= 0) testsupport::writeFile(work, baseBytes);
            const bool killed = writetest::killedAt(n, "campaignStep",
                                                    {text::pathText(work), std::to_string(index)});
            std::string why;
            if (index < 0 && !fs::exists(work)) {
                // A creation killed before its file was linked leaves no file, and nothing else.
                std::size_t files =
                    std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator());
                if (files != 1)
                    ++damaged, ADD_FAILURE() << "create, kill point " << n << ": files left behind";
            } else {
                std::optional<Names> state = stateOf(work, why);
                const bool sound =
                    state &&
                    (index < 0 ? *state == sorted(baseNames()) || *state == Names{}
                               : std::find(around.begin(), around.end(), *state) != around.end());
                if (!sound)
                    ++damaged, ADD_FAILURE()
                                   << "step " << index << ", kill point " << n << ": " << why;
            }
            if (!killed) {
                EXPECT_EQ(std::size_t(n - 1), named.size()) << "step " << index;
                break;
            }
            if (std::size_t(n) <= named.size()) ++killsAt[named[std::size_t(n - 1)]];
            ++points;
        }
    }
    std::cout << "hook kill points tried: " << points << ", files damaged: " << damaged << "\n";
    for (const auto& [point, kills] : killsAt)
        std::cout << "  at " << point << ": " << kills << "\n";
    // Around the change mark and the identity it shares with the journal: the journal made
    // and the mark not yet set, the mark set, the pages durable and the mark not yet cleared,
    // the mark cleared and the journal still there. Every step passes each.
    for (const char* point : {"journal-synced", "marked", "pages-synced", "committed"})
        EXPECT_GE(killsAt[point], int(all.size())) << point;
    // The journal kept between the changes of one open: rewritten, cut after each commit,
    // removed at the close; every step of two changes passes each.
    if (jet::Env::platform().namesOfOpenFilesFree()) {
        for (const char* point : {"journal-reused", "journal-cut", "journal-closed"})
            EXPECT_GE(killsAt[point], 4) << point;
    }
    RecordProperty("hook_kill_points", points);
    EXPECT_GE(points, 120);
    EXPECT_EQ(damaged, 0);
}

// A child that makes one step (or opens the file, index -2, which rolls back what a killed
// writer left) and is killed at the `nth` time it reaches the named point.
TEST_CHILD(stepKilledAtPoint) {
    const std::string point = args.at(0);
    const int nth = std::stoi(args.at(1));
    jet::setSyncPointHook([point, nth, seen = 0](const char* at) mutable {
        if (point == at && ++seen == nth) testsupport::killThisProcess();
    });
    const fs::path path = text::utf8Path(args.at(2));
    const int index = std::stoi(args.at(3));
    if (index == -2) {
        writetest::names(path);
    } else {
        applyToFile(path, stepAt(index));
    }
    return 0;
}

bool killedAtPoint(const std::string& point, const fs::path& path, int index, int nth = 1) {
    return testsupport::ChildProcess(
               "stepKilledAtPoint",
               {point, std::to_string(nth), text::pathText(path), std::to_string(index)})
        .wait()
        .killed;
}

// The points around the change mark and the journal, by name: after the journal and before the
// mark, after the mark, with every page written and synced but the mark not yet cleared, after
// the commit and before the journal goes; and, for each, the opener that rolls back killed at
// each point of its own work. No kill may leave a damaged file, a file that opens for reading
// only, or a journal set aside.
TEST(KillCampaign, KillsAroundTheMarkAndDuringRecoveryLeaveTheStateBeforeOrAfter) {
    testsupport::TempDir dir;
    const fs::path work = dir / "work.mdb", base = dir / "base.mdb";
    makeBase(base);
    const auto baseBytes = testsupport::readFile(base);
    // One of each kind, and two changes through one open (index kMixed).
    const std::vector<int> indices = {0, 1, 2, 3, kMixed};
    // Where journals are kept between changes, a commit cuts the journal and the close removes
    // it; elsewhere the commit removes it.
    const bool keeps = jet::Env::platform().namesOfOpenFilesFree();
    std::vector<std::string> writerPoints = {"journal-synced", "marked", "pages-synced",
                                             "committed"};
    if (keeps)
        writerPoints.insert(writerPoints.end(), {"journal-cut", "journal-closed"});
    else
        writerPoints.push_back("journal-removed");
    const char* const recoveryPoints[] = {"rollback-pages", "rollback-page0"};
    int kills = 0, damaged = 0;
    auto judge = [&](const std::string& what, std::vector<Names> around) {
        for (Names& n : around) n = sorted(n);
        std::string why;
        std::optional<Names> state = stateOf(work, why);
        bool sound = state && std::find(around.begin(), around.end(), *state) != around.end();
        if (sound) {
            jet::Database db(work);
            if (db.readOnly()) sound = false, why = db.readOnlyReason();
        }
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (text::pathText(e.path().filename()).find("-set-aside-") != std::string::npos)
                sound = false, why = "a journal was set aside", fs::remove(e.path());
        if (!sound) ++damaged, ADD_FAILURE() << what << ": " << why;
    };
    int stops = 0;  // the writer's stops tried
    for (int index : indices) {
        const Step step = stepAt(index);
        const std::vector<Names> around = statesAround(baseNames(), step);
        // Two changes through one open: stopped in the second, whose journal is the kept one
        // rewritten, and where that rewrite begins.
        std::vector<std::string> points = writerPoints;
        if (step.kind == Step::Twice && keeps) points.push_back("journal-reused");
        for (const std::string& point : points) {
            const int nth =
                step.kind == Step::Twice && point != "journal-reused" && point != "journal-closed"
                    ? 2
                    : 1;
            ++stops;
            for (int recoveryKill = -1; recoveryKill < int(std::size(recoveryPoints));
                 ++recoveryKill) {
                const std::string what = "step " + std::to_string(index) + ", killed at " + point +
                                         (recoveryKill < 0 ? std::string()
                                                           : std::string(", recovery killed at ") +
                                                                 recoveryPoints[recoveryKill]);
                std::error_code ec;
                fs::remove(jet::journalPath(work), ec);
                testsupport::writeFile(work, baseBytes);
                if (!killedAtPoint(point, work, index, nth)) {
                    ++damaged, ADD_FAILURE() << what << ": the point was never reached";
                    continue;
                }
                ++kills;
                // Only a journal that is applied has recovery points to kill at.
                if (recoveryKill >= 0 && killedAtPoint(recoveryPoints[recoveryKill], work, -2))
                    ++kills;
                judge(what, around);
            }
        }
    }
    std::cout << "kills around the mark and in recovery: " << kills
              << ", files damaged: " << damaged << "\n";
    RecordProperty("mark_kills", kills);
    EXPECT_GE(kills, stops + 8);
    EXPECT_EQ(damaged, 0);
}

#ifndef _WIN32
// Writers killed from outside at random moments while they work through a mix of steps; the
// file must hold the state after some whole number of steps.
TEST(KillCampaign, WritersKilledAtRandomMomentsLeaveAWholeNumberOfChanges) {
    testsupport::TempDir dir;
    const fs::path work = dir / "work.mdb", base = dir / "base.mdb";
    makeBase(base);
    const auto baseBytes = testsupport::readFile(base);
    const std::vector<Step> all = withTwice(steps(24), 4);
    std::vector<Names> states{sorted(baseNames())};
    Names model = baseNames();
    for (const Step& s : all) {
        for (const Names& n : statesAround(model, s)) states.push_back(sorted(n));
        applyToModel(model, s);
    }
    const int trials = 950;
    std::mt19937 random(20261222);
    int killed = 0, damaged = 0;
    for (int t = 0; t < trials; ++t) {
        std::error_code ec;
        fs::remove(jet::journalPath(work), ec);
        testsupport::writeFile(work, baseBytes);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            try {
                for (const Step& s : all) applyToFile(work, s);
            } catch (...) {
                _exit(3);
            }
            _exit(0);
        }
        // Most kills land early, where the first steps are; some go deep into the run.
        const int delay = int(random() % 4 == 0 ? random() % 200000 : random() % 20000);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status))
            ++killed;
        else
            EXPECT_EQ(WEXITSTATUS(status), 0) << "trial " << t << ": the writer failed";
        std::string why;
        std::optional<Names> state = stateOf(work, why);
        const bool sound = state && std::find(states.begin(), states.end(), *state) != states.end();
        if (!sound)
            ++damaged, ADD_FAILURE()
                           << "trial " << t << " (killed after " << delay << " us): " << why;
    }
    std::cout << "random kills: " << killed << " of " << trials
              << " trials, files damaged: " << damaged << "\n";
    RecordProperty("random_kills", killed);
    EXPECT_GE(killed, trials * 3 / 4);
    EXPECT_EQ(damaged, 0);
}
#endif

}  // namespace
