// The web site's own files, built into the tool from tools/dergi/web/.
#pragma once

#include <string_view>

namespace dergi {

std::string_view webScript();  // dergi.js: the page's search, list and details
std::string_view webStyle();   // stil.css
std::string_view webIcon();    // simge.svg, the pages' icon

}  // namespace dergi
