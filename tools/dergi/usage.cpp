/*
 * One table holds each command's texts, its long options and its range of positional arguments;
 * the help texts are put together from it and a command line is checked against it. Parsing looks
 * up the first argument there, sorts the rest into words and options, then checks the number of
 * words. Nothing here prints or exits: a wrong line comes back as a message in the result, and
 * help comes back as a string.
 */
#include "dergi/usage.h"

namespace dergi {

namespace {

constexpr std::string_view kExitCodes =
    "Exit status: 0 on success, 1 when the command failed (the reason on standard error),\n"
    "2 for wrong use (an unknown command, option or a wrong number of arguments).\n";

constexpr std::string_view kOptionsEnd =
    "  --       ends the options: every later argument is taken as it is, even one that\n"
    "           starts with \"-\" (dergi add FILE -- -NAME- DESCRIPTION)\n";

// The last lines of --help and --version: the home page and the licence, as the package's
// copyright file states it.
constexpr std::string_view kTrailer =
    "Home page: <" DERGI_HOMEPAGE
    ">\n"
    "Copyright 2026 Zarvo Yayıncılık. License: proprietary, all rights reserved; the programs\n"
    "may be used and passed on together with the magazine's cover CDs.\n";

// Chooses only between two messages for an unknown first argument. A lone "-" has size 1 and so
// counts as a command name, while "-x" and "--x" count as options.
bool isOptionLike(const std::string& a) {
    return a.size() > 1 && a[0] == '-';
}

}  // namespace

// Built on the first call and not changed after it, so pointers into it last until the program
// ends. The string views point at literals and own nothing. An entry must agree with itself: the
// parser goes by options and the two numbers, while synopsis and details only show them, as "FILE
// [TABLE]" goes with 1 and 2.
const std::vector<CommandInfo>& commands() {
    static const std::vector<CommandInfo> all = {
        {"tables",
         "[--all] FILE",
         "the tables of FILE, one a line",
         "  --all   system and linked tables too\n",
         {"--all"},
         1,
         1},
        {"dump", "FILE [TABLE]", "the whole database, or one table, as JSON", "", {}, 1, 2},
        {"export", "FILE TABLE", "one table as CSV (RFC 4180, UTF-8, a header row)", "", {}, 2, 2},
        {"create",
         "FILE",
         "an empty issue database, as the editor's wizard makes it",
         "",
         {},
         1,
         1},
        {"add",
         "FILE NAME DESCRIPTION",
         "appends one record to an issue database",
         "  NAME and DESCRIPTION hold at most as many characters as their columns: a Text\n"
         "  column its size, a Memo column Jet's limit.\n",
         {},
         3,
         3},
        {"change",
         "FILE NAME NEW-NAME NEW-DESCRIPTION",
         "changes the first record named NAME",
         "  The record the editor shows for the list entry NAME: the first in the table's order\n"
         "  whose name is NAME, letter case and blanks at its ends disregarded (a name stored\n"
         "  with blanks before it is also found as it stands). Its name becomes NEW-NAME and\n"
         "  its description NEW-DESCRIPTION, each checked as add checks them. When there is no\n"
         "  such record, or the change is refused, the reason is on standard error, the file\n"
         "  is unchanged and the exit status is 1.\n",
         {},
         4,
         4},
        {"delete",
         "FILE NAME",
         "deletes the first record named NAME",
         "  The record change would change: the first in the table's order named NAME. When\n"
         "  there is no such record, or the delete is refused, the reason is on standard\n"
         "  error, the file is unchanged and the exit status is 1.\n",
         {},
         2,
         2},
        {"import",
         "FILE CSV",
         "appends the rows of CSV (progad,aciklama after a header) as one change",
         "",
         {},
         2,
         2},
        {"check",
         "[--verbose] FILE",
         "checks the file's structure; prints what is wrong",
         "  --verbose   also the notes on what is no problem: the habits of Microsoft's engine\n"
         "              (a stale row count, say), which every Jet reader takes as they are\n",
         {"--verbose"},
         1,
         1},
        {"accept",
         "FILE",
         "lets a file whose interrupted change cannot be undone be written again",
         "  When a change to FILE was interrupted and the journal that would undo it is missing,\n"
         "  damaged or another file's, FILE opens for reading only and check reports it. Put\n"
         "  back a journal that was moved (FILE's name and \"-journal\", beside it); else look\n"
         "  at the file, keep a copy, and accept it: it is then written as it now is. A journal\n"
         "  that was set aside stays where it is.\n",
         {},
         1,
         1},
        {"list",
         "[--csv | --json] KATALOG",
         "every entry of every issue in the folder KATALOG",
         "  Lines of \"progad-issue\", issue after issue as the browser lists them.\n"
         "  --csv    CSV with the columns issue, progad, aciklama and a header row\n"
         "  --json   a JSON array of {\"issue\", \"progad\", \"aciklama\"} objects\n"
         "  An issue database that cannot be read is reported on standard error, the others\n"
         "  are listed, and the exit status is 1.\n",
         {"--csv", "--json"},
         1,
         1},
        {"search",
         "[--json] KATALOG TEXT",
         "the entries of every issue that contain TEXT",
         "  The browser's search: an entry \"progad-issue\" matches when it contains TEXT,\n"
         "  letter case disregarded. Nothing is printed when no entry matches.\n"
         "  --json   a JSON array of {\"issue\", \"progad\", \"aciklama\"} objects\n",
         {"--json"},
         2,
         2},
        {"issues",
         "KATALOG",
         "the issues of the folder KATALOG with their record counts",
         "  One line per issue, its name, a tab and its number of records, in the order of the\n"
         "  browser's issue box (the Turkish alphabet).\n",
         {},
         1,
         1},
        {"index",
         "KATALOG",
         "writes the catalogue index katalog.dizin into the folder KATALOG",
         "  Reads every issue database of KATALOG and writes katalog.dizin beside them: the\n"
         "  record names of each, with the file's size and last write time. Started from a\n"
         "  slow medium such as the cover CD, the browser takes an issue's names from it\n"
         "  instead of reading the issue database, as long as the file is still the one that\n"
         "  was indexed; a file changed, added or removed since is read as without an index.\n"
         "  Run it as the last step before the folder is burnt. The index is written beside\n"
         "  itself and then put in place. An issue database that cannot be read is reported\n"
         "  on standard error and left out (the browser reports it as before), the others are\n"
         "  indexed, and the exit status is 1.\n",
         {},
         1,
         1},
        {"html",
         "KATALOG DIR",
         "the catalogue as a static web site in the folder DIR",
         "  index.html (the search, every program with its issue, the issue box, the details),\n"
         "  a page of its own for every issue under sayi/, the data file katalog.js, dergi.js\n"
         "  and stil.css; nothing is loaded from elsewhere, so the site works from a web server\n"
         "  and opened from a folder or the disc alike. DIR is written whole beside itself and\n"
         "  then put in place; it must be new, empty or an earlier site of this command. An\n"
         "  issue database that cannot be read is reported on standard error and left out, the\n"
         "  others are written, and the exit status is 1.\n",
         {},
         2,
         2},
    };
    return all;
}

// Compares the whole name, letter case included, so "Dump" and "du" find nothing. The result
// belongs to the static table; null means there is no such command.
const CommandInfo* findCommand(std::string_view name) {
    for (const CommandInfo& command : commands())
        if (command.name == name) return &command;
    return nullptr;
}

std::string commandUsage(const CommandInfo& command) {
    return "usage: dergi " + std::string(command.name) + " " + std::string(command.synopsis) + "\n";
}

std::string commandHelp(const CommandInfo& command) {
    std::string text = commandUsage(command);
    text += std::string(command.summary) + "\n";
    text += "\n";
    // Details may be empty, as for dump. They carry their own indentation and last line break,
    // because the next text follows directly.
    if (!command.details.empty()) text += std::string(command.details);
    text += kOptionsEnd;
    text += "  -h, --help  this help\n";
    text += "\n";
    text += kExitCodes;
    text += "\n";
    text += kTrailer;
    return text;
}

// The seven spaces are as wide as "usage: ", so "dergi" stands in the same column on each line.
// The tool's own options are not in the table and get the last line.
std::string toolUsage() {
    std::string text;
    bool first = true;
    for (const CommandInfo& command : commands()) {
        text += first ? "usage: dergi " : "       dergi ";
        text += std::string(command.name) + " " + std::string(command.synopsis) + "\n";
        first = false;
    }
    text += "       dergi --help | --version | COMMAND --help\n";
    return text;
}

// Takes the usages from toolUsage and walks the table again for the summaries, so a new entry
// shows up in both lists without a change here.
std::string toolHelp() {
    std::string text =
        "dergi: the command-line tool of the cover-CD catalogue (issue databases in Jet 4 .mdb "
        "files)\n\n";
    text += toolUsage();
    text += "\nCommands:\n";
    for (const CommandInfo& command : commands()) {
        std::string name(command.name);
        // Pads the name so that the summaries line up: "add" gets five spaces, "tables" two. A
        // name longer than 8 characters would be cut here, and one of exactly 8 would touch its
        // summary.
        name.resize(8, ' ');
        text += "  " + name + std::string(command.summary) + "\n";
    }
    text +=
        "\n'dergi COMMAND --help' tells more about one command. In every command, '--' ends\n"
        "the options: a later argument that starts with \"-\" is taken as it is.\n";
    text += kExitCodes;
    text += "\n";
    text += kTrailer;
    return text;
}

// The view does not own its text, so DERGI_VERSION has to be a string literal. A build that does
// not define it reports "unknown".
std::string_view toolVersion() {
#ifdef DERGI_VERSION
    return DERGI_VERSION;
#else
    return "unknown";
#endif
}

std::string versionText() {
    return "dergi " + std::string(toolVersion()) + "\n" + std::string(kTrailer);
}

// Stops at the first error, and fields filled before it keep their values. command is null for an
// empty line, an unknown name and the tool's own options, so error, toolHelp and version have to
// be looked at before it is used.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    if (args.empty()) {
        line.error = "no command given";
        return line;
    }
    const std::string& first = args[0];
    // These count for the whole tool only as the first argument, and must stand alone. "--help
    // add" is answered with the hint "dergi add --help", since add is a command; "--help foo" and
    // "--version add" get the plain message.
    if (first == "--help" || first == "-h" || first == "--version") {
        if (args.size() == 1) {
            (first == "--version" ? line.version : line.toolHelp) = true;
        } else if (first != "--version" && findCommand(args[1])) {
            line.error = "'" + first + "' takes no arguments; for the help of one command: dergi " +
                         args[1] + " --help";
        } else {
            line.error = "'" + first + "' takes no arguments ('" + args[1] + "' given after it)";
        }
        return line;
    }
    line.command = findCommand(first);
    if (!line.command) {
        line.error = isOptionLike(first) ? "unknown option '" + first + "' (give a command first)"
                                         : "unknown command '" + first + "'";
        return line;
    }
    // The name goes in first, so words is not empty and the subtraction for the count below cannot
    // wrap around.
    line.words.push_back(args[0]);
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Only the first "--" is dropped; a second one is a word. "add F -- --x D" gives three
        // arguments, F, --x and D; without the "--", --x would be refused as an unknown option.
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (a == "--help" || a == "-h")) {
            // A record named -h has to come after "--", or it is taken as help. Reading goes on
            // from here, so an unknown option further along is still an error.
            line.help = true;
        } else if (!optionsEnded && a.rfind("--", 0) == 0) {
            // Only long options: a name or description may well start with a single "-".
            bool known = false;
            // Options are compared whole, so "--json=1" is unknown. For a command without options
            // the list is empty and known stays false.
            for (std::string_view o : line.command->options) known = known || o == a;
            if (!known) {
                line.error = "unknown option '" + a + "'";
                return line;
            }
            // Being a set, it counts an option given twice once.
            line.options.insert(a);
        } else {
            line.words.push_back(a);
        }
    }
    // Help comes before the count, so "add --help" is not refused for its missing arguments.
    if (line.help) return line;
    // Options are not among the words and do not count. "dump F T" gives 2, within dump's range of
    // 1 to 2; "dump F T X" gives 3 and is too many.
    const std::size_t n = line.words.size() - 1;
    if (n < line.command->minWords || n > line.command->maxWords) {
        line.error = n < line.command->minWords ? "too few arguments" : "too many arguments";
        return line;
    }
    // Only list takes both options; for the other commands at least one of them was already
    // refused as unknown, so the command itself need not be tested.
    if (line.options.count("--csv") && line.options.count("--json"))
        line.error = "--csv and --json exclude each other";
    return line;
}

}  // namespace dergi
