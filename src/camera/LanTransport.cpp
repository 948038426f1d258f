/*
 * Finds an interface's name by its index; an index not in the list gives an empty string.
 */
#include "camera/LanTransport.h"

namespace lumen::camera {

QString LanTransport::interfaceName(int interfaceIndex) const {
    for (const LanInterface& i : interfaces_)
        if (i.index == interfaceIndex)
            return i.name;
    return {};
}

} // namespace lumen::camera
