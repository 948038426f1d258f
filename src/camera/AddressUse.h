#pragma once
// What an address check found (CameraAccess::AddressInUse: -1, 0, 1).

namespace lumen::camera {

enum class AddressUse {
    InUse,
    Free,
    // Nothing answered, but nothing proved the address free either: on a LAN the system had not yet
    // given up asking who holds it when the check's longest wait ran out. Not free, for every caller.
    NotKnown,
};

} // namespace lumen::camera
