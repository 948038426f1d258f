#pragma once
// The rules that tie a wireless key to the chosen encryption mode and key format. Encryption index:
// 0 "None", 1 "64Bit", 2 "128Bit", 3 "TKIP"; key format index: 0 "HEX", 1 "ASCII"; -1 is no selection.

#include <optional>

namespace lumen::pages {

inline constexpr int kEncryptionNone = 0;
inline constexpr int kEncryption64 = 1;
inline constexpr int kEncryption128 = 2;
inline constexpr int kEncryptionTkip = 3;
inline constexpr int kFormatHex = 0;
inline constexpr int kFormatAscii = 1;

// How many characters a key may be typed with for this pair; no value when the pair sets no limit
// (the boxes then keep the limit they had).
std::optional<int> keyMaxLength(int encryption, int format);

// Whether a key of this many characters fits the pair. An empty key always fits.
bool keyLengthAccepted(int length, int encryption, int format);

} // namespace lumen::pages
