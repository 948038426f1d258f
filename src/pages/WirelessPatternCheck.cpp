/*
 * Runs a validation-engine pattern over a Qt string converted to UTF-16, and treats any engine
 * error as a failed check.
 */
#include "pages/WirelessPatternCheck.h"

namespace lumen::pages {

bool passesPattern(regex::RegExprEngine& engine, const QString& text, const std::u16string& pattern) {
    try {
        return engine.RegExprCheck(text.toStdU16String(), pattern);
    } catch (const regex::RegExprError&) {
        return false;
    }
}

} // namespace lumen::pages
