/*
 * Makes and checks Ed25519 detached signatures over an image's signed bytes. checkSignature runs
 * its tests in a fixed order and stops at the first that decides: an all-zero signature, then
 * verification against the key the manifest names, then whether that key is trusted. The key id is
 * filled in before any test, so every result carries it.
 */
#include "firmware/Signature.h"

#include "firmware/Sodium.h"

#include <algorithm>
#include <sodium.h>

namespace lumen::firmware {

namespace {

bool holds(const ImageHeader& image, const PublicKey& key) {
    // crypto_sign_verify_detached returns 0 only when the signature holds for exactly these bytes
    // and this key.
    return crypto_sign_verify_detached(image.signature.data(),
                                       reinterpret_cast<const unsigned char*>(image.signedBytes.constData()),
                                       std::uint64_t(image.signedBytes.size()), key.data()) == 0;
}

} // namespace

SignatureCheck checkSignature(const ImageHeader& image, const TrustedKeys& keys) {
    ensureSodium();
    SignatureCheck check;
    const PublicKey& signer = image.manifest.signer;
    check.keyId = keyId(signer);
    // Tested before verification, so an unsigned image is reported as Unsigned rather than
    // BadSignature.
    if (std::all_of(image.signature.begin(), image.signature.end(), [](unsigned char b) { return b == 0; })) {
        check.result = SignatureResult::Unsigned;
        return check;
    }
    // The signer's key is among the signed bytes, so checking against it alone is enough: a file
    // that names another key than the one that signed it fails here.
    if (!holds(image, signer)) {
        check.result = SignatureResult::BadSignature;
        return check;
    }
    // Trust is looked up only once the signature holds, so UnknownSigner means a valid signature
    // by an untrusted key.
    const TrustedKey* trusted = keys.find(signer);
    if (!trusted) {
        check.result = SignatureResult::UnknownSigner;
        return check;
    }
    check.result = SignatureResult::Trusted;
    check.signerName = trusted->name;
    return check;
}

Signature sign(const QByteArray& signedBytes, const SecretKey& key) {
    ensureSodium();
    Signature signature;
    // The nullptr skips the length output, since an Ed25519 detached signature always has the same
    // length.
    crypto_sign_detached(signature.data(), nullptr,
                         reinterpret_cast<const unsigned char*>(signedBytes.constData()),
                         std::uint64_t(signedBytes.size()), key.bytes().data());
    return signature;
}

} // namespace lumen::firmware
