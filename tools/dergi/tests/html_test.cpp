/*
 * Checks the helpers that put catalogue text into web pages: one escapes text for HTML, one
 * escapes JSON for a script file, and one turns an issue name into a file name.
 */
#include <gtest/gtest.h>

#include <string>

#include "dergi/htmltext.h"

namespace {

TEST(HtmlText, MarkupCharactersBecomeReferences) {
    std::string out;
    dergi::appendHtmlText(out, "<img src=x onerror=\"a('b')\"> & Çığ");
    EXPECT_EQ(out, "&lt;img src=x onerror=&quot;a(&#39;b&#39;)&quot;&gt; &amp; Çığ");
}

TEST(HtmlText, JsonInAScriptFileHasNoLineTerminatorOrMarkup) {
    std::string out;
    dergi::appendScriptJson(out, "{\"a\":\"it's \\\"x\\\" </script>\xE2\x80\xA8\xE2\x80\xA9\"}");
    EXPECT_EQ(out, "{\"a\":\"it's \\\"x\\\" \\u003c/script>\\u2028\\u2029\"}");
}

// Turkish letters become plain ones and other characters join into single hyphens. "CON" and
// "com1", reserved on Windows, get "-sayi"; a name with nothing left becomes "sayi".
TEST(HtmlText, IssuePageNamesAreSafeEverywhere) {
    const struct {
        std::u16string issue;
        std::string stem;
    } cases[] = {
        {u"Sayı 41", "sayi-41"},
        {u"ŞUBAT 2004 / Özel Sayı", "subat-2004-ozel-sayi"},
        {u"Çığ Âlem Îmâ Ûmit", "cig-alem-ima-umit"},
        {u"../../etc/passwd", "etc-passwd"},
        {u"<script>", "script"},
        {u"CON", "con-sayi"},
        {u"com1", "com1-sayi"},
        {u"com10", "com10"},
        {u"日本", "sayi"},
        {u"", "sayi"},
        {std::u16string(100, u'a'), std::string(60, 'a')},
    };
    for (const auto& c : cases) EXPECT_EQ(dergi::issuePageStem(c.issue), c.stem);
}

}  // namespace
