// The records both sides of the staff's-writes benchmark write: "Program 17", "Açıklama 17:
// bir program ve ne yaptığı"; JackWrites.java makes the same.
#pragma once

#include <string>

namespace bench {

inline std::u16string decimal(long i) {
    const std::string digits = std::to_string(i);
    return std::u16string(digits.begin(), digits.end());
}

inline std::u16string staffName(const std::u16string& head, long i) {
    return head + u" " + decimal(i);
}

inline std::u16string staffDescription(long i) {
    return u"Açıklama " + decimal(i) + u": bir program ve ne yaptığı";
}

}  // namespace bench
