#pragma once
// A deliberately plain model of the engine for differential tests: it rewrites pattern text and
// copies the remaining text at every matcher level, exactly the way the engine's behaviour is
// defined, with no graph, cache or undo trail. Slow; use it on short inputs only.

#include <cstdint>
#include <optional>
#include <string>

namespace lumen::regex::testing {

struct ReferenceOutcome {
    std::optional<int32_t> errorNumber; // set when the call raised
    std::u16string errorDescription;    // "Error in RegExpr.<procedure>: <message>"
    bool found = false;
    int32_t matchStart = 0;
    int32_t matchEnd = 0;
    int groupCount = 0;
    // For each group 1..groupCount: {start, length} as RegExprIndex reports them.
    int32_t groups[32][2] = {};
};

ReferenceOutcome referenceRegExpr(const std::u16string& text, const std::u16string& pattern, int32_t options);

} // namespace lumen::regex::testing
