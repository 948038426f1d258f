#pragma once
// Simple (one character to one character) Unicode case mapping of 16-bit characters.

namespace lumen::regex {

char16_t lowerChar(char16_t c);
char16_t upperChar(char16_t c);

} // namespace lumen::regex
