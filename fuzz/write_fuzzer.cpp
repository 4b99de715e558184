// libFuzzer target for the write path: the input is taken as a database file, checked, then
// changed through one open DAO database by a script of writes (adds, changes that shrink or
// grow a row, deletes, a bulk append, row sets opened again), and checked again. A
// jet::Error is the expected end of one write of a bad input; the next write of the script
// goes on through the same open database. A crash, a sanitizer report, a hang, any other
// exception, a refused write that changed the file, or a file that checked sound before the
// writes and damaged after them is a finding.
//
// The input:
// - at least three pages: the whole pages are the file, the bytes after them the script;
// - shorter: byte 0 gives how many 4-byte damages follow (modulo 64, as many as there are),
//   each naming a page (modulo the file's pages), an offset in it and a byte to XOR in, made
//   to a sound issue database (40 rows in tbldata) at start, so that the writer meets files
//   that are nearly right, where its checks matter most; the bytes after them are the script.
// The script is read two bytes at a time, a write and its argument (see runScript); an empty
// script adds a row, changes one and deletes one.
//
// The file is written to a file of its own (in /dev/shm where there is one), since a
// change needs a real folder for its journal.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "jet/adox.h"
#include "jet/check.h"
#include "jet/dao.h"
#include "jet/database.h"
#include "jet/error.h"
#include "jet/rows.h"
#include "jet/testhooks.h"
#include "jet/warnings.h"

namespace {

namespace fs = std::filesystem;
constexpr std::size_t kMaxWrites = 12;

fs::path workFile() {
    return fuzzsupport::workDir("write-fuzz") / "input.mdb";
}

using fuzzsupport::readAll;
using fuzzsupport::sound;

struct Target {
    std::u16string table;
    std::vector<std::u16string> columns;  // its text and memo columns
    std::vector<bool> memo;
};

// The local tables with a text or memo column; the script's first byte picks one.
std::vector<Target> targets(const fs::path& path) {
    jet::Database engine(path, jet::Database::Access::ReadOnly);
    std::vector<Target> out;
    for (const auto& e : engine.tables()) {
        if (e.kind != jet::TableKind::User) continue;
        Target t{e.name, {}, {}};
        for (const auto& c : engine.tableDef(e.name).columns)
            if (c.type == jet::format::kTypeText || c.type == jet::format::kTypeMemo) {
                t.columns.push_back(c.name);
                t.memo.push_back(c.type == jet::format::kTypeMemo);
            }
        if (!t.columns.empty()) out.push_back(std::move(t));
    }
    return out;
}

// A text of `length` characters, Turkish letters among them; memo columns take long ones,
// which go to long-value pages and, past one page, to chains of them.
std::u16string text(std::size_t length, std::uint8_t seed) {
    static const char16_t letters[] = u"aığüşiöçĞÜŞİÖÇ xyz0123456789";
    std::u16string s;
    for (std::size_t i = 0; i < length; ++i)
        s += letters[(seed + i * 7) % (sizeof(letters) / sizeof(char16_t) - 1)];
    return s;
}

std::size_t lengthFor(bool memo, std::uint8_t arg, bool grow) {
    if (memo) return grow ? 1000 + std::size_t(arg) * 40 : 1 + arg % 64;
    return grow ? 200 + arg % 56 : 1 + arg % 32;
}

// Moves to the row at `arg` (modulo the rows); false when the row set is empty.
bool moveTo(jet::dao::Recordset& rs, std::uint8_t arg) {
    long count = rs.RecordCount();
    if (count <= 0) return false;
    rs.MoveFirst();
    for (long i = 0; i < long(arg) % count && !rs.EOF_(); ++i) rs.MoveNext();
    return !rs.EOF_();
}

// One write of the script through the open database. Writes: 0 add a short row, 1 add a long
// one, 2 change a row to long values (it may move off its page), 3 change one to short
// values, 4 delete a row, 5 append a few rows in one change, 6 open the row set again,
// 7 change a row and cancel the change.
void write(jet::dao::Database& db, std::unique_ptr<jet::dao::Recordset>& rs, const Target& t,
           std::uint8_t op, std::uint8_t arg) {
    auto fill = [&](bool grow) {
        for (std::size_t c = 0; c < t.columns.size(); ++c)
            if ((arg >> (c % 8)) & 1 || c == 0)
                rs->Fields(t.columns[c]).setValue(text(lengthFor(t.memo[c], arg, grow), arg));
    };
    switch (op % 8) {
        case 0:
        case 1:
            rs->AddNew();
            fill(op % 8 == 1);
            rs->Update();
            break;
        case 2:
        case 3:
            if (!moveTo(*rs, arg)) return;
            rs->Edit();
            fill(op % 8 == 2);
            rs->Update();
            break;
        case 4:
            if (moveTo(*rs, arg)) rs->Delete();
            break;
        case 5: {
            jet::Database& engine = db.engineDatabase();
            const jet::TableDef& def = engine.tableDef(t.table);
            std::size_t left = 1 + arg % 24;
            jet::appendRows(engine, t.table, [&](std::vector<jet::Value>& row) {
                if (left == 0) return false;
                --left;
                row.assign(def.columns.size(), jet::Value{});
                for (std::size_t i = 0; i < row.size(); ++i) {
                    const jet::ColumnDef& c = def.columns[i];
                    row[i].type = c.type;
                    if (c.type != jet::format::kTypeText && c.type != jet::format::kTypeMemo)
                        continue;
                    row[i].isNull = false;
                    row[i].text = text(c.type == jet::format::kTypeMemo ? 30 + 90 * left : 1 + left,
                                       std::uint8_t(arg + left));
                }
                return true;
            });
            rs = db.OpenRecordset(t.table);  // it does not see rows added beside it
            break;
        }
        case 6:
            rs = db.OpenRecordset(t.table);
            break;
        case 7:
            if (!moveTo(*rs, arg)) return;
            rs->Edit();
            fill(true);
            rs->CancelUpdate();
            break;
    }
}

// Runs the script's writes through one open database. A write that is refused leaves the
// file exactly as it was.
void runScript(const fs::path& path, const std::uint8_t* script, std::size_t size) {
    std::vector<Target> tables = targets(path);
    if (tables.empty()) return;
    static const std::uint8_t kDefault[] = {0, 0, 0, 9, 2, 0, 4, 0};
    if (size == 0) {
        script = kDefault;
        size = sizeof kDefault;
    }
    const Target& t = tables[script[0] % tables.size()];
    jet::dao::Database db(path);
    std::unique_ptr<jet::dao::Recordset> rs = db.OpenRecordset(t.table);
    for (std::size_t i = 1, n = 0; i < size && n < kMaxWrites; i += 2, ++n) {
        const std::uint8_t op = script[i], arg = i + 1 < size ? script[i + 1] : 0;
        const std::string before = readAll(path);
        try {
            write(db, rs, t, op, arg);
        } catch (const jet::Error& e) {
            if (readAll(path) != before) {
                std::fprintf(stderr, "write %zu (%u) was refused (%s) but changed the file\n", n,
                             unsigned(op % 8), e.what());
                std::abort();
            }
            if (rs) rs->CancelUpdate();
            if (e.code() == jet::ErrorCode::Replaced || e.code() == jet::ErrorCode::ReadOnly)
                return;
        }
    }
}

std::string& baseImage() {
    static std::string image;
    return image;
}

// A sound issue database, as the programs make it.
std::string makeBase(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
    jet::adox::Table table;
    table.Name = u"tbldata";
    table.columns.Append(u"progad", jet::adox::adVarWChar, 255);
    table.columns.Append(u"aciklama", jet::adox::adVarWChar, 255);
    jet::adox::createDatabase(path, {table});
    {
        jet::dao::Database db(path);
        auto rs = db.OpenRecordset(u"tbldata");
        for (int i = 0; i < 40; ++i) {
            rs->AddNew();
            rs->Fields(u"progad").setValue(u"Program " +
                                           std::u16string(std::size_t(1 + i % 7), u'ı'));
            rs->Fields(u"aciklama").setValue(std::u16string(std::size_t(40 + 5 * i), u'ğ'));
            rs->Update();
        }
    }
    return readAll(path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    jet::setWarningSink({});
    jet::setLockTimeout(std::chrono::milliseconds(0));
    baseImage() = makeBase(workFile());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path path = workFile();
    std::error_code ec;
    fs::remove(path, ec);
    fs::remove(jet::journalPath(path), ec);
    const std::uint8_t* script = nullptr;
    std::size_t scriptSize = 0;
    {
        std::ofstream out(path, std::ios::binary);
        if (size >= 3 * jet::format::kPageSize) {
            const std::size_t whole = size / jet::format::kPageSize * jet::format::kPageSize;
            out.write(reinterpret_cast<const char*>(data), std::streamsize(whole));
            script = data + whole;
            scriptSize = size - whole;
        } else {
            std::string image = baseImage();
            const std::size_t damages =
                size ? std::min<std::size_t>(data[0] % 64, (size - 1) / 4) : 0;
            fuzzsupport::damage(image, data + 1, damages);
            out.write(image.data(), std::streamsize(image.size()));
            const std::size_t used = size ? 1 + 4 * damages : 0;
            script = data + used;
            scriptSize = size - used;
        }
    }
    bool before = false;
    try {
        before = sound(path);
    } catch (const jet::Error&) {
        return 0;  // not even readable: the writer would refuse it at open
    }
    try {
        runScript(path, script, scriptSize);
    } catch (const jet::Error&) {
        // Refused at open: the file must still be as sound as it was.
    }
    bool after = false;
    try {
        after = sound(path, before);
    } catch (const jet::Error& e) {
        if (before) {
            std::fprintf(stderr, "a sound file became unreadable after changes: %s\n", e.what());
            std::abort();
        }
    }
    if (before && !after) {
        std::fprintf(stderr, "a file that checked sound has problems after changes\n");
        std::abort();
    }
    return 0;
}
