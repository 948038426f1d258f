#pragma once
// The rules for a dotted IPv4 address typed by the user, in one place for every window that takes
// one: the network address page (FrmSetIPAddress) and the address-repair dialog (FrmChangeIPAddress).
//
//   regex::RegExprEngine engine;             // the window's own validation engine
//   AddressRules rules(engine);
//   rules.isAddress(text)                    // address pattern through RegExprCheck + groups 0..255
//   rules.isHostAddress(text)                // the same, and neither "" nor "0.0.0.0" (IP, mask)
//   AddressRules::orNoAddress(text)          // "" stands for "0.0.0.0" (gateway, DNS)
//
// Which text each field passes (untrimmed for the IP address, trimmed for the others) stays with the
// window, as do the messages below and the focus on the rejected box.

#include "regex/RegExpr.h"

#include <QString>

namespace lumen::app {

// Four groups of one to three digits joined by dots, a three-digit group starting with 1 or 2; or the
// empty text.
inline constexpr const char16_t* kAddressPattern =
    u"([1-2]?[0-9]{1,2}\\.[1-2]?[0-9]{1,2}\\.[1-2]?[0-9]{1,2}\\.[1-2]?[0-9]{1,2}|^$)";
inline constexpr const char* kNoAddress = "0.0.0.0";

// What the windows say about a rejected field.
inline constexpr const char* kIPAddressError = "IPAddress Is Error";
inline constexpr const char* kSubnetMaskError = "SubnetMask Is Error";
inline constexpr const char* kGatewayError = "Gateway Is Error";
inline constexpr const char* kDNSError = "DNS Is Error";

class AddressRules {
public:
    explicit AddressRules(regex::RegExprEngine& engine) : engine_(engine) {}

    // The address pattern through RegExprCheck. An error of the engine counts as no match: the field
    // is then rejected with its own message.
    bool matchesPattern(const QString& text) const;
    // Every "."-separated group of a text that passed the pattern is a number from 0 to 255.
    static bool groupsInRange(const QString& text);
    bool isAddress(const QString& text) const { return matchesPattern(text) && groupsInRange(text); }
    // An address a camera or its subnet mask can have: not "", not "0.0.0.0", and an address.
    bool isHostAddress(const QString& text) const;
    // An empty gateway or DNS server means none: "0.0.0.0".
    static QString orNoAddress(const QString& text);

private:
    regex::RegExprEngine& engine_;
};

} // namespace lumen::app
