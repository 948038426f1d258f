// libFuzzer target for the firmware image reader: any bytes as a whole image file. The reader must
// end in an image or an ImageError, never read or allocate beyond its bounds; a manifest it accepts
// must encode back to exactly its bytes (one reading only), and its signature check must end in a
// result, whatever the signer's key bytes are.
#include "firmware/FirmwareError.h"
#include "firmware/ImageReader.h"
#include "firmware/ImageWriter.h"
#include "firmware/Signature.h"
#include "firmware/TrustedKeys.h"

#include <QBuffer>
#include <cstdlib>

using namespace lumen::firmware;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    try {
        const ImageHeader header = readImageHeader(file, size);
        if (signedBytesOf(header.manifest) != header.signedBytes)
            std::abort();
        static const TrustedKeys keys = TrustedKeys::makerOnly();
        checkSignature(header, keys);
    } catch (const ImageError&) {
    }
    return 0;
}
