#pragma once
// The group pass: checks and numbers the groups of an escape-expanded pattern and writes each
// capturing group's marker (the character whose code is its number) just inside its parentheses.

#include <string>
#include <string_view>

namespace lumen::regex {

inline constexpr int kMaxGroups = 31;

struct CompiledText {
    std::u16string text;
    int groupCount = 0;
};

// Throws the ProcessParentheses and CreateMatch faults.
CompiledText processParentheses(std::u16string_view expanded);

} // namespace lumen::regex
