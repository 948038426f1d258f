#pragma once
// JSON strings as 16-bit texts. "\uXXXX" escapes may name any 16-bit code, an unpaired surrogate
// included, which a JSON parser would refuse: protectLoneSurrogates rewrites such an escape to a
// private-use character (U+10F000 + offset) that toUtf16 turns back into the lone surrogate.

#include <string>
#include <string_view>

namespace lumen::regex::testing {

std::string protectLoneSurrogates(std::string_view jsonLine);
std::u16string toUtf16(std::string_view utf8);

} // namespace lumen::regex::testing
