#pragma once
// The validation call of the windows: RegExprCheck of the engine, on the texts the user typed.

#include "regex/RegExpr.h"

#include <QString>

namespace lumen::tasks {

// True when the first match of the pattern is the whole text. An error the engine raises (a text or
// pattern it cannot handle) counts as a text that breaks the rule, so the window shows the field's
// own message instead of a technical one.
bool followsPattern(regex::RegExprEngine& engine, const QString& text, const QString& pattern);

} // namespace lumen::tasks
