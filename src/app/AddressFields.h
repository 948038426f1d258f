#pragma once
// The boxes a camera's new address is typed into, checked in the order the user reads them with the
// rules of AddressRules.h. Shared by the network address page and the address-repair dialog, each
// with its own boxes and its own way of rejecting a field (message, focus, selection).
//
//   const AddressFields fields(rules_, [this](forms::TextBox& box, const QString& m) { reject(box, m); });
//   const std::optional<NewAddress> accepted = fields.check(*Text1, *Text2, *Text3);
//   if (!accepted)
//       return; // the first field that failed has been rejected

#include "forms/TextBox.h"
#include "tasks/AddressRules.h"

#include <QString>
#include <functional>
#include <optional>

namespace lumen::app {

struct NewAddress {
    QString ip;      // as typed
    QString mask;    // without surrounding spaces
    QString gateway; // without surrounding spaces; "0.0.0.0" for none
};

class AddressFields {
public:
    using Reject = std::function<void(forms::TextBox& box, const QString& message)>;
    AddressFields(const tasks::AddressRules& rules, Reject reject)
        : rules_(rules), reject_(std::move(reject)) {}

    // The IP address, the subnet mask, the IP address within its subnet (neither its network nor its
    // broadcast address), then the gateway (optionalAddress, and a host of the camera's subnet).
    // Returns the accepted values, or nothing once the first field that failed has been rejected.
    std::optional<NewAddress> check(forms::TextBox& ip, forms::TextBox& mask, forms::TextBox& gateway) const;
    // The IP address and the subnet mask alone, as check() takes them; the gateway is left empty.
    std::optional<NewAddress> checkHost(forms::TextBox& ip, forms::TextBox& mask) const;

    // A box that may stay empty (gateway, DNS server): an empty one is filled with "0.0.0.0" at once,
    // which passes; anything else must be an address. Returns the text without surrounding spaces, or
    // nothing after rejecting the box with message.
    std::optional<QString> optionalAddress(forms::TextBox& box, const QString& message) const;

private:
    const tasks::AddressRules& rules_;
    Reject reject_;
};

} // namespace lumen::app
