/*
 * Encodes and decodes the manifest in one fixed field order: model count, each model name,
 * version, anti-rollback number, payload size, payload SHA-256 and signer key. Texts are preceded
 * by a one-byte length, and numbers are big-endian. encodeManifest checks every field with
 * manifestProblem before writing anything. decodeManifest reads through FieldReader, which checks
 * there is room before each read and throws ImageError(ManifestMalformed) naming the field. Both
 * sides must keep the same order and widths, because the signature covers the encoded bytes as
 * they are.
 */
#include "firmware/Manifest.h"

#include "firmware/FirmwareError.h"
#include "firmware/Text.h"

#include <QSet>
#include <algorithm>

namespace lumen::firmware {

namespace {

// Printable ASCII without the space: names and versions are shown, compared and typed as they are,
// and no two texts may look alike.
bool isPlainText(const QString& text, std::size_t longest, bool commaAllowed) {
    // Empty text and text longer than `longest` fail first. Each character must then lie strictly
    // between space and DEL, so "1.2.0" passes and "1.2 beta" fails on its space.
    if (text.isEmpty() || std::size_t(text.size()) > longest)
        return false;
    return std::all_of(text.begin(), text.end(), [&](QChar c) {
        return c.unicode() > 0x20 && c.unicode() < 0x7F && (commaAllowed || c != QLatin1Char(','));
    });
}

void appendUint(QByteArray& out, std::uint64_t value, int bytes) {
    // Writes the value's low `bytes` bytes, most significant first: 258 in 8 bytes becomes six
    // zero bytes, then 0x01 and 0x02.
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
}

void appendText(QByteArray& out, const QString& text) {
    const QByteArray latin = text.toLatin1();
    // The length goes in one byte, which FieldReader::text reads back with uint(1).
    out.append(char(latin.size()));
    out.append(latin);
}

// Reads the manifest's fields in order, never past its end.
class FieldReader {
public:
    explicit FieldReader(const QByteArray& bytes) : bytes_(bytes) {}

    // Big-endian, the inverse of appendUint: the bytes 0x01 0x02 read with size 2 give 258.
    std::uint64_t uint(int size, const char* field) {
        need(std::size_t(size), field);
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i)
            value = (value << 8) | std::uint8_t(bytes_[at_++]);
        return value;
    }
    QString text(std::size_t longest, bool commaAllowed, const char* field) {
        // A length byte of 0 passes need but then fails isPlainText, since no text field may be
        // empty.
        const std::size_t length = uint(1, field);
        need(length, field);
        const QString text = QString::fromLatin1(bytes_.constData() + at_, qsizetype(length));
        at_ += qsizetype(length);
        if (!isPlainText(text, longest, commaAllowed))
            malformed(field);
        return text;
    }
    template <std::size_t N> std::array<unsigned char, N> bytes(const char* field) {
        need(N, field);
        std::array<unsigned char, N> out;
        std::copy_n(reinterpret_cast<const unsigned char*>(bytes_.constData() + at_), N, out.begin());
        at_ += qsizetype(N);
        return out;
    }
    // decodeManifest calls this after the last field, so any trailing byte makes the manifest
    // malformed and each byte sequence has only one reading.
    bool atEnd() const { return at_ == bytes_.size(); }

    [[noreturn]] static void malformed(const char* field) {
        throw ImageError(Fault::ManifestMalformed,
                         tr("The file's manifest is damaged: its %1 is malformed. Get the file again from "
                            "its source.")
                             .arg(tr(field)));
    }

private:
    void need(std::size_t size, const char* field) const {
        // at_ never passes the end, because every read calls this first, so the subtraction cannot
        // go negative. With 10 bytes and at_ at 8, a read of 4 throws.
        if (size > std::size_t(bytes_.size() - at_))
            malformed(field);
    }
    // Only a reference, so the QByteArray must outlive the reader; at_ is the offset of the next
    // unread byte.
    const QByteArray& bytes_;
    qsizetype at_ = 0;
};

} // namespace

QString manifestProblem(const Manifest& m) {
    if (m.models.isEmpty() || std::size_t(m.models.size()) > MaxModels)
        return tr("An image is for 1 to %1 camera models, not %2.").arg(MaxModels).arg(m.models.size());
    for (const QString& model : m.models)
        if (!isPlainText(model, MaxModelLength, false))
            return tr("The model name \"%1\" is not 1 to %2 printable ASCII characters without spaces "
                      "or commas.")
                .arg(model)
                .arg(MaxModelLength);
    // A set drops repeats, so "A", "B", "A" gives a set of 2 against a list of 3.
    if (QSet<QString>(m.models.begin(), m.models.end()).size() != m.models.size())
        return tr("The model names repeat one; name each model once.");
    if (!isPlainText(m.version, MaxVersionLength, true))
        return tr("The version \"%1\" is not 1 to %2 printable ASCII characters without spaces.")
            .arg(m.version)
            .arg(MaxVersionLength);
    if (m.payloadSize < MinPayloadSize || m.payloadSize > MaxPayloadSize)
        return tr("The payload has %1 bytes; an image holds %2 to %3 bytes.")
            .arg(m.payloadSize)
            .arg(MinPayloadSize)
            .arg(MaxPayloadSize);
    return {};
}

QByteArray encodeManifest(const Manifest& m) {
    // Validated first, so nothing out of bounds is ever encoded and the caller receives the same
    // sentence manifestProblem gives.
    if (const QString problem = manifestProblem(m); !problem.isEmpty())
        throw ImageError(Fault::ManifestMalformed, problem);
    QByteArray out;
    out.append(char(m.models.size()));
    for (const QString& model : m.models)
        appendText(out, model);
    appendText(out, m.version);
    appendUint(out, m.antiRollback, 8);
    appendUint(out, m.payloadSize, 8);
    out.append(reinterpret_cast<const char*>(m.payloadSha256.data()), qsizetype(m.payloadSha256.size()));
    out.append(reinterpret_cast<const char*>(m.signer.data()), qsizetype(m.signer.size()));
    return out;
}

Manifest decodeManifest(const QByteArray& bytes) {
    FieldReader in(bytes);
    Manifest m;
    // The count is checked before the loop, so a count of 0 or one above MaxModels stops here
    // instead of reading names.
    const std::size_t models = in.uint(1, QT_TR_NOOP("model count"));
    if (models < 1 || models > MaxModels)
        FieldReader::malformed(QT_TR_NOOP("model count"));
    for (std::size_t i = 0; i < models; ++i)
        m.models << in.text(MaxModelLength, false, QT_TR_NOOP("model name"));
    if (QSet<QString>(m.models.begin(), m.models.end()).size() != m.models.size())
        FieldReader::malformed(QT_TR_NOOP("model list"));
    m.version = in.text(MaxVersionLength, true, QT_TR_NOOP("version text"));
    m.antiRollback = in.uint(8, QT_TR_NOOP("anti-rollback number"));
    m.payloadSize = in.uint(8, QT_TR_NOOP("payload size"));
    m.payloadSha256 = in.bytes<Sha256Size>(QT_TR_NOOP("payload SHA-256"));
    m.signer = in.bytes<PublicKeySize>(QT_TR_NOOP("signer's key"));
    if (!in.atEnd())
        FieldReader::malformed(QT_TR_NOOP("length (bytes follow its last field)"));
    // Checked only after the whole manifest has parsed, and reported as PayloadSize rather than
    // ManifestMalformed: the encoding is sound, but the size is out of bounds.
    if (m.payloadSize < MinPayloadSize || m.payloadSize > MaxPayloadSize)
        throw ImageError(Fault::PayloadSize,
                         tr("The file's manifest gives a payload of %1 bytes; an image holds %2 to %3 "
                            "bytes. The file is damaged or not made for this program; get it again from "
                            "its source.")
                             .arg(m.payloadSize)
                             .arg(MinPayloadSize)
                             .arg(MaxPayloadSize));
    return m;
}

} // namespace lumen::firmware
