// The records the concurrency test writes carry their own check: the description is made from
// the name, long enough to need more than a few bytes of the page, so a reader that saw half a
// change would find a description that does not belong to its name.
#pragma once

#include <string>

namespace editortest {

inline std::u16string wholeDescription(const std::u16string& name) {
    std::u16string text = u"açıklama: ";
    while (text.size() + name.size() + 1 <= 240) text += name + u'|';
    return text;
}

}  // namespace editortest
