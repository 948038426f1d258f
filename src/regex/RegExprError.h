#pragma once
// The one error type of the validation engine: a number (20050-20053), the source ("<program>.RegExpr")
// and the description shown to the user ("Error in RegExpr.<procedure>: <message>").

#include <cstdint>
#include <exception>
#include <string>

namespace lumen::regex {

class RegExprError : public std::exception {
public:
    RegExprError(int32_t number, std::u16string source, std::u16string description);

    int32_t number() const noexcept { return number_; }
    const std::u16string& source() const noexcept { return source_; }
    const std::u16string& description() const noexcept { return description_; }
    // The description as UTF-8, for handlers that only know std::exception.
    const char* what() const noexcept override { return what_.c_str(); }

private:
    int32_t number_;
    std::u16string source_;
    std::u16string description_;
    std::string what_;
};

// Error numbers, grouped as the engine reports them.
inline constexpr int32_t kErrOutOfOrder = 20050;  // a count or range in the pattern is out of order
inline constexpr int32_t kErrNoResult = 20051;    // no result to read
inline constexpr int32_t kErrBadPattern = 20052;  // the pattern is malformed or too large for the engine
inline constexpr int32_t kErrBadArgument = 20053; // an argument is invalid

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view text);

} // namespace lumen::regex
