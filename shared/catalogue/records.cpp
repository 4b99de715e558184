#include "catalogue/records.h"

#include "jet/adox.h"
#include "jet/convert.h"
#include "jet/error.h"

namespace catalogue {

using jet::dao::Selection;

void createIssueDatabase(const std::filesystem::path& path) {
    // The file and its table appear together: a crash leaves no issue without tbldata.
    jet::adox::Table table;
    table.Name = kTable;
    table.columns.Append(kNameColumn, jet::adox::adVarWChar, 255);
    table.columns.Append(kDescriptionColumn, jet::adox::adVarWChar, 255);
    jet::adox::createDatabase(path, {table});
}

void readNamesInto(jet::dao::Recordset& rs, std::u16string& names,
                   std::vector<std::size_t>& lengths) {
    names.clear();
    lengths.clear();
    if (rs.RecordCount() == 0) return;
    rs.MoveLast();
    rs.MoveFirst();
    long count = rs.RecordCount();
    rs.MoveFirst();
    lengths.reserve(std::size_t(count));
    std::u16string name;  // one buffer for every row
    for (long i = 0; i < count; ++i) {
        rs.Fields(kNameColumn).valueInto(name);  // NULL reads as empty text
        names += name;
        lengths.push_back(name.size());
        rs.MoveNext();
    }
}

std::vector<std::u16string> readNames(jet::dao::Recordset& rs) {
    std::u16string pool;
    std::vector<std::size_t> lengths;
    readNamesInto(rs, pool, lengths);
    std::vector<std::u16string> names;
    names.reserve(lengths.size());
    std::size_t at = 0;
    for (std::size_t length : lengths) {
        names.emplace_back(pool, at, length);
        at += length;
    }
    return names;
}

IssueDatabase::IssueDatabase(const std::filesystem::path& path)
    : path_(path), db_(jet::dao::DBEngine::Workspaces(0).OpenDatabase(path)) {}

std::vector<std::u16string> IssueDatabase::listNames() {
    auto rs = db_->OpenRecordset(kTable);
    return readNames(*rs);
}

std::unique_ptr<jet::dao::Recordset> IssueDatabase::lookup(const std::u16string& name) {
    return db_->OpenRecordset(Selection::equals(kTable, kNameColumn, name));
}

std::optional<Record> IssueDatabase::findByName(const std::u16string& name) {
    auto rs = lookup(name);
    if (rs->RecordCount() == 0) return std::nullopt;
    return Record{rs->Fields(kNameColumn).Value().value_or(u""),
                  rs->Fields(kDescriptionColumn).Value().value_or(u"")};
}

std::vector<std::u16string> IssueDatabase::namesWithPrefix(const std::u16string& prefix) {
    auto rs = db_->OpenRecordset(Selection::like(kTable, kNameColumn, prefix + u"*"));
    return readNames(*rs);
}

void IssueDatabase::checkLengths(const Record& r) {
    for (const std::u16string* s : {&r.progad, &r.aciklama})
        if (s->size() > kMaxFieldChars)
            jet::fail(jet::ErrorCode::InvalidArgument,
                      "a text of " + std::to_string(s->size()) +
                          " characters is longer than the 255 a field holds");
}

void IssueDatabase::checkExpected(jet::dao::Recordset& rs, const std::optional<Record>& expected,
                                  const std::string& where) {
    if (!expected) return;
    Record now{rs.Fields(kNameColumn).Value().value_or(u""),
               rs.Fields(kDescriptionColumn).Value().value_or(u"")};
    if (now != *expected)
        jet::fail(jet::ErrorCode::Conflict,
                  where + ": the record was changed by another program since it was shown");
}

void IssueDatabase::add(const Record& record) {
    checkLengths(record);
    auto rs = db_->OpenRecordset(kTable);
    rs->AddNew();
    rs->Fields(kNameColumn).setValue(record.progad);
    rs->Fields(kDescriptionColumn).setValue(record.aciklama);
    rs->Update();
}

void IssueDatabase::change(const std::u16string& name, const Record& now,
                           const std::optional<Record>& expected) {
    checkLengths(now);
    auto rs = lookup(name);
    if (rs->RecordCount() == 0)
        jet::fail(jet::ErrorCode::NotFound, jet::pathText(path_) + ": no record named " +
                                                jet::utf16ToUtf8(name) + " any more");
    checkExpected(*rs, expected, jet::pathText(path_));
    rs->Edit();
    rs->Fields(kNameColumn).setValue(now.progad);
    rs->Fields(kDescriptionColumn).setValue(now.aciklama);
    rs->Update();
}

void IssueDatabase::remove(const std::u16string& name, const std::optional<Record>& expected) {
    auto rs = lookup(name);
    if (rs->RecordCount() == 0)
        jet::fail(jet::ErrorCode::NotFound, jet::pathText(path_) + ": no record named " +
                                                jet::utf16ToUtf8(name) + " any more");
    checkExpected(*rs, expected, jet::pathText(path_));
    rs->Delete();
}

}  // namespace catalogue
