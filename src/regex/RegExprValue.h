/*
 * Holds one of three kinds: the default value is Empty, and only the two factories make a text or
 * an integer. The member a kind does not use stays at its default, so equality compares the kind
 * together with both members.
 */
#pragma once
// What RegExprResult returns: the empty value, a text, or a 16-bit integer.

#include <cstdint>
#include <string>

namespace lumen::regex {

class RegExprValue {
public:
    enum class Kind { Empty, Text, Integer };

    RegExprValue() = default;
    static RegExprValue text(std::u16string value) { return RegExprValue(Kind::Text, std::move(value), 0); }
    static RegExprValue integer(int16_t value) { return RegExprValue(Kind::Integer, {}, value); }

    Kind kind() const { return kind_; }
    bool isEmpty() const { return kind_ == Kind::Empty; }
    bool isText() const { return kind_ == Kind::Text; }
    bool isInteger() const { return kind_ == Kind::Integer; }
    const std::u16string& asText() const { return text_; } // "" unless a text
    int16_t asInteger() const { return integer_; }         // 0 unless an integer

    bool operator==(const RegExprValue&) const = default;

private:
    // Private, so a kind can only be paired with its own member through the factories.
    RegExprValue(Kind kind, std::u16string text, int16_t integer)
        : kind_(kind), text_(std::move(text)), integer_(integer) {}

    Kind kind_ = Kind::Empty;
    std::u16string text_;
    int16_t integer_ = 0;
};

} // namespace lumen::regex
