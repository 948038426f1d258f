#pragma once
// The whole verdict on an image file: its structure, then its signature, then its payload, stopping
// at the first that fails. This is what decides whether an image may go to a camera; the command line's
// `firmware inspect` prints it. Blocks while the payload is hashed; any thread.
//   const Inspection inspection = inspectImage(path, trustedKeysFromSettings(stored).keys);
//   if (inspection.verdict != Verdict::Intact) refuse(inspection.problem);

#include "firmware/FirmwareError.h"
#include "firmware/ImageReader.h"
#include "firmware/Payload.h"
#include "firmware/Signature.h"

#include <QString>
#include <optional>

namespace lumen::firmware {

enum class Verdict {
    Intact,        // well formed, signed by a trusted key, and the payload is the one signed
    Damaged,       // the structure is broken, the file unreadable, or the payload is not the one signed
    Unsigned,      // nobody signed it
    UnknownSigner, // signed, by a key this program does not trust
    BadSignature,  // the signature does not hold: the file was changed after it was signed
};

struct Inspection {
    Verdict verdict = Verdict::Damaged;
    std::optional<ImageHeader> header; // absent when the structure could not be read
    std::optional<Fault> fault;        // the structural fault, when there is one
    std::optional<SignatureCheck> signature;
    bool payloadChecked = false; // the payload's hash was computed (only once the signature is trusted)
    // One sentence for anything but Intact: what is wrong and what to do.
    QString problem;
};

// progress: as for hashStream; when it returns false, HashCancelled escapes.
Inspection inspectImage(const QString& path, const TrustedKeys& keys, const HashProgress& progress = {});

} // namespace lumen::firmware
