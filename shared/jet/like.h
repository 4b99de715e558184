// Jet's Like operator in its ANSI-89 form (Access, DAO): `*` any run of characters, `?` one
// character, `#` one digit 0-9, `[abc]` one of, `[!abc]` none of, `[a-z]` a range. Matching
// ignores letter case (foldCase) and, unlike `=`, does not ignore trailing spaces.
#pragma once

#include <string_view>
#include <vector>

namespace jet {

class LikePattern {
  public:
    // Compiles the pattern once; a malformed pattern (an unclosed `[`, a descending range
    // such as `[z-a]`) compiles to an invalid pattern, which matches nothing.
    explicit LikePattern(std::u16string_view pattern);

    bool valid() const { return valid_; }
    bool matches(std::u16string_view text) const;

  private:
    enum class Kind { Literal, AnyChar, Digit, AnyRun, Group };

    struct Range {
        char32_t low;   // folded
        char32_t high;  // folded
    };

    struct Token {
        Kind kind;
        char32_t literal = 0;        // folded, for Literal
        bool negated = false;        // for Group
        std::size_t firstRange = 0;  // Group: ranges_[firstRange, firstRange + rangeCount)
        std::size_t rangeCount = 0;
    };

    bool parseGroup(std::u16string_view pattern, std::size_t& pos);
    bool tokenMatches(const Token& token, char32_t folded) const;

    std::vector<Token> tokens_;
    std::vector<Range> ranges_;
    bool valid_ = true;
};

}  // namespace jet
