/*
 * Builds an empty one-table Jet file through the ADOX layer, and makes the engine's page writes
 * fail by throwing from its sync-point hook.
 */
#include "testsupport/fixtures.h"

#include <string_view>

#include "jet/adox.h"
#include "jet/error.h"
#include "jet/testhooks.h"

namespace testsupport {

void makeDatabaseWithTable(const std::filesystem::path& path, const std::u16string& table,
                           const std::vector<std::u16string>& columns, int length) {
    jet::adox::Table t;
    t.Name = table;
    for (const std::u16string& c : columns) t.columns.Append(c, jet::adox::adVarWChar, length);
    jet::adox::createDatabase(path, {t});
}

FailingWrites::FailingWrites() {
    jet::setSyncPointHook([](const char* point) {
        // The hook returns normally at the other points, so the engine runs on until it reaches
        // this one.
        if (std::string_view(point) == "pages-half")
            throw jet::Error(jet::ErrorCode::IOError, "write refused by the test");
    });
}

FailingWrites::~FailingWrites() {
    jet::setSyncPointHook({});
}

}  // namespace testsupport
