#include "app/InterfaceChooser.h"

#include <QCoreApplication>
#include <algorithm>

namespace lumen::app {

namespace {

const QString kLastInterfacesKey = QStringLiteral("search/interfaces");
constexpr int NamesRole = Qt::UserRole;

QString tr(const char* text) {
    return QCoreApplication::translate("InterfaceChooser", text);
}

bool allUsable(const QStringList& names, const std::vector<forms::SearchNetwork::Interface>& usable) {
    return std::all_of(names.begin(), names.end(), [&usable](const QString& name) {
        return std::any_of(usable.begin(), usable.end(),
                           [&name](const forms::SearchNetwork::Interface& nic) { return nic.name == name; });
    });
}

void addChoice(forms::ComboBox& box, const QString& text, const QStringList& names) {
    box.AddItem(text);
    box.setItemData(box.count() - 1, names, NamesRole);
}

// The command line's interfaces when it named any; else the remembered ones while this computer
// still has them all; else every interface. A remembered interface that is gone (a USB adapter
// unplugged) is no mistake of the user's: the search simply goes everywhere.
QStringList startChoice(const forms::Services& services,
                        const std::vector<forms::SearchNetwork::Interface>& usable) {
    const QStringList fromCommandLine = services.network->chosen();
    if (!fromCommandLine.isEmpty())
        return fromCommandLine;
    const QStringList remembered =
        services.settings ? services.settings->value(kLastInterfacesKey).toStringList() : QStringList();
    return allUsable(remembered, usable) ? remembered : QStringList();
}

} // namespace

void fillInterfaceChooser(forms::ComboBox& box, const forms::Services& services) {
    if (!services.network || !services.network->segment().isEmpty()) {
        const QString segment = services.network ? services.network->segment() : QString();
        addChoice(box, segment.isEmpty() ? tr("All interfaces") : tr("Camera simulator at %1").arg(segment),
                  {});
        box.setListIndex(0);
        box.setEnabled(false);
        box.setToolTip(
            tr("This run talks to a camera simulator, given with --segment, instead of the network."));
        return;
    }
    const auto usable = services.network->interfaces();
    const QStringList start = startChoice(services, usable);
    addChoice(box, tr("All interfaces"), {});
    for (const auto& nic : usable)
        addChoice(box, QStringLiteral("%1 (%2)").arg(nic.name, nic.address.toString()), {nic.name});
    int selected = -1;
    for (int i = 0; i < box.count() && selected < 0; ++i)
        selected = chosenInterfaces(box, i) == start ? i : -1;
    // Several interfaces, or one that is not usable now, named on the command line: an item of their own.
    if (selected < 0) {
        addChoice(box, start.join(QStringLiteral(", ")), start);
        selected = box.count() - 1;
    }
    box.setListIndex(selected);
    box.setToolTip(tr("The network interfaces of this computer that Search asks for cameras."));
    services.network->choose(start);
}

QStringList chosenInterfaces(const forms::ComboBox& box, int index) {
    return box.itemData(index, NamesRole).toStringList();
}

void useInterfaces(const forms::Services& services, const QStringList& names) {
    services.network->choose(names);
    if (services.settings)
        services.settings->setValue(kLastInterfacesKey, names);
}

} // namespace lumen::app
