#pragma once
// Checking an image's Ed25519 signature over its signed bytes (header and manifest, exactly as in the
// file) against the trusted keys, and making one. Any thread.

#include "firmware/ImageReader.h"
#include "firmware/Keys.h"
#include "firmware/TrustedKeys.h"

#include <QByteArray>
#include <QString>

namespace lumen::firmware {

enum class SignatureResult {
    Trusted,       // signed by a trusted key, and the signature holds
    Unsigned,      // the signature is all zero bytes: nobody signed the image
    UnknownSigner, // the signature holds, but for a key that is not trusted
    BadSignature,  // the signature does not hold: the header or the manifest was changed
};

struct SignatureCheck {
    SignatureResult result = SignatureResult::BadSignature;
    QString signerName; // Trusted: the key's name ("maker", "settings key 2"); empty otherwise
    QString keyId;      // the id of the key the manifest names as its signer
};

SignatureCheck checkSignature(const ImageHeader& image, const TrustedKeys& keys);

Signature sign(const QByteArray& signedBytes, const SecretKey& key);

} // namespace lumen::firmware
