#include "dergi/commands.h"

#include <filesystem>

#include "catalogue/records.h"
#include "dergi/dump.h"
#include "dergi/import.h"
#include "jet/check.h"
#include "jet/convert.h"
#include "jet/database.h"
#include "jet/error.h"

namespace dergi {

namespace {

const char* kUsage =
    "usage: dergi tables [--all] FILE\n"
    "       dergi dump FILE [TABLE]\n"
    "       dergi export FILE TABLE\n"
    "       dergi create FILE\n"
    "       dergi add FILE NAME DESCRIPTION\n"
    "       dergi import FILE CSV\n"
    "       dergi check FILE\n";

int usage(std::ostream& err) {
    err << kUsage;
    return 2;
}

int tables(const std::vector<std::string>& args, std::ostream& out) {
    bool all = false;
    std::string file;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--all") all = true;
        else file = args[i];
    }
    jet::Database db(file, jet::Database::Access::ReadOnly);
    auto lock = db.beginRead();
    for (const auto& e : db.tables())
        if (all || e.kind == jet::TableKind::User) out << jet::utf16ToUtf8(e.name) << "\n";
    return 0;
}

}  // namespace

int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return usage(err);
    const std::string& cmd = args[0];
    try {
        if (cmd == "tables") {
            if (args.size() < 2 || args.size() > 3) return usage(err);
            return tables(args, out);
        }
        if (cmd == "dump") {
            if (args.size() < 2 || args.size() > 3) return usage(err);
            jet::Database db(args[1], jet::Database::Access::ReadOnly);
            auto lock = db.beginRead();  // one consistent state of the file, however long it takes
            std::u16string table = args.size() == 3 ? jet::utf8ToUtf16(args[2]) : std::u16string();
            writeJsonDump(out, db, std::filesystem::path(args[1]).filename().string(), table);
            return 0;
        }
        if (cmd == "export") {
            if (args.size() != 3) return usage(err);
            jet::Database db(args[1], jet::Database::Access::ReadOnly);
            auto lock = db.beginRead();
            writeCsv(out, db, jet::utf8ToUtf16(args[2]));
            return 0;
        }
        if (cmd == "create") {
            if (args.size() != 2) return usage(err);
            catalogue::createIssueDatabase(args[1]);
            return 0;
        }
        if (cmd == "add") {
            if (args.size() != 4) return usage(err);
            catalogue::IssueDatabase db(args[1]);
            db.add({jet::utf8ToUtf16(args[2]), jet::utf8ToUtf16(args[3])});
            return 0;
        }
        if (cmd == "import") {
            if (args.size() != 3) return usage(err);
            std::size_t n = importCsv(args[1], args[2]);
            out << n << " records imported\n";
            return 0;
        }
        if (cmd == "check") {
            if (args.size() != 2) return usage(err);
            jet::Database db(args[1], jet::Database::Access::ReadOnly);
            jet::CheckReport report = jet::checkDatabase(db);
            for (const auto& n : report.notes) out << "note: " << n << "\n";
            for (const auto& p : report.problems) out << "problem: " << p << "\n";
            if (!report.ok()) {
                err << "dergi: " << args[1] << ": " << report.problems.size() << " problems found\n";
                return 1;
            }
            out << args[1] << ": no problems found\n";
            return 0;
        }
    } catch (const jet::Error& e) {
        err << "dergi: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "dergi: " << (args.size() > 1 ? args[1] + ": " : std::string()) << e.what() << "\n";
        return 1;
    }
    return usage(err);
}

}  // namespace dergi
