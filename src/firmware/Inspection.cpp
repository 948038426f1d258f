/*
 * Inspects an image file from its header to its payload and sums it up as one Verdict with a
 * sentence for the user. The header is read, the signature is checked against the trusted keys,
 * and only a trusted image has its payload hashed. Structural faults thrown as ImageError become a
 * Damaged verdict carrying the fault and its description; any other exception leaves inspectImage.
 */
#include "firmware/Inspection.h"

#include "firmware/FirmwareError.h"
#include "firmware/Text.h"

namespace lumen::firmware {

namespace {

QString signatureProblem(const SignatureCheck& check) {
    switch (check.result) {
    case SignatureResult::Trusted:
        return {};
    case SignatureResult::Unsigned:
        return tr("The image is not signed, so nothing shows who made it. Do not install it; get a signed "
                  "image from the maker.");
    case SignatureResult::UnknownSigner:
        return tr("The image is signed by key %1, which this program does not trust. Install only images "
                  "from the maker, or add that public key to %2 in the settings file if you trust its "
                  "owner.")
            .arg(check.keyId, TrustedKeysSetting);
    case SignatureResult::BadSignature:
        return tr("The image's signature does not match its contents: the file was changed after it was "
                  "signed. Do not install it; get it again from its source.");
    }
    // A result outside the enumerators gives no problem text.
    return {};
}

Verdict verdictOf(SignatureResult result) {
    switch (result) {
    case SignatureResult::Trusted:
        return Verdict::Intact;
    case SignatureResult::Unsigned:
        return Verdict::Unsigned;
    case SignatureResult::UnknownSigner:
        return Verdict::UnknownSigner;
    case SignatureResult::BadSignature:
        return Verdict::BadSignature;
    }
    // A result outside the enumerators is treated as BadSignature.
    return Verdict::BadSignature;
}

} // namespace

Inspection inspectImage(const QString& path, const TrustedKeys& keys, const HashProgress& progress) {
    Inspection inspection;
    try {
        inspection.header = readImageHeader(path);
        inspection.signature = checkSignature(*inspection.header, keys);
        inspection.verdict = verdictOf(inspection.signature->result);
        inspection.problem = signatureProblem(*inspection.signature);
        // An image that is unsigned, signed by an unknown key or carrying a bad signature is
        // returned without its payload being streamed.
        if (inspection.verdict != Verdict::Intact)
            return inspection;
        // Set before hashing, so it stays true when the hash then fails to match.
        inspection.payloadChecked = true;
        if (!payloadMatches(path, *inspection.header, progress)) {
            // A mismatch sets no fault: fault is filled only for the structural errors caught
            // below.
            inspection.verdict = Verdict::Damaged;
            inspection.problem = tr("The payload's SHA-256 is not the one the image was signed with: the "
                                    "payload was damaged or changed. Do not install it; copy or download "
                                    "the file again.");
        }
    } catch (const ImageError& error) {
        inspection.verdict = Verdict::Damaged;
        inspection.fault = error.fault();
        inspection.problem = error.description();
    }
    return inspection;
}

} // namespace lumen::firmware
