/*
 * Maps an encryption index and a key format index to the key lengths the wireless page allows.
 * keyMaxLength gives the typing limit for one pair, and keyLengthAccepted decides whether a given
 * length fits. Any format other than hex or ASCII, such as -1, makes keyMaxLength return nothing
 * and lets keyLengthAccepted pass only length 0.
 */
#include "pages/WirelessKeyRules.h"

namespace lumen::pages {

std::optional<int> keyMaxLength(int encryption, int format) {
    const bool hex = format == kFormatHex;
    const bool ascii = format == kFormatAscii;
    if (!hex && !ascii)
        return std::nullopt;
    switch (encryption) {
    case kEncryption64:
        return hex ? 10 : 5;
    case kEncryption128:
        return hex ? 26 : 13;
    case kEncryptionTkip:
        return hex ? 64 : 63;
    default:
        return std::nullopt;
    }
}

bool keyLengthAccepted(int length, int encryption, int format) {
    const bool hex = format == kFormatHex;
    const bool ascii = format == kFormatAscii;
    const bool none = encryption == kEncryptionNone;
    const bool wep64 = encryption == kEncryption64;
    const bool wep128 = encryption == kEncryption128;
    const bool tkip = encryption == kEncryptionTkip;
    switch (length) {
    case 0:
        return true;
    case 5:
        return ascii && (none || wep64);
    // 10, 13 and 26 lie inside the 8 to 62 pass-phrase range, so these cases repeat ascii && tkip.
    // Without it, a TKIP pass phrase of that length would be refused.
    case 10:
        return (hex && (none || wep64)) || (ascii && tkip);
    case 13:
        return ascii && (none || wep128 || tkip);
    case 26:
        return (hex && (none || wep128)) || (ascii && tkip);
    case 63:
        return ascii && (none || tkip);
    case 64:
        return hex && (none || tkip);
    default:
        // A WPA pass phrase: 8 to 62 ASCII characters.
        return length >= 8 && length <= 62 && ascii && tkip;
    }
}

} // namespace lumen::pages
