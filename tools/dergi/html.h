// `dergi html`: the catalogue as a static web site that works from any web server and opened
// straight from a folder or the disc (file://): the browser's main window as a page (search,
// the list of every program, the issue box, the details), a page of its own for every issue
// in plain HTML, one data file and a style sheet, nothing loaded from anywhere else.
#pragma once

#include <filesystem>

#include "dergi/cataloguecommands.h"

namespace dergi {

// Writes the site of the catalogue folder `folder` into `site`: first into a new folder
// beside it, then put in its place, so that a half-written site never replaces a whole one.
// `site` may be missing, empty or an earlier site written here; anything else is refused
// (InvalidArgument) and left alone. An issue database that cannot be read is reported on
// io.err and left out, the others are written, and the status is 1. Throws jet::Error
// (NotFound) when the folder does not exist, IOError when the site cannot be written.
int writeCatalogueSite(const std::filesystem::path& folder, const std::filesystem::path& site,
                       const CatalogueOutput& io);

}  // namespace dergi
