#pragma once
// The one set of rules for what the program lists from a search: the main window's list, "Save
// List…" and the batch window take the models the wizard sets up; `lumenstride list` takes every
// device. Each in the order the search found it, as a camera::FoundDevice. Reads the access
// instance's device getters (so any CameraAccess will do) and leaves its DeviceIndex anywhere; the
// thread that owns the instance.

#include "camera/CameraAccess.h"
#include "camera/FoundDevice.h"

#include <QString>
#include <vector>

namespace lumen::tasks {

// The address every camera has when it leaves the factory: a camera still at it has not been
// assigned one of its own.
inline const QString FactoryAddress = QStringLiteral("192.168.0.20");

// A device the wizard lists: its flags mark it as one of the series (tenth character "1"), and it is
// not a model the wizard cannot set up.
bool isListable(const QString& flags, const QString& model);

// Not at the factory address any more: the window's "ok", the CSV's and `list`'s "assigned".
bool isAssigned(const camera::FoundDevice& device);

enum class Listing { WizardModels, EveryDevice };

// The devices of `discovery`'s last search that `which` lists. A device gets its login info only when
// its flags say it gives one (characters 6 to 8 all "1"); else the zero text.
std::vector<camera::FoundDevice> listedCameras(camera::CameraAccess& discovery,
                                               Listing which = Listing::WizardModels);

} // namespace lumen::tasks
