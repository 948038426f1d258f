// Every way an image file can be wrong, from one good image damaged a field at a time: each must end
// in its own verdict and, for a broken structure, its own fault, and never read or allocate beyond
// the bounds (the sanitizers watch).
#include "ImageFixture.h"
#include "firmware/Inspection.h"

#include <functional>
#include <gtest/gtest.h>

namespace lumen::firmware {
namespace {

using firmwaretest::ImageFixture;
using firmwaretest::Layout;

// One row of the table: a damage applied to a copy of the good image's bytes, using that image's
// field offsets, then the verdict expected and, only where the structure itself is broken, the
// fault; rows that leave `fault` unset expect the inspection to report no fault.
struct FaultCase {
    const char* why;
    std::function<void(QByteArray&, const Layout&)> damage;
    Verdict verdict;
    std::optional<Fault> fault = std::nullopt;
};

// Writes the low `size` bytes of `value` most significant first, filling from the last byte back
// while shifting right by 8 each step; for example, value 2 with size 2 gives 0x00 0x02. Higher
// bytes of `value` are dropped, and `at + size` must lie inside `bytes`.
void setBigEndian(QByteArray& bytes, qsizetype at, std::uint64_t value, int size) {
    for (int i = size - 1; i >= 0; --i, value >>= 8)
        bytes[at + i] = char(value & 0xFF);
}

// Toggling the lowest bit changes the byte whatever it held and keeps the file's size, so only the
// content of that one field differs.
void flip(QByteArray& bytes, qsizetype at) {
    bytes[at] = char(bytes[at] ^ 0x01);
}

// Keeps the first `size` bytes; the fixed sizes used below stand for cuts inside the magic, header
// or manifest of the fixture's image.
auto truncateAt(qsizetype size) {
    return [size](QByteArray& bytes, const Layout&) { bytes.truncate(size); };
}

// Grouped by where the damage lies: cuts, header fields, manifest fields, signed fields, then the
// payload, which only its hash covers.
const FaultCase Cases[] = {
    {"intact", [](QByteArray&, const Layout&) {}, Verdict::Intact},

    // Cut short anywhere: each part names where the file ends.
    {"empty", truncateAt(0), Verdict::Damaged, Fault::Empty},
    {"inside the magic", truncateAt(4), Verdict::Damaged, Fault::Truncated},
    {"inside the header", truncateAt(12), Verdict::Damaged, Fault::Truncated},
    {"inside the manifest", truncateAt(30), Verdict::Damaged, Fault::Truncated},
    {"inside the signature", [](QByteArray& b, const Layout& at) { b.truncate(at.signature + 10); },
     Verdict::Damaged, Fault::Truncated},
    {"before the payload", [](QByteArray& b, const Layout& at) { b.truncate(at.payload); }, Verdict::Damaged,
     Fault::PayloadTruncated},
    {"inside the payload", [](QByteArray& b, const Layout&) { b.chop(1); }, Verdict::Damaged,
     Fault::PayloadTruncated},
    {"trailing bytes", [](QByteArray& b, const Layout&) { b.append("garbage"); }, Verdict::Damaged,
     Fault::TrailingBytes},

    // Header fields: found before the signature is looked at.
    {"magic", [](QByteArray& b, const Layout&) { flip(b, 0); }, Verdict::Damaged, Fault::NotAnImage},
    {"magic's text-mode bytes", [](QByteArray& b, const Layout&) { b[4] = '\n'; }, Verdict::Damaged,
     Fault::NotAnImage},
    {"format version", [](QByteArray& b, const Layout& at) { setBigEndian(b, at.formatVersion, 2, 2); },
     Verdict::Damaged, Fault::UnsupportedFormat},
    {"manifest length far too large",
     [](QByteArray& b, const Layout& at) { setBigEndian(b, at.manifestLength, 0xFFFFFFFF, 4); },
     Verdict::Damaged, Fault::ManifestLength},
    {"manifest length below the least",
     [](QByteArray& b, const Layout& at) { setBigEndian(b, at.manifestLength, MinManifestSize - 1, 4); },
     Verdict::Damaged, Fault::ManifestLength},
    {"manifest length one short: the last field is cut",
     [](QByteArray& b, const Layout& at) {
         // The manifest runs from the end of the header (`modelCount`) to the start of the
         // signature, so its true length is `signature - modelCount`; one less leaves the signer's
         // key a byte short inside a file still long enough, hence malformed rather than
         // truncated.
         setBigEndian(b, at.manifestLength, at.signature - at.modelCount - 1, 4);
     },
     Verdict::Damaged, Fault::ManifestMalformed},
    {"manifest length one long: a byte is left over",
     [](QByteArray& b, const Layout& at) {
         // One more pulls the signature's first byte into the manifest, leaving a byte over after
         // its last field.
         setBigEndian(b, at.manifestLength, at.signature - at.modelCount + 1, 4);
     },
     Verdict::Damaged, Fault::ManifestMalformed},

    // Manifest fields out of their bounds or with bytes a text may not hold.
    {"no model", [](QByteArray& b, const Layout& at) { b[at.modelCount] = 0; }, Verdict::Damaged,
     Fault::ManifestMalformed},
    {"too many models", [](QByteArray& b, const Layout& at) { b[at.modelCount] = char(MaxModels + 1); },
     Verdict::Damaged, Fault::ManifestMalformed},
    {"empty model name", [](QByteArray& b, const Layout& at) { b[at.firstModelLength] = 0; },
     Verdict::Damaged, Fault::ManifestMalformed},
    {"model name longer than the manifest",
     [](QByteArray& b, const Layout& at) { b[at.firstModelLength] = char(0xFF); }, Verdict::Damaged,
     Fault::ManifestMalformed},
    {"control character in a model name",
     [](QByteArray& b, const Layout& at) { b[at.firstModelLength + 1] = '\t'; }, Verdict::Damaged,
     Fault::ManifestMalformed},
    {"comma in a model name", [](QByteArray& b, const Layout& at) { b[at.firstModelLength + 4] = ','; },
     Verdict::Damaged, Fault::ManifestMalformed},
    {"version text beyond its bound",
     [](QByteArray& b, const Layout& at) { b[at.versionLength] = char(MaxVersionLength + 1); },
     Verdict::Damaged, Fault::ManifestMalformed},
    {"payload size zero", [](QByteArray& b, const Layout& at) { setBigEndian(b, at.payloadSize, 0, 8); },
     Verdict::Damaged, Fault::PayloadSize},
    {"payload size beyond the bound",
     [](QByteArray& b, const Layout& at) { setBigEndian(b, at.payloadSize, MaxPayloadSize + 1, 8); },
     Verdict::Damaged, Fault::PayloadSize},
    {"payload size one more than the file holds",
     [](QByteArray& b, const Layout& at) { setBigEndian(b, at.payloadSize, b.size() - at.payload + 1, 8); },
     Verdict::Damaged, Fault::PayloadTruncated},
    {"payload size one less than the file holds",
     [](QByteArray& b, const Layout& at) { setBigEndian(b, at.payloadSize, b.size() - at.payload - 1, 8); },
     Verdict::Damaged, Fault::TrailingBytes},

    // Well formed but changed after signing: the signature no longer holds.
    {"a model name's letter", [](QByteArray& b, const Layout& at) { b[at.firstModelLength + 1] = 'X'; },
     Verdict::BadSignature},
    {"version text", [](QByteArray& b, const Layout& at) { b[at.versionLength + 3] = '3'; },
     Verdict::BadSignature},
    {"anti-rollback number", [](QByteArray& b, const Layout& at) { setBigEndian(b, at.rollback, 1, 8); },
     Verdict::BadSignature},
    {"payload SHA-256", [](QByteArray& b, const Layout& at) { flip(b, at.sha + 31); }, Verdict::BadSignature},
    {"signer's key", [](QByteArray& b, const Layout& at) { flip(b, at.signer); }, Verdict::BadSignature},
    {"signature", [](QByteArray& b, const Layout& at) { flip(b, at.signature + 40); }, Verdict::BadSignature},
    {"signature all zero",
     [](QByteArray& b, const Layout& at) {
         // Zeroes every signature byte in place without changing the size; this must read as
         // Unsigned, with no fault, rather than as BadSignature.
         b.replace(at.signature, SignatureSize, QByteArray(SignatureSize, 0));
     },
     Verdict::Unsigned},

    // The payload is covered by its hash only.
    {"first payload byte", [](QByteArray& b, const Layout& at) { flip(b, at.payload); }, Verdict::Damaged},
    {"last payload byte", [](QByteArray& b, const Layout&) { flip(b, b.size() - 1); }, Verdict::Damaged},
};

// Each row starts again from the good bytes, so damages never stack, and is written out because
// `inspectImage` reads a path; the same file name is overwritten for every row.
TEST(ImageFaults, EachDamageEndsInItsOwnVerdictAndFault) {
    const ImageFixture fixture;
    for (const FaultCase& row : Cases) {
        SCOPED_TRACE(row.why);
        QByteArray bytes = fixture.bytes;
        // Offsets come from the intact image, so after a cut or an append they still name where
        // each field was.
        row.damage(bytes, fixture.at);
        firmwaretest::writeAll(fixture.path("damaged.img"), bytes);
        const Inspection inspection = inspectImage(fixture.path("damaged.img"), fixture.trusted());
        EXPECT_EQ(inspection.verdict, row.verdict) << inspection.problem.toStdString();
        EXPECT_EQ(inspection.fault, row.fault) << inspection.problem.toStdString();
        // Only an intact image has no problem text: every other verdict, Unsigned and BadSignature
        // included, must say why.
        EXPECT_EQ(inspection.problem.isEmpty(), row.verdict == Verdict::Intact);
        // The payload is hashed only once its manifest is known to be the one signed.
        EXPECT_EQ(inspection.payloadChecked,
                  row.verdict == Verdict::Intact || (row.verdict == Verdict::Damaged && !row.fault));
    }
}

// A name never written in the fixture's folder gives a file that cannot be opened; only the fixed
// opening of the message is checked, not what follows it.
TEST(ImageFaults, AnUnreadableFileIsDamagedAndSaysSo) {
    const ImageFixture fixture;
    const Inspection missing = inspectImage(fixture.path("missing.img"), fixture.trusted());
    EXPECT_EQ(missing.verdict, Verdict::Damaged);
    EXPECT_EQ(missing.fault, Fault::Unreadable);
    EXPECT_TRUE(missing.problem.startsWith("The file cannot be read: ")) << missing.problem.toStdString();
}

} // namespace
} // namespace lumen::firmware
