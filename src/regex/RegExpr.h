#pragma once
// The validation engine: regular expressions over 16-bit texts, as the settings pages use them.
//
//   RegExprEngine engine;                       // one per program; it keeps the last result
//   engine.RegExprCheck(u"admin", u"[A-Za-z0-9_]{0,12}");   // true: the first match is the whole text
//
// RegExpr searches for the leftmost match; RegExprResult and RegExprIndex read that call's result
// until the next RegExpr. Every failure is a RegExprError (numbers 20050-20053).

#include "regex/RegExprError.h"
#include "regex/RegExprValue.h"

#include <cstdint>
#include <memory>
#include <string>

namespace lumen::regex {

class CompiledPatternCache;
struct EngineState;

// Bits of the Options argument of RegExpr; other bits are ignored.
inline constexpr int32_t reIgnoreCase = 1; // literals, back-references and bracket sets ignore case
inline constexpr int32_t reSingleLine = 2; // "." also matches the characters of a line break (CR LF)
inline constexpr int32_t reMultiline = 4;  // "^" and "$" also match next to a line break

class RegExprEngine {
public:
    // `programName` (the executable's name without extension) starts every error's source. Once a
    // call has started `rememberFailuresAfter` matcher walks from one start position (or 50 times as
    // many in all), it remembers failed walks so runaway backtracking stays bounded (the wizard's
    // checks stay far below; tests lower it).
    explicit RegExprEngine(std::u16string programName = u"lumenstride",
                           uint64_t rememberFailuresAfter = 5000);
    ~RegExprEngine();
    RegExprEngine(const RegExprEngine&) = delete;
    RegExprEngine& operator=(const RegExprEngine&) = delete;

    // Searches `text` for the leftmost match of `pattern`: -1 if found, 0 if not.
    int16_t RegExpr(const std::u16string& text, const std::u16string& pattern, int32_t options);
    // Result types: -3 the match, -2 the text before it, -1 the text after it, 0 the number of
    // capturing groups, 1..31 the capture of a group.
    RegExprValue RegExprResult(int32_t resultType) const;
    void RegExprIndex(int32_t resultType, int32_t& start, int32_t& length) const;
    // True when the first match RegExpr finds (options 0) is the whole text.
    bool RegExprCheck(const std::u16string& text, const std::u16string& pattern);

private:
    [[noreturn]] void raise(int32_t number, const std::u16string& procedure,
                            const std::u16string& message) const;

    std::u16string source_;
    uint64_t rememberFailuresAfter_;
    std::unique_ptr<EngineState> state_;
    std::unique_ptr<CompiledPatternCache> cache_;
};

} // namespace lumen::regex
