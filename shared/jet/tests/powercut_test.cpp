// The power-cut simulation: the writes, syncs and name changes of a change are recorded at
// the platform layer; from them, disk states are built as a power cut at any moment could
// leave them (what was synced is kept; each write not yet synced is kept, dropped or torn
// at 512-byte sectors; a name not yet synced into its folder is there or not), and each is
// opened: it must check sound and hold the state before the change or after it.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <random>

#include "jet/check.h"
#include "jet/dao.h"
#include "jet/database.h"
#include "jet/format.h"
#include "jet/journal.h"
#include "jet/rows.h"
#include "jet/tests/support/writetest.h"
#include "testsupport/testsupport.h"
#include "text/path.h"
#include "text/utf.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Runs each kind of change once on a copy of the same database while a recorder logs the file
// operations. For every point in that log the folder is rebuilt several times as a cut there could
// leave it, with random choices for what was not yet synced. Each rebuilt folder is written out
// and opened, which rolls back an unfinished change, and then checked against the names before and
// after. The log must therefore keep the exact order of operations and its own copy of the bytes
// written.
struct Op {
    enum Kind { Write, Truncate, Sync, Create, Remove, SyncFolder } kind;
    std::string file;  // file name in the folder
    // For a truncation this is the new length of the file.
    std::uint64_t offset = 0;
    Bytes bytes;
};

// Records every change to the folder's files as it forwards it.
struct Recorder : jet::EnvWrapper {
    std::map<Handle, std::string> names;
    std::vector<Op> ops;
    static std::string nameOf(const fs::path& p) { return text::pathText(p.filename()); }
    int open(const fs::path& p, Open how, Handle& out) override {
        int err = target().open(p, how, out);
        if (err == 0) {
            names[out] = nameOf(p);
            if (how == Open::CreateNew || how == Open::CreateOrTruncate)
                ops.push_back({Op::Create, nameOf(p), 0, {}});
        }
        return err;
    }
    // The database is opened this way where the platform allows: its writes are the file's.
    int openWithoutLinks(const fs::path& p, Open how, Handle& out) override {
        int err = target().openWithoutLinks(p, how, out);
        if (err == 0) names[out] = nameOf(p);
        return err;
    }
    int writeAt(Handle h, std::uint64_t o, const void* b, std::size_t n) override {
        const auto* p = static_cast<const unsigned char*>(b);
        EXPECT_TRUE(names.count(h)) << "a write to a file the recorder did not see opened";
        ops.push_back({Op::Write, names[h], o, Bytes(p, p + n)});
        return target().writeAt(h, o, b, n);
    }
    int truncate(Handle h, std::uint64_t s) override {
        ops.push_back({Op::Truncate, names[h], s, {}});
        return target().truncate(h, s);
    }
    int sync(Handle h, Sync what) override {
        ops.push_back({Op::Sync, names[h], 0, {}});
        return target().sync(h, what);
    }
    int syncFolder(const fs::path& p) override {
        ops.push_back({Op::SyncFolder, {}, 0, {}});
        return target().syncFolder(p);
    }
    int remove(const fs::path& p) override {
        ops.push_back({Op::Remove, nameOf(p), 0, {}});
        return target().remove(p);
    }
};

// Counts the journals set aside. The simulation writes each disk state into new files (new
// inodes), so a journal whose change never reached the file cannot be shown to be that file's
// and is set aside rather than removed; on the disk a cut leaves, it would be removed.
struct SetAsideCount {
    int count = 0;
    SetAsideCount() {
        jet::setWarningSink([this](const std::string& w) {
            if (w.find("set aside") != std::string::npos) ++count;
        });
    }
    ~SetAsideCount() { jet::setWarningSink({}); }
};

// Keeps what would surely survive a cut apart from what the running program sees, for the contents
// and for the name separately. A file sync settles the contents, a folder sync the name.
struct FileState {
    Bytes durable, current;
    bool existsDurable = false, existsNow = false;
    // These point into the recorded log, which must outlive this state and must not grow
    // meanwhile.
    std::vector<const Op*> pending;  // writes and truncations since the last sync
};

// The folder as a power cut after the first `k` operations leaves it.
std::map<std::string, Bytes> afterCut(const std::map<std::string, Bytes>& before,
                                      const std::vector<Op>& ops, std::size_t k,
                                      std::mt19937& random) {
    std::map<std::string, FileState> files;
    // The files from before the change count as fully synced, both contents and name.
    for (const auto& [name, bytes] : before) files[name] = {bytes, bytes, true, true, {}};
    auto apply = [](Bytes& b, const Op& op) {
        if (op.kind == Op::Truncate) return b.resize(op.offset);
        // A write past the end first grows the file, and any gap is filled with zeros.
        if (b.size() < op.offset + op.bytes.size()) b.resize(op.offset + op.bytes.size());
        std::copy(op.bytes.begin(), op.bytes.end(), b.begin() + std::ptrdiff_t(op.offset));
    };
    for (std::size_t i = 0; i < k; ++i) {
        const Op& op = ops[i];
        // A folder sync has an empty file name and so adds an entry under that name. It never
        // exists in either sense and is left out of the result.
        FileState& f = files[op.file];
        switch (op.kind) {
            case Op::Create:
                // Creating a file also drops its durable contents, but existsDurable waits for the
                // next folder sync.
                f.current.clear(), f.existsNow = true, f.pending.clear(), f.durable.clear();
                break;
            case Op::Write:
            case Op::Truncate:
                apply(f.current, op), f.pending.push_back(&op);
                break;
            case Op::Sync:
                f.durable = f.current, f.pending.clear();
                break;
            case Op::Remove:
                // The contents are kept, because until the folder is synced the cut may bring the
                // removed name back along with its data.
                f.existsNow = false;
                break;
            case Op::SyncFolder:
                for (auto& [name, g] : files) g.existsDurable = g.existsNow;
                break;
        }
    }
    std::map<std::string, Bytes> out;
    for (auto& [name, f] : files) {
        // A name is certain only if the last folder sync and the present agree. Otherwise chance
        // decides, both for a new file and for a removed one.
        const bool exists = f.existsDurable == f.existsNow ? f.existsNow : random() % 2 == 0;
        if (!exists) continue;
        Bytes b = f.durable;
        for (const Op* op : f.pending) {
            // The choices are made for each write in turn, so a later write can survive while an
            // earlier one is lost.
            const unsigned choice = random() % 3;
            if (choice == 0) continue;  // dropped
            // A truncation cannot be torn, so it is kept for choice 1 and choice 2, two times out
            // of three.
            if (choice == 1 || op->kind == Op::Truncate) {
                apply(b, *op);  // kept
                continue;
            }
            // Torn: each 512-byte sector of the write kept or not.
            Op torn = *op;
            // Sectors are counted from the start of the write. A write of 1300 bytes has pieces of
            // 512, 512 and 276 bytes, each kept or lost by itself.
            for (std::size_t s = 0; s < torn.bytes.size(); s += 512) {
                if (random() % 2) continue;
                // The file grows only for a piece that is kept, so losing the last pieces of an
                // append leaves it shorter.
                if (b.size() < torn.offset + s + std::min<std::size_t>(512, torn.bytes.size() - s))
                    b.resize(torn.offset + s + std::min<std::size_t>(512, torn.bytes.size() - s));
                std::copy(torn.bytes.begin() + std::ptrdiff_t(s),
                          torn.bytes.begin() +
                              std::ptrdiff_t(std::min<std::size_t>(s + 512, torn.bytes.size())),
                          b.begin() + std::ptrdiff_t(torn.offset + s));
            }
        }
        out[name] = std::move(b);
    }
    return out;
}

using Names = std::vector<std::u16string>;
Names sortedNames(const fs::path& p, jet::Env& env = jet::Env::platform()) {
    Names n = writetest::names(p, env);
    std::sort(n.begin(), n.end());
    return n;
}

struct Change {
    const char* name;
    void (*run)(const fs::path&, jet::Env&);
};

const Change kChanges[] = {
    {"add", [](const fs::path& p,
               jet::Env& env) { writetest::addRow(p, u"Yeni", std::u16string(200, u'ü'), env); }},
    {"change",
     [](const fs::path& p, jet::Env& env) {
         jet::dao::Database db(p, env);
         auto rs =
             db.OpenRecordset(jet::dao::Selection::equals(u"tbldata", u"progad", u"Program C"));
         rs->Edit();
         rs->Fields(u"progad").setValue(u"Değişti");
         rs->Fields(u"aciklama").setValue(std::u16string(255, u'Ş'));
         rs->Update();
     }},
    {"delete",
     [](const fs::path& p, jet::Env& env) {
         jet::dao::Database db(p, env);
         auto rs =
             db.OpenRecordset(jet::dao::Selection::equals(u"tbldata", u"progad", u"Program D"));
         rs->Delete();
     }},
    // Two changes through one open: the second writes into the journal the first one kept.
    {"two adds",
     [](const fs::path& p, jet::Env& env) {
         jet::dao::Database db(p, env);
         for (const char16_t* name : {u"Birinci", u"İkinci"}) {
             auto rs = db.OpenRecordset(u"tbldata");
             rs->AddNew();
             rs->Fields(u"progad").setValue(std::u16string(name));
             rs->Fields(u"aciklama").setValue(std::u16string(200, u'ç'));
             rs->Update();
         }
     }},
    {"import",
     [](const fs::path& p, jet::Env& env) {
         jet::Database db(p, jet::Database::Access::ReadWriteOrReadOnly, env);
         std::vector<std::vector<jet::Value>> rows;
         for (int i = 0; i < 60; ++i) {
             std::vector<jet::Value> row(2);
             for (auto& v : row) v.type = jet::format::kTypeText, v.isNull = false;
             row[0].text = u"I" + text::utf8ToUtf16(std::to_string(i));
             row[1].text = std::u16string(180, u'ö');
             rows.push_back(row);
         }
         jet::appendRows(db, u"tbldata", rows);
     }},
};

// What a folder holds opens sound, with the state before or after the change.
bool opensSound(const fs::path& file, const Names& before, const Names& after, std::string& why,
                const Names* middle = nullptr) {
    try {
        Names state = sortedNames(file);  // opening rolls back an unfinished change
        jet::Database db(file, jet::Database::Access::ReadOnly);
        jet::CheckReport report = jet::checkDatabase(db);
        if (!report.ok()) {
            why = report.problems.front();
            return false;
        }
        if (state != before && state != after && !(middle && state == *middle)) {
            why = "a state that is neither before nor after";
            return false;
        }
        return true;
    } catch (const jet::Error& e) {
        why = e.what();
        return false;
    }
}

// A change made on a copy of `base` in `work`, with every write, sync and name change it made.
struct Recorded {
    Names before, after;
    std::vector<Op> ops;
};
Recorded recordChange(const Change& change, const fs::path& path, const Bytes& base) {
    Recorded r;
    testsupport::writeFile(path, base);
    r.before = sortedNames(path);
    {
        Recorder recorder;
        change.run(path, recorder);
        r.ops = recorder.ops;
    }
    r.after = sortedNames(path);
    return r;
}

// The state after the first of two changes ("two adds"), else the state before.
Names middleOf(const Change& change, const Names& before) {
    if (std::string(change.name) != "two adds") return before;
    Names n = before;
    n.push_back(u"Birinci");
    std::sort(n.begin(), n.end());
    return n;
}

// The stretches of a change's operations around the change mark in which a cut falls: from
// the journal's creation until the mark on page 0 is durable; from the last page's sync until
// the cleared mark is durable; from then until the journal's removal is durable in the folder.
// A cut after k operations falls in a stretch [first, last] when first <= k <= last.
struct MarkStretches {
    struct Stretch {
        const char* what;
        std::size_t first = 0, last = 0;
        int states = 0;  // disk states tried in it
    };
    Stretch stretches[3] = {{"journal made, the mark not yet durable"},
                            {"pages durable, the cleared mark not yet durable"},
                            {"mark cleared, the journal's removal not yet durable"}};
    // Where a journal kept between two changes is cut and written again: from the cut until
    // the second change's mark is durable.
    Stretch kept{"journal kept and rewritten, the mark not yet durable"};
    bool hasKept = false;
    explicit MarkStretches(const std::vector<Op>& ops) {
        const std::size_t none = ops.size() + 1;
        std::size_t journalMade = none, mark = none, clear = none, removed = none;
        for (std::size_t i = 0; i < ops.size(); ++i) {
            const Op& op = ops[i];
            if (op.kind == Op::Create && op.file == "db.mdb-journal" && journalMade == none)
                journalMade = i;
            if (op.kind == Op::Write && op.file == "db.mdb" && op.offset == 0) {
                if (mark == none) mark = i;
                clear = i;
            }
            if (op.kind == Op::Remove && op.file == "db.mdb-journal") removed = i;
        }
        auto nextAfter = [&](std::size_t from, Op::Kind kind, const char* file) {
            for (std::size_t i = from + 1; i < ops.size(); ++i)
                if (ops[i].kind == kind && (!file || ops[i].file == file)) return i;
            return none;
        };
        auto lastBefore = [&](std::size_t to, Op::Kind kind, const char* file) {
            for (std::size_t i = to; i-- > 0;)
                if (ops[i].kind == kind && ops[i].file == file) return i;
            return none;
        };
        valid = journalMade < mark && mark < clear && clear < removed && removed < ops.size();
        if (!valid) return;
        const std::size_t clearSynced = nextAfter(clear, Op::Sync, "db.mdb");
        for (std::size_t i = 0; i < ops.size() && !hasKept; ++i) {
            if (ops[i].kind != Op::Truncate || ops[i].file != "db.mdb-journal" || ops[i].offset)
                continue;
            for (std::size_t m = i + 1; m < ops.size(); ++m)
                if (ops[m].kind == Op::Write && ops[m].file == "db.mdb" && ops[m].offset == 0) {
                    kept.first = i + 1;
                    kept.last = nextAfter(m, Op::Sync, "db.mdb");
                    hasKept = kept.last < ops.size();
                    break;
                }
        }
        stretches[0].first = journalMade + 1;
        stretches[0].last = nextAfter(mark, Op::Sync, "db.mdb");
        stretches[1].first = lastBefore(clear, Op::Sync, "db.mdb") + 1;
        stretches[1].last = clearSynced;
        stretches[2].first = clearSynced + 1;
        stretches[2].last = nextAfter(removed, Op::SyncFolder, nullptr);
    }
    void count(std::size_t k) {
        for (Stretch& s : stretches)
            if (s.first <= k && k <= s.last) ++s.states;
        if (hasKept && kept.first <= k && k <= kept.last) ++kept.states;
    }
    bool valid = false;
};

TEST(PowerCut, EveryDiskStateACutCanLeaveOpensSoundBeforeOrAfterTheChange) {
    testsupport::TempDir dir;
    const fs::path base = dir / "base.mdb";
    writetest::makeIssue(base, 30);
    const Bytes baseBytes = testsupport::readFile(base);
    std::mt19937 random(1322);
    int tried = 0, damaged = 0;
    SetAsideCount setAside;
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.name);
        testsupport::TempDir work;
        const auto [before, after, ops] = recordChange(change, work / "db.mdb", baseBytes);
        const Names middle = middleOf(change, before);
        ASSERT_NE(before, after);
        MarkStretches around(ops);
        ASSERT_TRUE(around.valid) << "a change writes its journal, marks, clears, removes";
        for (std::size_t k = 0; k <= ops.size(); ++k) {
            for (int variant = 0; variant < 6; ++variant) {
                around.count(k);
                testsupport::TempDir cut;
                for (const auto& [name, bytes] : afterCut({{"db.mdb", baseBytes}}, ops, k, random))
                    testsupport::writeFile(cut / name, bytes);
                ++tried;
                std::string why;
                if (!opensSound(cut / "db.mdb", before, after, why, &middle))
                    ++damaged, ADD_FAILURE() << "cut after " << k << " of " << ops.size()
                                             << " operations: " << why;
            }
        }
        // Every stretch around the mark and the identity it carries is cut.
        for (const auto& stretch : around.stretches) {
            std::cout << change.name << ": " << stretch.what << ": operations " << stretch.first
                      << " to " << stretch.last << ", states tried " << stretch.states << "\n";
            EXPECT_GT(stretch.states, 0) << stretch.what;
        }
        if (std::string(change.name) == "two adds" && jet::Env::platform().namesOfOpenFilesFree()) {
            ASSERT_TRUE(around.hasKept) << "the second change writes into the kept journal";
            std::cout << change.name << ": " << around.kept.what << ": operations "
                      << around.kept.first << " to " << around.kept.last << ", states tried "
                      << around.kept.states << "\n";
            EXPECT_GT(around.kept.states, 0);
        }
    }
    std::cout << "power-cut states tried: " << tried << ", files damaged: " << damaged
              << ", journals set aside: " << setAside.count << "\n";
    RecordProperty("power_cut_states", tried);
    EXPECT_EQ(damaged, 0);
}

// A cut during the rollback itself: from states a cut of the change left with its journal and
// the file marked, the opener's writes and syncs are recorded and cut in turn; the next open
// must still find the state before the change (or after it, where the cut left the change
// whole).
TEST(PowerCut, ACutWhileAnUnfinishedChangeIsRolledBackLeavesItBeforeOrAfter) {
    testsupport::TempDir dir;
    const fs::path base = dir / "base.mdb";
    writetest::makeIssue(base, 30);
    const Bytes baseBytes = testsupport::readFile(base);
    std::mt19937 random(2027);
    int tried = 0, damaged = 0, recoveries = 0;
    SetAsideCount setAside;
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.name);
        testsupport::TempDir work;
        const auto [before, after, ops] = recordChange(change, work / "db.mdb", baseBytes);
        const Names middle = middleOf(change, before);
        for (std::size_t k = 1; k < ops.size(); ++k) {
            // States whose page 0 was marked in progress with the journal present: each of them
            // needs its rollback.
            auto cutState = afterCut({{"db.mdb", baseBytes}}, ops, k, random);
            const auto db = cutState.find("db.mdb");
            if (db == cutState.end() || !cutState.count("db.mdb-journal") ||
                db->second.size() < jet::format::kPageSize ||
                !jet::readChangeMark(db->second.data()).inProgress)
                continue;
            ++recoveries;
            testsupport::TempDir cut;
            for (const auto& [name, bytes] : cutState) testsupport::writeFile(cut / name, bytes);
            std::vector<Op> rollback;
            {
                Recorder recorder;
                sortedNames(cut / "db.mdb", recorder);
                rollback = recorder.ops;
            }
            for (std::size_t k2 = 0; k2 <= rollback.size(); ++k2) {
                testsupport::TempDir again;
                for (const auto& [name, bytes] : afterCut(cutState, rollback, k2, random))
                    testsupport::writeFile(again / name, bytes);
                ++tried;
                std::string why;
                if (!opensSound(again / "db.mdb", before, after, why, &middle))
                    ++damaged, ADD_FAILURE() << "change cut after " << k << ", rollback cut after "
                                             << k2 << " of " << rollback.size() << ": " << why;
            }
            if (recoveries % 3 == 0) k += ops.size() / 6;  // a spread of states, not all of them
        }
    }
    std::cout << "rollbacks cut: " << recoveries << ", states tried: " << tried
              << ", files damaged: " << damaged << "\n";
    RecordProperty("power_cut_rollback_states", tried);
    EXPECT_GT(recoveries, 0);
    EXPECT_EQ(damaged, 0);
}

}  // namespace
