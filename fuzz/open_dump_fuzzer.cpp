// libFuzzer target: the input is taken as a database file, opened, dumped as JSON and
// walked through DAO row sets. A jet::Error is the expected end of a bad input; any other
// exception, a crash, a sanitizer report, a hang or runaway memory is a finding.
//
// The input goes into one in-memory file per process (memfd), reached by its /proc path,
// so that the engine reads it exactly as it reads a file on disk.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "dergi/dump.h"
#include "jet/dao.h"
#include "jet/database.h"
#include "jet/error.h"

namespace {

struct InputFile {
    int fd = -1;
    std::string path;
    InputFile() {
        fd = memfd_create("dergi-fuzz-input", MFD_CLOEXEC);
        if (fd < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        path = "/proc/self/fd/" + std::to_string(fd);
    }
    void store(const std::uint8_t* data, std::size_t size) {
        if (ftruncate(fd, 0) != 0) std::abort();
        std::size_t done = 0;
        while (done < size) {
            ssize_t n = pwrite(fd, data + done, size - done, off_t(done));
            if (n <= 0) std::abort();
            done += std::size_t(n);
        }
    }
};

// Walks the first rows of every local table through a DAO row set.
// `engine` has the same file open and gives the tables and their column names.
void walkRowSets(const std::string& path, jet::Database& engine) {
    jet::dao::Database db(path);
    for (const auto& e : engine.tables()) {
        if (e.kind == jet::TableKind::Linked) continue;
        try {
            const jet::TableDef& def = engine.tableDef(e.name);
            auto rs = db.OpenRecordset(e.name);
            for (int n = 0; !rs->EOF_() && n < 16; rs->MoveNext(), ++n)
                for (const auto& c : def.columns) rs->Fields(c.name).Value();
        } catch (const jet::Error&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static InputFile input;
    input.store(data, size);
    try {
        jet::Database db(input.path, jet::Database::Access::ReadOnly);
        std::ostringstream out;
        dergi::writeJsonDump(out, db, "input.mdb", u"");
        walkRowSets(input.path, db);
    } catch (const jet::Error&) {
        // The ordinary end of a damaged file.
    }
    return 0;
}
