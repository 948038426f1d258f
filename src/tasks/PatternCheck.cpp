/*
 * Both texts go to the engine as UTF-16, and a RegExprError becomes false rather than escaping.
 */
#include "tasks/PatternCheck.h"

namespace lumen::tasks {

bool followsPattern(regex::RegExprEngine& engine, const QString& text, const QString& pattern) {
    try {
        return engine.RegExprCheck(text.toStdU16String(), pattern.toStdU16String());
    } catch (const regex::RegExprError&) {
        return false;
    }
}

} // namespace lumen::tasks
