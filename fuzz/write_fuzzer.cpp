// libFuzzer target for the write path: the input is taken as a database file, checked, then
// changed through DAO row sets (add, change and delete, each committed) and checked again.
// A jet::Error is the expected end of a bad input. A crash, a sanitizer report, a hang, any
// other exception, or a file that checked sound before the changes and damaged after them is
// a finding.
//
// An input of at least three pages is taken as a whole file. A shorter one is a list of
// damages to a sound issue database that the target makes at start (40 rows in tbldata):
// each 4 bytes name a page (modulo the file's pages), an offset in it and a byte to XOR in,
// so that the writer meets files that are nearly right, where its checks matter most.
//
// The file is written to a file of its own (in /dev/shm where there is one), since a
// change needs a real folder for its journal.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "jet/adox.h"
#include "jet/check.h"
#include "jet/dao.h"
#include "jet/database.h"
#include "jet/error.h"
#include "jet/filelock.h"
#include "jet/journal.h"

namespace {

namespace fs = std::filesystem;

fs::path workFile() {
    fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path dir = base / ("dergi-write-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir / "input.mdb";
}

bool sound(const fs::path& path, bool show = false) {
    jet::Database db(path, jet::Database::Access::ReadOnly);
    jet::CheckReport report = jet::checkDatabase(db);
    if (show)
        for (const auto& p : report.problems) std::fprintf(stderr, "problem: %s\n", p.c_str());
    return report.ok();
}

// One add, one change and one delete on the first local table with a text column.
void change(const fs::path& path) {
    jet::Database engine(path, jet::Database::Access::ReadOnly);
    std::u16string table, column;
    for (const auto& e : engine.tables()) {
        if (e.kind != jet::TableKind::User) continue;
        const jet::TableDef& def = engine.tableDef(e.name);
        for (const auto& c : def.columns)
            if (c.type == jet::format::kTypeText) {
                table = e.name;
                column = c.name;
                break;
            }
        if (!table.empty()) break;
    }
    if (table.empty()) return;
    jet::dao::Database db(path);
    auto rs = db.OpenRecordset(table);
    rs->AddNew();
    rs->Fields(column).setValue(u"fuzz ğüşiöç");
    rs->Update();
    auto again = db.OpenRecordset(table);
    if (again->EOF_()) return;
    again->MoveFirst();
    again->Edit();
    again->Fields(column).setValue(std::u16string(120, u'Ş'));
    again->Update();
    again->MoveFirst();
    again->Delete();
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
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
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
    {
        std::ofstream out(path, std::ios::binary);
        if (size >= 3 * jet::format::kPageSize) {
            out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        } else {
            std::string image = baseImage();
            const std::size_t pages = image.size() / jet::format::kPageSize;
            for (std::size_t i = 0; i + 4 <= size && pages; i += 4) {
                std::size_t page = data[i] % pages;
                std::size_t offset = (std::size_t(data[i + 1]) | (std::size_t(data[i + 2]) << 8)) %
                                     jet::format::kPageSize;
                image[page * jet::format::kPageSize + offset] ^= char(data[i + 3]);
            }
            out.write(image.data(), std::streamsize(image.size()));
        }
    }
    bool before = false;
    try {
        before = sound(path);
    } catch (const jet::Error&) {
        return 0;  // not even readable: the writer would refuse it at open
    }
    try {
        change(path);
    } catch (const jet::Error&) {
        // Refused: the file must still be as sound as it was.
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
