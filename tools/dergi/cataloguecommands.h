// The tool's commands over a whole catalogue folder, with the browser's own rules: the issues
// its folder scan finds, their entries in the order it lists them, and its search.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/catalogueload.h"
#include "catalogue/issuefolder.h"

namespace dergi {

enum class ListFormat { Lines, Csv, Json };

struct CatalogueOutput {
    std::ostream& out;
    std::ostream& err;
    bool progress = false;  // show a progress line on `err`
};

// Every entry of every issue: "progad-issue" lines as the browser's full list, or CSV / JSON
// records with issue, progad and aciklama. An issue database that cannot be read is reported
// on `err` and the others are listed. Returns the exit status: 0, or 1 when an issue could not
// be read. Throws jet::Error(NotFound) when the folder does not exist.
int listCatalogue(const std::filesystem::path& folder, ListFormat format,
                  const CatalogueOutput& io);

// The entries of the full list that contain `text` as the browser's search finds them, as lines
// or JSON (format Lines or Json). Status and failures as listCatalogue.
int searchCatalogue(const std::filesystem::path& folder, const std::string& text, ListFormat format,
                    const CatalogueOutput& io);

// The issues in the order of the browser's issue box, one line each: name, tab, record count.
// Status and failures as listCatalogue.
int listIssues(const std::filesystem::path& folder, const CatalogueOutput& io);

// Writes the catalogue index of the folder (catalogue/catalogueindex.h) and says on `out` how
// many issues it holds. An issue database that cannot be read is reported on `err` and left
// out, as one read but left out all the same (changed while it was read, a journal beside
// it). Returns the exit status: 0, or 1 when an issue could not be read. Throws
// jet::Error(NotFound) when the folder does not exist, and the error of a failed write.
int writeCatalogueIndex(const std::filesystem::path& folder, const CatalogueOutput& io);

// One record of an issue as the catalogue commands read it: its name and its description
// (empty text for none).
struct NamedRecord {
    std::u16string progad;
    std::u16string aciklama;
};

// The issue databases of the catalogue folder, as the browser's scan finds them. Throws
// jet::Error(NotFound) when the folder does not exist.
std::vector<catalogue::IssueFile> catalogueIssues(const std::filesystem::path& folder);

// The records of one issue in engine order. Throws as the record model and the engine do.
std::vector<NamedRecord> readIssueRecords(const catalogue::IssueFile& issue);

// Reports an issue database that could not be read on `err`, as every catalogue command does.
void reportUnreadable(std::ostream& err, const catalogue::LoadFailure& failure);

}  // namespace dergi
