#pragma once
// The rules for a dotted IPv4 address typed by the user, in one place for everything that takes
// one: the network address page (FrmSetIPAddress), the address-repair dialog (FrmChangeIPAddress)
// and the batch assignment of addresses (its window and `lumenstride assign`). Any thread; one
// instance per engine, and an engine serves one thread.
//
//   regex::RegExprEngine engine;             // the window's own validation engine
//   AddressRules rules(engine);
//   rules.isAddress(text)                    // address pattern through RegExprCheck + groups 0..255
//   rules.isHostAddress(text)                // an address a camera can have: unicast, not 0.x, 127.x
//   rules.isSubnetMask(text)                 // ones then zeros, 1 to 30 ones
//   rules.isNetworkOrBroadcast(ip, mask)     // the first or last address of ip's subnet
//   rules.isGatewayFor(gateway, ip, mask)    // "0.0.0.0" (none), or another host of ip's subnet
//   AddressRules::orNoAddress(text)          // "" stands for "0.0.0.0" (gateway, DNS)
//
// Which text each field passes (untrimmed for the IP address, trimmed for the others) stays with the
// boxes (AddressFields.h), as do the messages below and the focus on the rejected box.

#include "regex/RegExpr.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace lumen::tasks {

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
// A new address that a listed camera or another device already uses: the address as typed.
inline QString ipConflictText(const QString& typed) {
    return typed + QStringLiteral("\r\n IP conflict !!");
}

class AddressRules {
public:
    explicit AddressRules(regex::RegExprEngine& engine) : engine_(engine) {}

    // The address pattern through RegExprCheck. An error of the engine counts as no match: the field
    // is then rejected with its own message.
    bool matchesPattern(const QString& text) const;
    // Every "."-separated group of a text that passed the pattern is a number from 0 to 255.
    static bool groupsInRange(const QString& text);
    bool isAddress(const QString& text) const { return matchesPattern(text) && groupsInRange(text); }
    // An address a camera can be given: an address that names one host, so neither "" nor anything
    // in 0.0.0.0/8 ("this network"), 127.0.0.0/8 (loopback) or 224.0.0.0 and above (multicast,
    // reserved, broadcast).
    bool isHostAddress(const QString& text) const;
    // A subnet mask: ones then zeros, with 1 to 30 ones (a /31 or /32 leaves no room for a gateway).
    bool isSubnetMask(const QString& text) const;
    // For a host address and a subnet mask: ip is the network or the broadcast address of its subnet.
    bool isNetworkOrBroadcast(const QString& ip, const QString& mask) const;
    // For a host address and a subnet mask: gateway is 0.0.0.0 (none, however many zeros it is written
    // with), or an address of ip's subnet other than ip itself.
    bool isGatewayFor(const QString& gateway, const QString& ip, const QString& mask) const;
    // An empty gateway or DNS server means none: "0.0.0.0".
    static QString orNoAddress(const QString& text);

private:
    // The address as a 32-bit number, first group highest; nothing for a text that is no address or
    // is empty.
    std::optional<uint32_t> toNumber(const QString& text) const;

    regex::RegExprEngine& engine_;
};

} // namespace lumen::tasks
