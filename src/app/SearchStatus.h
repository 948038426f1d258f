#pragma once
// The main window's status line: what a search found, and how many of the cameras have an address
// outside every subnet of this computer (a browser here cannot open their web pages until their
// address is changed). Texts only; FrmMain shows them.

#include "forms/Services.h"

#include <QString>
#include <QStringList>

namespace lumen::app {

// While the search runs.
QString searchingText();
// "3 cameras found." alone.
QString camerasFoundText(qsizetype found);
// After it: "3 cameras found", and the cameras outside this computer's subnets when there are any.
// The addresses in `routed` answered a range search through a router: their pages open all the same.
QString searchStatusText(const QStringList& addresses,
                         const std::vector<forms::LocalSubnets::Subnet>& subnets,
                         const QStringList& routed = {});
// The part about the cameras outside this computer's subnets alone (" 1 has an address outside…"),
// with its leading space; "" when there are none.
QString outsideSubnetsRemark(const QStringList& addresses,
                             const std::vector<forms::LocalSubnets::Subnet>& subnets,
                             const QStringList& routed = {});
// True when address is a valid IPv4 address inside one of the subnets.
bool insideSubnets(const QString& address, const std::vector<forms::LocalSubnets::Subnet>& subnets);
// The tooltip of the list's "Assigned" column.
QString assignedColumnTip();

} // namespace lumen::app
