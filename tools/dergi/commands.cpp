/*
 * Turns a command line into a call of the code that does the work, and the outcome into an exit
 * status: 0 for success, 1 for a failure, 2 for a wrong command line. runCommand is the way in. It
 * has runLine parse the line, answer help, version and usage, and choose the command by its name;
 * afterwards it flushes the output, and a failed write still makes the status 1. Results go to one
 * stream and messages to the other, where a command's exceptions also end up as text.
 */
#include "dergi/commands.h"

#include <filesystem>
#include <sstream>

#include "catalogue/records.h"
#include "dergi/cataloguecommands.h"
#include "dergi/dump.h"
#include "dergi/html.h"
#include "dergi/import.h"
#include "dergi/output.h"
#include "dergi/progress.h"
#include "dergi/usage.h"
#include "jet/check.h"
#include "jet/database.h"
#include "jet/error.h"
#include "jet/warnings.h"
#include "text/path.h"
#include "text/utf.h"

namespace dergi {

namespace {

// The read lock is held until the function returns, so the whole list comes from one state of the
// file. Without `all`, tables of any kind but User are passed over.
int tables(const std::string& file, bool all, std::ostream& out) {
    jet::Database db(text::utf8Path(file), jet::Database::Access::ReadOnly);
    auto lock = db.beginRead();
    for (const auto& e : db.tables())
        if (all || e.kind == jet::TableKind::User) out << text::utf16ToUtf8(e.name) << "\n";
    return 0;
}

int runLine(const std::vector<std::string>& commandLine, std::ostream& out, std::ostream& err,
            bool progress) {
    const CommandLine line = parseCommandLine(commandLine);
    // Help and version are answered before the error is looked at, so a line that asks for them
    // gets them even if the parser also found something wrong.
    if (line.toolHelp) {
        out << toolHelp();
        return 0;
    }
    if (line.version) {
        out << versionText();
        return 0;
    }
    if (line.command && line.help) {
        out << commandHelp(*line.command);
        return 0;
    }
    if (!line.error.empty()) {
        // Once the command is known its own usage is shown, otherwise that of the whole tool.
        err << "dergi: " << line.error << "\n"
            << (line.command ? commandUsage(*line.command) : toolUsage());
        return 2;
    }
    // The command's name and its positional arguments; the options are in line.options.
    const std::vector<std::string>& args = line.words;
    // From here on the code relies on the parser: a line without an error must have at least the
    // command's name in its words, and line.command must be set, since usage() dereferences it.
    const std::string& cmd = args[0];
    // Returns the status as well, so that a branch can print the usage and leave in one statement.
    const auto usage = [&](std::ostream& to) {
        to << commandUsage(*line.command);
        return 2;
    };
    const CatalogueOutput catalogueOutput{out, err, progress};
    // The engine's warnings (a journal set aside, say) go to the command's standard error.
    struct WarningsTo {
        // The sink that was set before, kept to be put back. The new one holds a reference to this
        // call's error stream and so must not stay installed after it.
        jet::WarningSink before;
        explicit WarningsTo(std::ostream& err)
            : before(jet::setWarningSink([&err](const jet::Warning& w) {
                  err << "dergi: warning: " << w.text << "\n";
              })) {}
        // Runs on every way out of the function. The object is made before the try block, so
        // warnings still reach the command's stream while an exception unwinds out of it.
        ~WarningsTo() { jet::setWarningSink(std::move(before)); }
    } warnings(err);
    try {
        if (cmd == "tables") {
            return tables(args[1], line.options.count("--all") > 0, out);
        }
        if (cmd == "list") {
            // The options are tested in this order, so --csv wins if both are present.
            const ListFormat format = line.options.count("--csv")    ? ListFormat::Csv
                                      : line.options.count("--json") ? ListFormat::Json
                                                                     : ListFormat::Lines;
            return listCatalogue(text::utf8Path(args[1]), format, catalogueOutput);
        }
        if (cmd == "search") {
            return searchCatalogue(
                text::utf8Path(args[1]), args[2],
                line.options.count("--json") ? ListFormat::Json : ListFormat::Lines,
                catalogueOutput);
        }
        if (cmd == "issues") {
            return listIssues(text::utf8Path(args[1]), catalogueOutput);
        }
        if (cmd == "index") {
            return writeCatalogueIndex(text::utf8Path(args[1]), catalogueOutput);
        }
        if (cmd == "html") {
            return writeCatalogueSite(text::utf8Path(args[1]), text::utf8Path(args[2]),
                                      catalogueOutput);
        }
        if (cmd == "dump") {
            if (args.size() < 2 || args.size() > 3) return usage(err);
            jet::Database db(text::utf8Path(args[1]), jet::Database::Access::ReadOnly);
            // One consistent state of the file, read under the lock; the output is written
            // after the lock is let go, so a slow reader of it holds up no writer.
            std::ostringstream dump;
            // Declared outside the locked block because it is reported after the lock is gone.
            std::size_t unreadable = 0;
            {
                auto lock = db.beginRead();
                // An empty name tells writeJsonDump that no single table was asked for.
                std::u16string table =
                    args.size() == 3 ? text::utf8ToUtf16(args[2]) : std::u16string();
                // Only the last part of the path is passed on, so the folder the file was opened
                // from is not handed to the dump.
                unreadable = writeJsonDump(
                    dump, db, text::pathText(text::utf8Path(args[1]).filename()), table);
            }
            // What could be read is written even if some tables failed. The failures then show as
            // a count on the error stream and as exit status 1.
            out << dump.str();
            if (unreadable) {
                err << "dergi: " << args[1] << ": " << unreadable
                    << (unreadable == 1 ? " table" : " tables") << " could not be read\n";
                return 1;
            }
            return 0;
        }
        if (cmd == "export") {
            if (args.size() != 3) return usage(err);
            jet::Database db(text::utf8Path(args[1]), jet::Database::Access::ReadOnly);
            // Collected in memory as for a dump: the lock is released before the output is
            // written, and an exception from writeCsv leaves nothing half written on it.
            std::ostringstream csv;
            {
                auto lock = db.beginRead();
                writeCsv(csv, db, text::utf8ToUtf16(args[2]));
            }
            out << csv.str();
            return 0;
        }
        if (cmd == "create") {
            if (args.size() != 2) return usage(err);
            catalogue::createIssueDatabase(text::utf8Path(args[1]));
            return 0;
        }
        if (cmd == "add") {
            if (args.size() != 4) return usage(err);
            // Refused, not mended, as an import refuses its rows.
            addRecord(text::utf8Path(args[1]), args[2], args[3], "dergi add");
            return 0;
        }
        // Both commands look a record up by its name, so they share the check and the conversion
        // of that argument.
        if (cmd == "change" || cmd == "delete") {
            // The name looked up is refused only where it is no text at all.
            if (auto why = utf8Problem(args[2]))
                jet::fail(jet::ErrorCode::InvalidArgument, "dergi " + cmd + ": NAME: " + *why);
            // Converted only after the check above, so text that is not valid never gets as far as
            // the lookup.
            const std::u16string name = text::utf8ToUtf16(args[2]);
            if (cmd == "delete") {
                deleteRecord(text::utf8Path(args[1]), name);
                return 0;
            }
            changeRecord(text::utf8Path(args[1]), name, args[3], args[4], "dergi change");
            return 0;
        }
        if (cmd == "import") {
            if (args.size() != 3) return usage(err);
            // Outlives the block below, which ends the progress display before the result is
            // printed. The display counts bytes, while n counts records.
            std::size_t n = 0;
            {
                Progress shown(err, progress, "importing (bytes read)");
                n = importCsv(text::utf8Path(args[1]), text::utf8Path(args[2]),
                              [&shown](std::uintmax_t done, std::uintmax_t size) {
                                  shown.update(done, size);
                              });
            }
            out << n << (n == 1 ? " record" : " records") << " imported\n";
            return 0;
        }
        if (cmd == "accept") {
            jet::acceptUnfinishedChange(text::utf8Path(args[1]));
            // Reached only if the call above did not throw, so the message is not printed after a
            // refusal.
            out << args[1] << ": may be written again\n";
            return 0;
        }
        if (cmd == "check") {
            if (args.size() != 2) return usage(err);
            jet::Database db(text::utf8Path(args[1]), jet::Database::Access::ReadOnly);
            jet::CheckReport report = jet::checkDatabase(db);
            // Notes are shown only on request and do not affect the exit status.
            if (line.options.count("--verbose"))
                for (const auto& n : report.notes) out << "note: " << n << "\n";
            for (const auto& p : report.problems) out << "problem: " << p << "\n";
            // The problems themselves are on the output, one a line. Their number goes to the
            // error stream, so redirected output holds just the findings.
            if (!report.ok()) {
                err << "dergi: " << args[1] << ": " << report.problems.size()
                    << " problems found\n";
                return 1;
            }
            out << args[1] << ": no problems found\n";
            return 0;
        }
    } catch (const jet::Error& e) {
        // The engine's errors are printed as they stand, while the handler below puts the first
        // argument before the text of other exceptions, if there is one.
        err << "dergi: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "dergi: " << (args.size() > 1 ? args[1] + ": " : std::string()) << e.what() << "\n";
        return 1;
    }
    return usage(err);  // not reached: every command of the table is handled above
}

}  // namespace

// Calls runLine and then checks that its output really arrived. The status of the command alone
// cannot tell, since a stream that fails only remembers it.
int runCommand(const std::vector<std::string>& commandLine, std::ostream& out, std::ostream& err,
               bool progress) {
    int status = runLine(commandLine, out, err, progress);
    // A full disk or a closed pipe: the output is cut short, which is no success.
    out.flush();
    // The flush above has pushed out what was still buffered, so a failure that would otherwise
    // show only later is seen here.
    if (!out) {
        // The cast gives null when the stream has another kind of buffer, such as a string
        // stream's. The message then falls back to a general text, as it does when the buffer has
        // no reason recorded.
        const auto* buffer = dynamic_cast<const OutputBuffer*>(out.rdbuf());
        err << "dergi: write error on standard output: "
            << (buffer && !buffer->failure().empty() ? buffer->failure()
                                                     : std::string("the output stream failed"))
            << "\n";
        // Replaces whatever the command returned, so a usage error's 2 also becomes 1 here.
        status = 1;
    }
    return status;
}

}  // namespace dergi
