/*
 * Builds the translated status-line texts for a search: a count of cameras found, then a remark
 * counting the cameras that are neither inside any local IPv4 subnet nor listed as routed.
 * searchStatusText joins the two, and outsideSubnetsRemark tests each address with insideSubnets.
 */
#include "app/SearchStatus.h"

#include <QCoreApplication>

namespace lumen::app {

namespace {
// All texts here share the "SearchStatus" translation context.
QString tr(const char* text) {
    return QCoreApplication::translate("SearchStatus", text);
}
} // namespace

QString searchingText() {
    return tr("Searching…");
}

QString camerasFoundText(qsizetype found) {
    return found == 1 ? tr("1 camera found.") : tr("%1 cameras found.").arg(found);
}

bool insideSubnets(const QString& address, const std::vector<forms::LocalSubnets::Subnet>& subnets) {
    QHostAddress parsed;
    // Unparsable text and IPv6 addresses count as outside, as does any address when the subnet
    // list is empty.
    if (!parsed.setAddress(address) || parsed.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    for (const auto& [network, prefix] : subnets)
        if (parsed.isInSubnet(network, prefix))
            return true;
    return false;
}

QString searchStatusText(const QStringList& addresses,
                         const std::vector<forms::LocalSubnets::Subnet>& subnets, const QStringList& routed) {
    return camerasFoundText(addresses.size()) + outsideSubnetsRemark(addresses, subnets, routed);
}

QString outsideSubnetsRemark(const QStringList& addresses,
                             const std::vector<forms::LocalSubnets::Subnet>& subnets,
                             const QStringList& routed) {
    const qsizetype found = addresses.size();
    QString text;
    qsizetype outside = 0;
    for (const QString& address : addresses)
        outside += insideSubnets(address, subnets) || routed.contains(address) ? 0 : 1;
    if (outside == 0)
        return text;
    // With 3 found: 1 outside picks the "1 has" text, 2 outside the "%1 have" text, and 3 outside
    // "All have". A single camera found that is outside gets the "Its address" wording instead.
    if (outside == found && found == 1)
        text += tr(" Its address is outside this computer's networks: its web page cannot be opened until "
                   "its address is changed.");
    else if (outside == found)
        text += tr(" All have an address outside this computer's networks: their web pages cannot be "
                   "opened until their address is changed.");
    else
        text += (outside == 1 ? tr(" 1 has an address outside this computer's networks: its web page cannot "
                                   "be opened until its address is changed.")
                              : tr(" %1 have an address outside this computer's networks: their web pages "
                                   "cannot be opened until their address is changed.")
                                    .arg(outside));
    return text;
}

QString assignedColumnTip() {
    return tr("\"ok\": the camera has been given an address of its own. Empty: it still has the factory "
              "address 192.168.0.20, which every new camera shares.");
}

} // namespace lumen::app
