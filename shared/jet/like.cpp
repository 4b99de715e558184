#include "jet/like.h"

#include "jet/collation.h"
#include "text/utf.h"

namespace jet {

// Group syntax, after the `[`:
//   `]` right away           the empty group `[]`, which matches the empty string;
//   `!` right away           negates the group (`[!]` alone: any one character);
//   `x-y`                    a range, folded ends must ascend, else the pattern is invalid;
//   `-` beginning an item    a literal hyphen (so first, after `!`, after a range, or last);
//   anything else up to `]`  a literal, including `*`, `?`, `#`, `[` and a later `!`.
// A group that never closes makes the whole pattern invalid.
bool LikePattern::parseGroup(std::u16string_view pattern, std::size_t& pos) {
    Token token{Kind::Group};
    token.firstRange = ranges_.size();
    if (pos < pattern.size() && pattern[pos] == u']') {
        ++pos;  // `[]`: zero characters, so no token at all
        return true;
    }
    if (pos < pattern.size() && pattern[pos] == u'!') {
        token.negated = true;
        ++pos;
    }
    while (true) {
        if (pos >= pattern.size()) return false;
        if (pattern[pos] == u']') {
            ++pos;
            break;
        }
        char32_t low = text::nextCodePoint(pattern, pos);
        char32_t high = low;
        bool rangeFollows = low != U'-' && pos + 1 < pattern.size() && pattern[pos] == u'-' &&
                            pattern[pos + 1] != u']';
        if (rangeFollows) {
            ++pos;
            high = text::nextCodePoint(pattern, pos);
        }
        Range range{foldCase(low), foldCase(high)};
        if (range.low > range.high) return false;
        ranges_.push_back(range);
    }
    token.rangeCount = ranges_.size() - token.firstRange;
    tokens_.push_back(token);
    return true;
}

LikePattern::LikePattern(std::u16string_view pattern) {
    std::size_t pos = 0;
    while (pos < pattern.size()) {
        char16_t unit = pattern[pos];
        if (unit == u'[') {
            ++pos;
            if (!parseGroup(pattern, pos)) {
                valid_ = false;
                tokens_.clear();
                ranges_.clear();
                return;
            }
            continue;
        }
        if (unit == u'*') {
            ++pos;
            // A run of stars is one star.
            if (tokens_.empty() || tokens_.back().kind != Kind::AnyRun)
                tokens_.push_back(Token{Kind::AnyRun});
            continue;
        }
        if (unit == u'?') {
            ++pos;
            tokens_.push_back(Token{Kind::AnyChar});
            continue;
        }
        if (unit == u'#') {
            ++pos;
            tokens_.push_back(Token{Kind::Digit});
            continue;
        }
        Token token{Kind::Literal};
        token.literal = foldCase(text::nextCodePoint(pattern, pos));
        tokens_.push_back(token);
    }
}

bool LikePattern::tokenMatches(const Token& token, char32_t folded) const {
    switch (token.kind) {
        case Kind::Literal:
            return folded == token.literal;
        case Kind::AnyChar:
            return true;
        case Kind::Digit:
            return folded >= U'0' && folded <= U'9';
        case Kind::Group: {
            bool inside = false;
            for (std::size_t i = token.firstRange; i < token.firstRange + token.rangeCount; ++i) {
                if (folded >= ranges_[i].low && folded <= ranges_[i].high) {
                    inside = true;
                    break;
                }
            }
            return inside != token.negated;
        }
        case Kind::AnyRun:
            break;
    }
    return false;
}

// Every token but `*` consumes exactly one character, so the classic greedy algorithm with
// a single resume point is exact: on a mismatch, the latest `*` takes one more character
// and matching resumes after it. An earlier `*` never needs to be revisited, because
// whatever it could absorb the later one can absorb as well. Time is O(text × pattern).
bool LikePattern::matches(std::u16string_view text) const {
    if (!valid_) return false;
    std::size_t textPos = 0;
    std::size_t tokenPos = 0;
    bool haveStar = false;
    std::size_t starToken = 0;  // token after the latest `*`
    std::size_t starText = 0;   // where that `*`'s run currently ends
    while (textPos < text.size()) {
        if (tokenPos < tokens_.size() && tokens_[tokenPos].kind == Kind::AnyRun) {
            haveStar = true;
            starToken = ++tokenPos;
            starText = textPos;
            continue;
        }
        std::size_t next = textPos;
        char32_t c = foldCase(text::nextCodePoint(text, next));
        if (tokenPos < tokens_.size() && tokenMatches(tokens_[tokenPos], c)) {
            textPos = next;
            ++tokenPos;
            continue;
        }
        if (!haveStar) return false;
        text::nextCodePoint(text, starText);  // the star swallows one more character
        textPos = starText;
        tokenPos = starToken;
    }
    while (tokenPos < tokens_.size() && tokens_[tokenPos].kind == Kind::AnyRun) ++tokenPos;
    return tokenPos == tokens_.size();
}

}  // namespace jet
