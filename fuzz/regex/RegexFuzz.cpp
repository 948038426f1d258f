// Fuzz target for the validation engine. Input: one byte of options, then pattern and text separated by
// a 0xFF byte. Bytes below 0x80 are those characters; bytes 0x80-0xFE pick characters that matter to
// the engine (case pairs, the word-class extras, surrogates, line-break parts).
//
// Every call must return or raise one of the engine's numbered errors; the accessors must agree with
// each other; and on short inputs the outcome must equal the plain text-rewriting model's, unless the
// model (exponential on patterns like "(a|a|ab)*") runs out of its step budget first.

#include "ReferenceMatcher.h"
#include "regex/RegExpr.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using lumen::regex::RegExprEngine;
using lumen::regex::RegExprError;

constexpr char16_t kSpecial[] = {0x00E9, 0x00C9, 0x0080, 0xF8F8, 0x212A, 0x0130, 0x00FF, 0x0100,
                                 0xD800, 0xDC00, 0x000D, 0x000A, 0x0000, 0x4E2D, 0x017F, 0x0131};

std::u16string decode(const uint8_t* data, size_t size) {
    std::u16string out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i)
        out += data[i] < 0x80 ? static_cast<char16_t>(data[i]) : kSpecial[data[i] % std::size(kSpecial)];
    return out;
}

// Matcher steps the model may take per input: about a tenth of a second in the instrumented build.
constexpr int64_t kModelStepBudget = 20000;

void require(bool condition) {
    if (!condition)
        __builtin_trap();
}

// Huge brace counts make the model (which expands them in full) too slow; the engine is fine.
bool modelAffordable(const std::u16string& pattern, const std::u16string& text) {
    if (pattern.size() > 40 || text.size() > 24)
        return false;
    int digits = 0;
    for (char16_t c : pattern)
        digits += (c >= u'0' && c <= u'9');
    return pattern.find(u'{') == std::u16string::npos || digits < 3;
}

void checkAccessors(RegExprEngine& engine, const std::u16string& text) {
    int32_t start = 0;
    int32_t length = 0;
    engine.RegExprIndex(-3, start, length);
    require(start >= 1 && length >= 0 && start + length - 1 <= static_cast<int32_t>(text.size()));
    int32_t groups = 0;
    engine.RegExprIndex(0, groups, length);
    for (int32_t k = -3; k <= groups; ++k) {
        engine.RegExprIndex(k, start, length);
        const auto value = engine.RegExprResult(k);
        if (k != 0 && start > 0)
            require(value.isText() && value.asText().size() == static_cast<size_t>(length));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int32_t options = data[0] & 0x0F;
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    size_t split = 0;
    while (split < restSize && rest[split] != 0xFF)
        ++split;
    const std::u16string pattern = decode(rest, split);
    const std::u16string text = split < restSize ? decode(rest + split + 1, restSize - split - 1) : u"";

    RegExprEngine engine;
    bool found = false;
    int32_t errorNumber = 0;
    std::u16string description;
    try {
        found = engine.RegExpr(text, pattern, options) != 0;
        if (found)
            checkAccessors(engine, text);
    } catch (const RegExprError& e) {
        require(e.number() >= 20050 && e.number() <= 20053);
        errorNumber = e.number();
        description = e.description();
    }

    if (modelAffordable(pattern, text)) {
        const auto model = lumen::regex::testing::referenceRegExpr(text, pattern, options, kModelStepBudget);
        if (model.exhausted)
            return 0;
        require(model.errorNumber.value_or(0) == errorNumber);
        require(model.errorDescription == description);
        if (!errorNumber) {
            require(model.found == found);
            if (found) {
                int32_t start = 0;
                int32_t length = 0;
                engine.RegExprIndex(-3, start, length);
                require(start == model.matchStart && length == model.matchEnd - model.matchStart + 1);
                for (int k = 1; k <= model.groupCount; ++k) {
                    engine.RegExprIndex(k, start, length);
                    require(start == model.groups[k][0] && length == model.groups[k][1]);
                }
            }
        }
    }
    return 0;
}
