/*
 * Initialises libsodium once and reports a failure as FirmwareError.
 */
#include "firmware/Sodium.h"

#include "firmware/FirmwareError.h"
#include "firmware/Text.h"

#include <sodium.h>

namespace lumen::firmware {

void ensureSodium() {
    // The static local runs sodium_init once, thread-safely. Its result is kept, so after a
    // failure every later call throws too.
    static const int result = sodium_init();
    if (result < 0)
        throw FirmwareError(tr("The cryptography library libsodium could not be initialised; reinstall "
                               "the program or its libsodium package."));
}

} // namespace lumen::firmware
