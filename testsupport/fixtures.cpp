#include "testsupport/fixtures.h"

#include <fstream>
#include <string_view>

#include "jet/adox.h"
#include "jet/database.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/testhooks.h"

namespace testsupport {

void makeDatabaseWithTable(const std::filesystem::path& path, const std::u16string& table,
                           const std::vector<std::u16string>& columns, int length) {
    jet::adox::Table t;
    t.Name = table;
    for (const std::u16string& c : columns) t.columns.Append(c, jet::adox::adVarWChar, length);
    jet::adox::createDatabase(path, {t});
}

void setTextSortOrder(const std::filesystem::path& path, const std::u16string& table,
                      const std::u16string& column, int lcid, int version) {
    std::uint32_t page = 0;
    std::size_t at = 0;
    {
        jet::Database db(path, jet::Database::Access::ReadOnly);
        auto lock = db.beginRead();
        const jet::TableDef& def = db.tableDef(table);
        page = def.page;
        std::size_t slot = def.columns.size();
        for (std::size_t i = 0; i < def.columns.size(); ++i)
            if (def.columns[i].name == column) slot = i;
        if (slot == def.columns.size())
            throw jet::Error(jet::ErrorCode::NotFound, "no such column in the fixture");
        // The descriptors follow the definition's header and the index counters; the
        // fixtures' definitions fit their first page.
        at = jet::format::kTdefHeaderLength +
             def.realIndexes.size() * jet::format::kRealIdxCounterLength +
             slot * jet::format::kColumnDescLength;
        if (at + jet::format::kColumnDescLength > jet::format::kPageSize)
            throw jet::Error(jet::ErrorCode::Unsupported, "the fixture's definition is long");
    }
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(std::streamoff(page) * std::streamoff(jet::format::kPageSize) + std::streamoff(at) +
            std::streamoff(jet::format::kColCollation));
    const char bytes[4] = {char(lcid & 0xFF), char(lcid >> 8), 0, char(version)};
    f.write(bytes, 4);
    if (!f) throw jet::Error(jet::ErrorCode::IOError, "cannot write the fixture");
}

FailingWrites::FailingWrites() {
    jet::setSyncPointHook([](const char* point) {
        if (std::string_view(point) == "pages-half")
            throw jet::Error(jet::ErrorCode::IOError, "write refused by the test");
    });
}

FailingWrites::~FailingWrites() {
    jet::setSyncPointHook({});
}

}  // namespace testsupport
