// After the editor's suites: every issue database they wrote, as their temporary folders kept it
// (editortest's Folder), passes `dergi check`, and mdb-reader and mdbtools read its tbldata as the
// engine does: the same columns, the same rows in the same order.
// usage: editor_written_files_check DERGI_TOOL COLLECTION_FOLDER
// Exits with 77 (skipped) when mdbtools or mdb-reader is not installed.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/testsupport.h"

namespace {

const char* const kTable = "tbldata";

using Value = std::optional<QString>;  // nullopt: Null
using Row = std::vector<Value>;

struct Table {
    std::vector<QString> columns;
    std::vector<Row> rows;
    bool operator==(const Table&) const = default;
};

void PrintTo(const Table& t, std::ostream* os) {
    *os << "columns:";
    for (const QString& c : t.columns) *os << " [" << c.toStdString() << "]";
    *os << "\n" << t.rows.size() << " rows:";
    for (const Row& r : t.rows) {
        *os << "\n ";
        for (const Value& v : r) {
            if (!v) {
                *os << " Null";
                continue;
            }
            QString shown = *v;  // line ends and tabs made visible
            shown.replace(u'\r', QLatin1String("\\r")).replace(u'\n', QLatin1String("\\n"));
            *os << " \"" << shown.replace(u'\t', QLatin1String("\\t")).toStdString() << "\"";
        }
    }
}

// mdbtools writes a Null and an empty text alike; compare with both folded to Null.
Table emptyAsNull(Table t) {
    for (Row& r : t.rows)
        for (Value& v : r)
            if (v && v->isEmpty()) v.reset();
    return t;
}

// The table of a dump in the corpus's JSON conventions, which both `dergi dump` and the
// mdb-reader script follow; sets `error` when there is no such table or it could not be read.
Table fromJson(const std::string& json, std::string* error) {
    Table out;
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &parse);
    if (doc.isNull()) {
        *error = "not JSON (" + parse.errorString().toStdString() + "): " + json.substr(0, 400);
        return out;
    }
    if (doc.object().contains("error")) {
        *error = doc.object().value("error").toString().toStdString();
        return out;
    }
    for (const QJsonValue& t : doc.object().value("tables").toArray()) {
        const QJsonObject table = t.toObject();
        if (table.value("name").toString() != QLatin1String(kTable)) continue;
        if (table.contains("error")) {
            *error = table.value("error").toString().toStdString();
            return out;
        }
        for (const QJsonValue& c : table.value("columns").toArray())
            out.columns.push_back(c.toObject().value("name").toString());
        for (const QJsonValue& r : table.value("rows").toArray()) {
            Row row;
            for (const QJsonValue& v : r.toArray()) {
                if (v.isNull())
                    row.emplace_back();
                else if (v.isString())
                    row.emplace_back(v.toString());
                else if (v.isDouble() && v.toDouble() == double(qint64(v.toDouble())))
                    row.emplace_back(QString::number(
                        qint64(v.toDouble())));  // an AutoNumber, as mdb-export writes it
                else
                    row.emplace_back(QString::fromUtf8(
                        QJsonDocument(QJsonArray{v})
                            .toJson(QJsonDocument::Compact)));  // not text: compared as its JSON
            }
            out.rows.push_back(std::move(row));
        }
        return out;
    }
    *error = std::string("no table ") + kTable;
    return out;
}

// One field of `mdb-export -e -d '\t'`: text in double quotes (a quote doubled inside) with
// \\, \r, \n and \t escaped; an empty field is a Null.
Value exportField(const QString& field) {
    if (field.isEmpty()) return std::nullopt;
    QString s = field;
    if (s.size() >= 2 && s.startsWith(u'"') && s.endsWith(u'"'))
        s = s.mid(1, s.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != u'\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const QChar next = s[++i];
        out += next == u'n'   ? QChar(u'\n')
               : next == u'r' ? QChar(u'\r')
               : next == u't' ? QChar(u'\t')
                              : next;
    }
    return out;
}

Table fromExport(const std::string& text) {
    Table out;
    QStringList lines = QString::fromStdString(text).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        Row row;
        for (const QString& f : lines[i].split(u'\t')) row.push_back(exportField(f));
        if (i == 0) {
            for (const Value& v : row) out.columns.push_back(v.value_or(QString()));
        } else {
            out.rows.push_back(std::move(row));
        }
    }
    return out;
}

class WrittenFile : public testing::Test {
  public:
    WrittenFile(std::string tool, std::filesystem::path file)
        : tool_(std::move(tool)), file_(std::move(file)) {}

    void TestBody() override {
        const std::string quoted = testsupport::shellQuote(file_.string());
        std::string out;
        EXPECT_EQ(testsupport::runCommand(tool_ + " check " + quoted + " 2>&1", &out), 0) << out;
        EXPECT_NE(out.find("no problems found"), std::string::npos) << out;

        std::string error;
        ASSERT_EQ(testsupport::runCommand(tool_ + " dump " + quoted + " " + kTable + " 2>&1", &out),
                  0)
            << out;
        const Table ours = fromJson(out, &error);
        ASSERT_EQ(error, "") << "our engine";

        const Table mdbReader = fromJson(testsupport::mdbReaderDump(file_), &error);
        EXPECT_EQ(error, "") << "mdb-reader";
        if (error.empty()) {
            EXPECT_EQ(mdbReader, ours) << "mdb-reader (left) and our engine (right)";
        }

        const int status = testsupport::runCommand(
            "mdb-export -e -d '\\t' " + quoted + " " + kTable + " 2>&1", &out);
        EXPECT_EQ(status, 0) << out;
        if (status == 0) {
            EXPECT_EQ(emptyAsNull(fromExport(out)), emptyAsNull(ours))
                << "mdb-export (left) and our engine (right)";
        }
    }

  private:
    std::string tool_;
    std::filesystem::path file_;
};

// The reason the independent readers cannot run here, or empty text when they can.
std::string missingReader() {
#ifdef _WIN32
    return testsupport::kNoReadersOnWindows;
#endif
    if (!testsupport::haveMdbTools()) return "mdbtools (mdb-export) is not installed";
    if (testsupport::runCommand("command -v node >/dev/null 2>&1") != 0)
        return "node is not installed";
    if (testsupport::mdbReaderModules().empty())
        return "mdb-reader is not installed (set NODE_PATH to the node_modules that holds it)";
    if (!std::filesystem::exists(testsupport::sharedDir() / "tools" / "mdbreader-dump.cjs"))
        return "the mdb-reader dump script is absent from " + testsupport::sharedDir().string();
    return {};
}

// Without a kept file the check would pass on nothing: the collection itself failed.
class SomethingKept : public testing::Test {
  public:
    explicit SomethingKept(std::size_t count) : count_(count) {}
    void TestBody() override { EXPECT_GT(count_, 0u) << "the suites kept no file"; }

  private:
    std::size_t count_;
};

std::string testName(std::size_t index, const std::filesystem::path& file) {
    std::string name = std::to_string(index) + "_" + file.filename().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc != 3) {
        std::cerr << "usage: editor_written_files_check DERGI_TOOL COLLECTION_FOLDER\n";
        return 2;
    }
    if (const std::string why = missingReader(); !why.empty()) {
        std::cout << "SKIP: " << why << "\n";
        return 77;
    }
    const std::string tool = testsupport::shellQuote(argv[1]);
    const std::filesystem::path folder = argv[2];
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (entry.is_regular_file() && ext == ".mdb") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::cout << files.size() << " written files in " << folder.string() << "\n";

    testing::RegisterTest("WrittenFiles", "theSuitesKeptFiles", nullptr, nullptr, __FILE__,
                          __LINE__,
                          [n = files.size()]() -> testing::Test* { return new SomethingKept(n); });
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::filesystem::path file = files[i];
        testing::RegisterTest("WrittenFile", testName(i, file).c_str(), nullptr,
                              file.filename().string().c_str(), __FILE__, __LINE__,
                              [=]() -> testing::Test* { return new WrittenFile(tool, file); });
    }
    return RUN_ALL_TESTS();
}
