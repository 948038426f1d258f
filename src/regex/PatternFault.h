#pragma once
// What the engine's inner passes throw; the engine turns it into a RegExprError carrying its source.

#include <cstdint>
#include <string>

namespace lumen::regex {

struct PatternFault {
    int32_t number;
    std::u16string procedure;
    std::u16string message;
};

[[noreturn]] inline void raisePatternFault(int32_t number, std::u16string procedure, std::u16string message) {
    throw PatternFault{number, std::move(procedure), std::move(message)};
}

// The description the user sees: "Error in RegExpr.<procedure>: <message>".
inline std::u16string describeFault(const PatternFault& fault) {
    return u"Error in RegExpr." + fault.procedure + u": " + fault.message;
}

} // namespace lumen::regex
