#pragma once
// The rule every dotted address of the network address page follows: the address pattern (four
// groups of one to three digits joined by dots, a three-digit group starting with 1 or 2, or the
// empty text) checked through the engine, then each group a number from 0 to 255.

#include "regex/RegExpr.h"

#include <QString>

namespace lumen::pages {

inline const QString kAddressPattern =
    QStringLiteral(R"(([1-2]?[0-9]{1,2}\.[1-2]?[0-9]{1,2}\.[1-2]?[0-9]{1,2}\.[1-2]?[0-9]{1,2}|^$))");

// True when every dot-separated group of text is a whole number from 0 to 255; the empty text has
// no group and passes.
bool groupsInByteRange(const QString& text);

// The address pattern and the group test together.
bool isDottedAddress(regex::RegExprEngine& engine, const QString& text);

} // namespace lumen::pages
