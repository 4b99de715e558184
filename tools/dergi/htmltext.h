// Text for the catalogue's web site: HTML with every character of a name written as text,
// data for a script, and file names that are safe anywhere.
#pragma once

#include <string>
#include <string_view>

namespace dergi {

// `utf8` as HTML text: & < > " ' written as character references, so that it can stand in
// an element's content or a quoted attribute and never be read as markup.
void appendHtmlText(std::string& out, std::string_view utf8);

// `json` (JSON text) as a JavaScript expression in a script file of its own: the line
// terminators U+2028 and U+2029 and '<' written as \u escapes, which JSON reads the same.
void appendScriptJson(std::string& out, std::string_view json);

// A file name of letters a-z, digits and '-' for an issue name: Turkish letters as their
// plain Latin letters (ç c, ğ g, ı i, İ i, ö o, ş s, ü u, â a, î i, û u), every other run of
// characters as one '-', at most 60 characters; "-sayi" after a name that Windows keeps for a
// device (con, nul, com1, ...), "sayi" for a name without a letter or digit. Not unique: the
// caller makes it so.
std::string issuePageStem(std::u16string_view issueName);

}  // namespace dergi
