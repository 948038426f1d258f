#pragma once
// `lumenstride firmware inspect FILE`: reads a firmware image, prints its manifest and the verdict
// (firmware/Inspection.h), and says on stderr what is wrong and what to do when it may not be
// installed. Blocks while the payload is hashed; needs no display and no camera.

#include "firmware/TrustedKeys.h"

#include <QString>
#include <QVariant>
#include <iosfwd>
#include <optional>

namespace lumen::cli {

inline constexpr int ImageRefusedExitCode = 1;

// The keys trusted to sign images: the maker's and the settings file's firmware/trustedKeys
// (`storedKeys`, an invalid QVariant when not set). Each entry that is not a public key is reported on
// err and trusts nothing; nothing when the keys cannot be read at all (also said on err).
std::optional<firmware::TrustedKeys> readTrustedKeys(const QVariant& storedKeys, std::ostream& err);

// storedKeys: the settings file's firmware/trustedKeys (an invalid QVariant when not set); each entry
// that is not a public key is reported on err. Returns 0 when the image is intact and signed by a
// trusted key, ImageRefusedExitCode otherwise.
int runFirmwareInspect(const QString& path, const QVariant& storedKeys, std::ostream& out, std::ostream& err);

} // namespace lumen::cli
