#pragma once
// What `firmware inspect` prints: one "NAME  VALUE" line per manifest field, aligned like list's
// table, then the verdict line.

#include "firmware/Inspection.h"

#include <QString>
#include <iosfwd>

namespace lumen::cli {

void printInspection(const QString& path, const firmware::Inspection& inspection, std::ostream& out);

// The verdict's word or words: "intact", "damaged", "unsigned", "unknown signer", "bad signature".
QString verdictText(firmware::Verdict verdict);

} // namespace lumen::cli
