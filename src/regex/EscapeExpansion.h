#pragma once
// The escape pass that runs before a pattern is structured: class shorthands become bracket
// expressions, numeric and control escapes become literal characters, "\Q...\E" stretches become
// escaped literals and raw control characters get a backslash. Also the message form of a pattern.

#include <cstdint>
#include <string>
#include <string_view>

namespace lumen::regex {

std::u16string expandEscapes(std::u16string_view pattern);

// The character of a byte value as pattern text: letters, digits and 128-255 bare, others escaped.
std::u16string escapeChar(uint8_t value);

// The pattern as shown in messages: group markers (codes 1-31) removed, except inside bracket
// expressions and right after a backslash.
std::u16string printableRegExpr(std::u16string_view pattern);

// Class texts of "\w" and "\s" (without brackets), shared with the word-boundary test.
std::u16string_view wordClassText();
// "[" + members + "]".
std::u16string bracketed(std::u16string_view members);
std::u16string_view spaceClassText();

} // namespace lumen::regex
