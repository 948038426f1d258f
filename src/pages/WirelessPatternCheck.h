#pragma once
// The settings pages' validation call: whether a whole text passes a pattern of the validation engine.

#include "regex/RegExpr.h"

#include <QString>
#include <string>

namespace lumen::pages {

// True when the first match of the pattern is the whole text. A text the engine cannot check (it
// raises an error, as it does for a very long text) does not pass: the page then shows the field's
// own message, which tells the user what to change.
bool passesPattern(regex::RegExprEngine& engine, const QString& text, const std::u16string& pattern);

} // namespace lumen::pages
