#pragma once
// The main window's interface chooser: where Search goes, "All interfaces" or one interface of this
// computer. The choice is remembered for the next run, which starts with it while this computer still
// has that interface (with all of them otherwise). --interface on the command line wins over the
// remembered choice. On a simulated segment the box names the segment and cannot be changed.

#include "forms/ComboBox.h"
#include "forms/Services.h"

#include <QStringList>

namespace lumen::app {

// Fills the box and selects the start choice without running its click handler, and hands that
// choice to the network so the camera-access instances made from now on use it.
void fillInterfaceChooser(forms::ComboBox& box, const forms::Services& services);

// The interface names item `index` stands for; empty: every usable interface.
QStringList chosenInterfaces(const forms::ComboBox& box, int index);

// The user chose `names`: the camera-access instances made from now on use them, and the next run
// starts with them.
void useInterfaces(const forms::Services& services, const QStringList& names);

} // namespace lumen::app
