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
    bool exhausted = false;             // the model gave up past its step budget; nothing else is set
    bool found = false;
    int32_t matchStart = 0;
    int32_t matchEnd = 0;
    int groupCount = 0;
    // For each group 1..groupCount: {start, length} as RegExprIndex reports them.
    int32_t groups[32][2] = {};
};

// The model is exponential on patterns like "(a|a|ab)*"; a caller that cannot wait (a fuzz target) gives
// it a budget of matcher steps, past which the outcome says `exhausted` and nothing more.
constexpr int64_t kUnlimitedSteps = INT64_MAX;

ReferenceOutcome referenceRegExpr(const std::u16string& text, const std::u16string& pattern, int32_t options,
                                  int64_t stepBudget = kUnlimitedSteps);

} // namespace lumen::regex::testing
