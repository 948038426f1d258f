#pragma once
// One device as a search found it: what its discovery reply said, and how it was found.

#include "camera/ProtocolNames.h"

#include <QString>
#include <cstdint>

namespace lumen::camera {

struct FoundDevice {
    wire::Mac mac{};
    QString ip, mask, gateway, model, caption, flags;
    int16_t loginParam = 0;
    // Its login info as the wizard hands it back (UseLoginInfo): ten hex pairs, zero when it gives none.
    QString loginInfo;
    int32_t wireless = 0;
    QString interfaceName; // the LAN interface it answered on ("" over a segment)
    // Found only by a search of address ranges, at its address (perhaps behind a router): every
    // request to it, SetNetwork included, names its address and goes there by unicast.
    bool foundByRange = false;
};

} // namespace lumen::camera
