#include "regex/CaseFold.h"

#include <array>
#include <clocale>
#include <cwctype>
#include <locale.h>
#include <memory>

namespace lumen::regex {
namespace {

// Both tables are built once from the C library's Unicode case data (locale C.UTF-8); without that
// locale only ASCII letters are mapped. Surrogates and results outside 16 bits map to themselves.
struct CaseTables {
    std::array<char16_t, 0x10000> lower{};
    std::array<char16_t, 0x10000> upper{};

    CaseTables() {
        locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        for (char32_t c = 0; c < 0x10000; ++c) {
            char32_t lo = c;
            char32_t up = c;
            if (c >= 0xD800 && c <= 0xDFFF) {
                // unpaired halves have no case
            } else if (utf8 != static_cast<locale_t>(nullptr)) {
                lo = static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), utf8));
                up = static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), utf8));
            } else if (c < 0x80) {
                lo = (c >= 'A' && c <= 'Z') ? c + 32 : c;
                up = (c >= 'a' && c <= 'z') ? c - 32 : c;
            }
            lower[c] = lo < 0x10000 ? static_cast<char16_t>(lo) : static_cast<char16_t>(c);
            upper[c] = up < 0x10000 ? static_cast<char16_t>(up) : static_cast<char16_t>(c);
        }
        if (utf8 != static_cast<locale_t>(nullptr))
            freelocale(utf8);
    }
};

const CaseTables& tables() {
    static const auto instance = std::make_unique<CaseTables>();
    return *instance;
}

} // namespace

char16_t lowerChar(char16_t c) {
    return tables().lower[c];
}
char16_t upperChar(char16_t c) {
    return tables().upper[c];
}

} // namespace lumen::regex
