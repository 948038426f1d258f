// Making images: fields out of bounds are refused before the payload is read, and a payload of many
// MiB is signed and checked a chunk at a time, never held whole.
#include "ImageFixture.h"
#include "firmware/FirmwareError.h"
#include "firmware/ImageReader.h"
#include "firmware/Inspection.h"
#include "firmware/Payload.h"

#include <QFile>
#include <gtest/gtest.h>

namespace lumen::firmware {
namespace {

using firmwaretest::ImageFixture;

// The largest 64-bit value as anti-rollback number checks that the number is kept at full width
// through writing and reading back.
TEST(ImageWriter, TheManifestReadBackIsTheOneWritten) {
    const ImageFixture fixture(QByteArray("tiny"), {{"KRV-612"}, "2.0.1-rc1", 18446744073709551615ull});
    const ImageHeader header = readImageHeader(fixture.image());
    EXPECT_EQ(header.formatVersion, FormatVersion);
    EXPECT_EQ(header.manifest.models, QStringList{"KRV-612"});
    EXPECT_EQ(header.manifest.version, "2.0.1-rc1");
    EXPECT_EQ(header.manifest.antiRollback, 18446744073709551615ull);
    // 4 is the length of the payload "tiny".
    EXPECT_EQ(header.manifest.payloadSize, 4u);
    EXPECT_EQ(sha256Text(header.manifest.payloadSha256),
              "8950abfda7b727630760dd35bcf5c3daa7631aff223a90f7728c0d2521dde10c"); // computed elsewhere
    // The signer read back is the public half of the pair whose secret key signed the image.
    EXPECT_EQ(header.manifest.signer, fixture.keys.publicKey);
    EXPECT_EQ(inspectImage(fixture.image(), fixture.trusted()).verdict, Verdict::Intact);
}

// The fields and payload handed to `writeImage`, and the fault its ImageError must carry.
struct FieldCase {
    const char* why;
    ImageFields fields;
    QByteArray payload;
    Fault fault;
};

// The fixture serves only for its folder and secret key; every row writes to the same `out.img`,
// which must still be absent after each refusal.
TEST(ImageWriter, FieldsOutOfBoundsAreRefusedAndNoImageAppears) {
    const ImageFixture fixture;
    const QByteArray payload("firmware");
    const FieldCase cases[] = {
        {"no model", {{}, "1.0", 1}, payload, Fault::ManifestMalformed},
        {"model with a space", {{"KRV 612"}, "1.0", 1}, payload, Fault::ManifestMalformed},
        {"empty model (a stray comma)", {{"KRV-612", ""}, "1.0", 1}, payload, Fault::ManifestMalformed},
        {"model named twice", {{"KRV-612", "KRV-612"}, "1.0", 1}, payload, Fault::ManifestMalformed},
        {"model too long", {{QString(MaxModelLength + 1, 'M')}, "1.0", 1}, payload, Fault::ManifestMalformed},
        {"too many models", {QStringList(MaxModels + 1, "M"), "1.0", 1}, payload, Fault::ManifestMalformed},
        {"empty version", {{"KRV-612"}, "", 1}, payload, Fault::ManifestMalformed},
        {"non-ASCII version",
         {{"KRV-612"}, QString::fromUtf8("1.0\xc3\xa9"), 1},
         payload,
         Fault::ManifestMalformed},
        {"empty payload", {{"KRV-612"}, "1.0", 1}, QByteArray(), Fault::PayloadSize},
    };
    for (const FieldCase& row : cases) {
        SCOPED_TRACE(row.why);
        // Each row rewrites `p.bin`, so the empty-payload row really reads an empty file rather
        // than the previous row's payload.
        firmwaretest::writeAll(fixture.path("p.bin"), row.payload);
        try {
            writeImage(row.fields, fixture.path("p.bin"), fixture.keys.secretKey, fixture.path("out.img"));
            ADD_FAILURE() << "written";
        } catch (const ImageError& error) {
            EXPECT_EQ(error.fault(), row.fault) << error.description().toStdString();
        }
        EXPECT_FALSE(QFile::exists(fixture.path("out.img")));
    }
}

// A payload made on the fly, byte i being (i * 31 + 7) % 251, that records the largest read asked of it.
class GeneratedPayload : public QIODevice {
public:
    // Opened at construction so that reads reach `readData` without further setup.
    explicit GeneratedPayload(qint64 size) : size_(size) { open(QIODevice::ReadOnly); }
    // The largest `maxSize` that `readData` has been asked for so far.
    qint64 largestRead = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        largestRead = std::max(largestRead, maxSize);
        // Clamped to what is left: once `at_` reaches `size_`, `count` is 0, which marks the end
        // of the data.
        const qint64 count = std::min(maxSize, size_ - at_);
        for (qint64 i = 0; i < count; ++i, ++at_)
            data[i] = char((at_ * 31 + 7) % 251);
        return count;
    }
    // Returning -1 refuses every write.
    qint64 writeData(const char*, qint64) override { return -1; }
    // Sequential, like a pipe: the payload can only be read forward, never seeked or sized by the
    // device itself.
    bool isSequential() const override { return true; }

private:
    qint64 size_, at_ = 0;
};

TEST(ImageWriter, ALargePayloadIsHashedAChunkAtATime) {
    // `64 << 20` is 67,108,864 bytes, that is 64 MiB.
    constexpr qint64 Size = qint64(64) << 20;
    GeneratedPayload payload(Size);
    std::uint64_t reported = 0;
    // The progress callback receives the running count of bytes hashed; each report must be larger
    // than the last, and returning true lets hashing go on.
    const Sha256 hash = hashStream(payload, Size, [&](std::uint64_t done) {
        EXPECT_GT(done, reported);
        reported = done;
        return true;
    });
    // Computed once, independently, over the same 64 MiB.
    EXPECT_EQ(sha256Text(hash), "d7279ae9528c7908d99a3c0c84b077e4b5ed515d32fee94847048187d214af3c");
    // The last report covers the whole payload.
    EXPECT_EQ(reported, std::uint64_t(Size));
    // No read asked for more than one chunk, so the 64 MiB are never held in memory at once.
    EXPECT_LE(payload.largestRead, qint64(PayloadChunkSize));
}

TEST(ImageWriter, ASparse64MiBPayloadIsSignedAndCheckedAsAStream) {
    const ImageFixture fixture;
    {
        QFile payload(fixture.path("big.bin"));
        ASSERT_TRUE(payload.open(QIODevice::WriteOnly));
        // `resize` extends the empty file with zeros; the final '!' makes the payload end in a
        // non-zero byte.
        ASSERT_TRUE(payload.resize(qint64(64) << 20)); // a hole: no memory and almost no disk
        payload.seek((qint64(64) << 20) - 1);
        payload.putChar('!');
    }
    writeImage({{"KRV-612"}, "3.0", 9}, fixture.path("big.bin"), fixture.keys.secretKey,
               fixture.path("big.img"));
    const Inspection inspection = inspectImage(fixture.path("big.img"), fixture.trusted());
    EXPECT_EQ(inspection.verdict, Verdict::Intact) << inspection.problem.toStdString();
    // For an intact image the header is present, and it records the full 64 MiB.
    EXPECT_EQ(inspection.header->manifest.payloadSize, std::uint64_t(64) << 20);
}

// Four chunks: the callback returns true on its first call (1 < 2) and false on its second, so
// hashing must throw HashCancelled after the second report, with no report after that.
TEST(ImageWriter, HashingStopsWhenTheProgressSaysSo) {
    GeneratedPayload payload(qint64(PayloadChunkSize) * 4);
    int calls = 0;
    EXPECT_THROW(hashStream(payload, PayloadChunkSize * 4, [&](std::uint64_t) { return ++calls < 2; }),
                 HashCancelled);
    EXPECT_EQ(calls, 2);
}

} // namespace
} // namespace lumen::firmware
