#pragma once
// The lenient number reader of brace quantifiers: blanks anywhere are ignored, an optional sign,
// digits and one decimal point are read up to the first character that cannot continue the number,
// no number reads as 0, and a fraction rounds to the nearest integer (halves to the even one).
// Exponents and radix prefixes are not read. Results are clamped to +/-1e15.

#include <cstdint>
#include <string_view>

namespace lumen::regex {

int64_t readBraceCount(std::u16string_view text);

} // namespace lumen::regex
