#include "JsonUtf16.h"

#include <cstdio>

namespace lumen::regex::testing {
namespace {

constexpr char32_t kProtectedBase = 0x10F000;

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code of a "\uXXXX" escape starting at `at`, or -1.
long escapeCode(std::string_view s, size_t at) {
    // All six characters must be in range; a short tail or any non-hex digit gives -1, so the
    // caller treats it like any other escape.
    if (at + 6 > s.size() || s[at] != '\\' || s[at + 1] != 'u')
        return -1;
    long code = 0;
    for (size_t i = at + 2; i < at + 6; ++i) {
        const int d = hexDigit(s[i]);
        if (d < 0)
            return -1;
        code = code * 16 + d;
    }
    return code;
}

bool isHigh(long c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLow(long c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

std::string protectedEscape(long surrogate) {
    const char32_t cp = kProtectedBase + static_cast<char32_t>(surrogate - 0xD800);
    const char32_t v = cp - 0x10000;
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\u%04X\\u%04X", static_cast<unsigned>(0xD800 + (v >> 10)),
                  static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
    return buf;
}

} // namespace

std::string protectLoneSurrogates(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        // A backslash that is the last character has no escape after it and is copied as is.
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i++];
            continue;
        }
        const long code = escapeCode(s, i);
        if (code < 0) {
            out.append(s.substr(i, 2)); // any other escape, "\\" included
            i += 2;
            continue;
        }
        // A high surrogate escape directly followed by a low one is a valid pair and passes
        // through as its twelve characters.
        if (isHigh(code) && isLow(escapeCode(s, i + 6))) {
            out.append(s.substr(i, 12));
            i += 12;
        } else if (isHigh(code) || isLow(code)) {
            out += protectedEscape(code);
            i += 6;
        } else {
            out.append(s.substr(i, 6));
            i += 6;
        }
    }
    return out;
}

std::u16string toUtf16(std::string_view s) {
    std::u16string out;
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        char32_t cp = b;
        size_t extra = 0;
        if (b >= 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else if (b >= 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if (b >= 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        }
        // A sequence cut short by the end of the string decodes from the bytes present; each
        // continuation byte contributes its low six bits.
        for (size_t k = 1; k <= extra && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += 1 + extra;
        // Any code point in U+10F000..U+10F7FF becomes one surrogate unit, whether it came from
        // protectedEscape or from the input itself.
        if (cp >= kProtectedBase && cp < kProtectedBase + 0x800) {
            out += static_cast<char16_t>(0xD800 + (cp - kProtectedBase));
        } else if (cp >= 0x10000) {
            // Other supplementary code points split into a standard surrogate pair.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

} // namespace lumen::regex::testing
