/*
 * Checks a new address's boxes in reading order and stops at the first failure, calling reject_
 * for that box alone. check runs checkHost, then optionalAddress on the gateway, then
 * rules_.isGatewayFor with the accepted IP and mask.
 */
#include "app/AddressFields.h"

#include "app/Text.h"

namespace lumen::app {

std::optional<NewAddress> AddressFields::checkHost(forms::TextBox& ipBox, forms::TextBox& maskBox) const {
    // The IP address counts as typed: surrounding spaces make it invalid.
    const QString ip = ipBox.text();
    if (!rules_.isHostAddress(ip)) {
        reject_(ipBox, QString::fromLatin1(tasks::kIPAddressError));
        return std::nullopt;
    }
    const QString mask = TrimSpaces(maskBox.text());
    if (!rules_.isSubnetMask(mask)) {
        reject_(maskBox, QString::fromLatin1(tasks::kSubnetMaskError));
        return std::nullopt;
    }
    // Only reached with a valid IP and mask, since the network and broadcast test needs both.
    if (rules_.isNetworkOrBroadcast(ip, mask)) {
        reject_(ipBox, QString::fromLatin1(tasks::kIPAddressError));
        return std::nullopt;
    }
    return NewAddress{ip, mask, QString()};
}

std::optional<NewAddress> AddressFields::check(forms::TextBox& ipBox, forms::TextBox& maskBox,
                                               forms::TextBox& gatewayBox) const {
    const std::optional<NewAddress> host = checkHost(ipBox, maskBox);
    if (!host)
        return std::nullopt;
    const QString& ip = host->ip;
    const QString& mask = host->mask;
    const std::optional<QString> gateway =
        optionalAddress(gatewayBox, QString::fromLatin1(tasks::kGatewayError));
    if (!gateway)
        return std::nullopt;
    // The gateway is judged against the IP and mask that checkHost accepted.
    if (!rules_.isGatewayFor(*gateway, ip, mask)) {
        reject_(gatewayBox, QString::fromLatin1(tasks::kGatewayError));
        return std::nullopt;
    }
    return NewAddress{ip, mask, *gateway};
}

std::optional<QString> AddressFields::optionalAddress(forms::TextBox& box, const QString& message) const {
    QString address = TrimSpaces(box.text());
    if (address.isEmpty()) {
        address = tasks::AddressRules::orNoAddress(address);
        box.setText(address);
        box.repaint();
    }
    if (!rules_.isAddress(address)) {
        reject_(box, message);
        return std::nullopt;
    }
    return address;
}

} // namespace lumen::app
