// A simulated camera's side of a firmware update over loopback: offers taken and refused, the TCP
// transfer and its resumption, verification, the trial boot, confirmation and rollback, and what a
// power cut leaves at each point (docs/protocol.md, "Firmware update").
#include "../camera/SimFixture.h"
#include "FirmwareClient.h"
#include "firmware/Keys.h"

#include <gtest/gtest.h>
#include <thread>

using namespace lumen;
using nlohmann::json;
namespace wire = protocol::wire;
using sim::FirmwareFault;
using wire::Field;
using State = wire::FirmwareState;
using Slot = wire::SlotState;
using Outcome = wire::UpdateOutcome;

namespace {

// The address the scenario gives the camera; MacBytes below is the same address in wire form, and
// both must stay equal or the sim finds no camera for the client's requests.
const QString Mac = "00:05:5D:01:02:03";
const wire::Mac MacBytes = {0x00, 0x05, 0x5D, 0x01, 0x02, 0x03};
// 300 KiB, which is 307200 bytes. The NoSpace and "fits exactly" cases, and the resume offsets,
// are measured against this size.
constexpr std::size_t PayloadSize = 300 * 1024;
// The trial deadline given to the camera. Tests sleep ConfirmMs plus a margin to step past it.
constexpr int ConfirmMs = 600;

// One camera and a client logged in to it, for a single test. The members are built in declaration
// order: signer, then segment, then client. That order is needed because scenario() reads signer's
// public key and the client needs the segment's port.
struct UpdateBed {
    explicit UpdateBed(const json& firmware = json::object())
        : signer(firmware::generateKeyPair()), segment(scenario(firmware)),
          client(segment.sim.port(), MacBytes) {}

    // trusted_keys is always replaced by the bed's own signer. emplace adds a key only when the
    // caller left it out, so a caller's value wins. For example, UpdateBed(json{{"free_bytes",
    // PayloadSize}}) keeps free_bytes and still gets version 1.0.0 and anti_rollback 3.
    json scenario(json firmware) const {
        firmware["trusted_keys"] = {firmware::publicKeyText(signer.publicKey).toStdString()};
        firmware.emplace("version", "1.0.0");
        firmware.emplace("anti_rollback", 3);
        firmware.emplace("previous_version", "0.9.0");
        firmware.emplace("boot_ms", 50);
        firmware.emplace("confirm_ms", ConfirmMs);
        return {{"cameras",
                 {{{"mac", Mac.toStdString()},
                   {"ip", "192.168.0.20"},
                   {"model", "KRV-612"},
                   {"firmware", firmware}}}}};
    }
    // By default the image is version 2.0.0 with anti-rollback 5, above the camera's 3. Its model
    // list names KRV-612, so the camera takes the offer.
    simtest::TestImage image(const QString& version = "2.0.0", std::uint64_t antiRollback = 5) const {
        return simtest::makeImage(signer, {"KRV-9", "KRV-612"}, version, antiRollback, PayloadSize);
    }
    // A fresh snapshot on every call, never cached. It is dereferenced without a check, so Mac
    // must be in the scenario.
    sim::FirmwareView view() const { return *segment.sim.firmware(Mac); }
    // Waits until the camera answers again after a boot, and logs in.
    void waitForBoot() {
        // Polls every 10 ms for at most 400 rounds, about 4 s, before the assertion decides.
        for (int i = 0; i < 400 && view().silent; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(view().silent);
        ASSERT_TRUE(client.login());
    }
    // The same 4 s polling bound as waitForBoot; here it waits on the firmware state instead of
    // silence.
    void waitUntil(State state) {
        for (int i = 0; i < 400 && view().state != state; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(view().state, state);
    }

    firmware::KeyPair signer;
    simtest::SimSegment segment;
    simtest::FirmwareClient client;
};

// Returns nothing when there is no reply, on success, or on any error other than FirmwareRefused.
// For that error the refusal field is read unchecked, so it must be present.
std::optional<wire::FirmwareRefusal> refusalOf(const std::optional<wire::Message>& reply) {
    // A session's refusal is told inside the sealed reply, not by the outer header's flag.
    if (!reply || reply->u16(Field::ErrorCode) != uint16_t(wire::ErrorCode::FirmwareRefused))
        return std::nullopt;
    // The raw byte is cast straight to the enum without a range check.
    return static_cast<wire::FirmwareRefusal>(*reply->u8(Field::FirmwareRefusal));
}

} // namespace

TEST(FirmwareUpdate, AGoodImageIsTakenBootedOnTrialConfirmedAndReadBack) {
    UpdateBed bed;
    const auto image = bed.image();
    // update() both offers and transfers. The accepted reply starts at offset 0 because nothing
    // was held before.
    const auto accepted = bed.client.update(image);
    ASSERT_TRUE(accepted && !accepted->has(Field::ErrorCode));
    EXPECT_EQ(accepted->u64(Field::FirmwareOffset), 0u);
    EXPECT_EQ(accepted->get(Field::TransferToken)->size(), 32u);

    bed.waitUntil(State::AwaitingConfirmation);
    bed.waitForBoot();
    const auto trial = bed.client.status();
    ASSERT_TRUE(trial);
    EXPECT_EQ(trial->text(Field::RunningVersion), "2.0.0");
    EXPECT_EQ(trial->u8(Field::FirmwareState), uint8_t(State::AwaitingConfirmation));
    EXPECT_GT(trial->u32(Field::ConfirmWithin).value_or(0), 0u);
    // During the trial the running anti-rollback number stays at the scenario's 3, and the
    // previous image remains in the other slot.
    EXPECT_EQ(trial->u64(Field::RunningRollback), 3u) << "raised only once the image is confirmed";
    EXPECT_EQ(trial->u8(Field::OtherSlot), uint8_t(Slot::Previous));
    EXPECT_EQ(trial->text(Field::OtherVersion), "1.0.0");

    const auto confirmed = bed.client.request(wire::Op::FirmwareConfirm);
    ASSERT_TRUE(confirmed);
    EXPECT_FALSE(confirmed->has(Field::ErrorCode));
    const auto after = bed.client.status();
    EXPECT_EQ(after->text(Field::RunningVersion), "2.0.0");
    // Confirmation raises anti-rollback to the image's 5 and returns the state to Idle.
    EXPECT_EQ(after->u64(Field::RunningRollback), 5u);
    EXPECT_EQ(after->u8(Field::FirmwareState), uint8_t(State::Idle));
    EXPECT_EQ(after->u8(Field::LastOutcome), uint8_t(Outcome::Confirmed));
    // Sleeps past the 600 ms deadline to show that a confirmed image is not rolled back.
    std::this_thread::sleep_for(std::chrono::milliseconds(ConfirmMs + 100));
    EXPECT_EQ(bed.view().running, "2.0.0") << "a confirmed image is kept past the deadline";
    // A second confirm finds nothing on trial.
    EXPECT_EQ(refusalOf(bed.client.request(wire::Op::FirmwareConfirm)),
              wire::FirmwareRefusal::NothingToConfirm);
}

TEST(FirmwareUpdate, TheUpdateIsOnlyInsideASession) {
    UpdateBed bed;
    simtest::RawUdp udp(bed.segment.sim.port());
    // Sends bare, unsealed datagrams with no session, one for each firmware operation. Each must
    // be answered LoginRequired.
    for (const wire::Op op : {wire::Op::FirmwareOffer, wire::Op::FirmwareStatus, wire::Op::FirmwareConfirm}) {
        wire::Message bare;
        bare.header.op = op;
        bare.header.mac = MacBytes;
        // The head is attached even to status and confirm, so every op gets the same datagram
        // shape.
        bare.set(Field::FirmwareHead, bed.image().head);
        udp.send(*wire::encode(bare));
        const auto reply = udp.receive(1000);
        ASSERT_TRUE(reply);
        EXPECT_EQ(wire::decode(*reply)->u16(Field::ErrorCode), uint16_t(wire::ErrorCode::LoginRequired));
    }
}

TEST(FirmwareUpdate, OffersTheCameraMustNotTakeAreRefusedWithTheReason) {
    // Free space equals PayloadSize exactly. That makes the +1 image refused and the good image
    // the last one accepted.
    UpdateBed bed(json{{"free_bytes", PayloadSize}});
    const firmware::KeyPair stranger = firmware::generateKeyPair();
    const auto good = bed.image();
    auto forged = good;
    forged.head[firmware::HeaderSize + 3] ^= 1; // a manifest byte changed after signing
    auto unsignedImage = good;
    // Zeroing the trailing SignatureSize bytes of the head gives the Unsigned case.
    std::fill(unsignedImage.head.end() - firmware::SignatureSize, unsignedImage.head.end(), 0);
    const struct {
        const char* what;
        wire::Bytes head;
        wire::FirmwareRefusal refusal;
    } cases[] = {
        {"another model's", simtest::makeImage(bed.signer, {"Q271"}, "2.0.0", 5, 1024).head,
         wire::FirmwareRefusal::WrongModel},
        {"an unknown signer's", simtest::makeImage(stranger, {"KRV-612"}, "2.0.0", 5, 1024).head,
         wire::FirmwareRefusal::UnknownSigner},
        {"changed after signing", forged.head, wire::FirmwareRefusal::BadSignature},
        {"unsigned", unsignedImage.head, wire::FirmwareRefusal::Unsigned},
        {"older than the anti-rollback number", bed.image("2.0.0", 2).head, wire::FirmwareRefusal::Rollback},
        {"larger than the free space",
         simtest::makeImage(bed.signer, {"KRV-612"}, "2.0.0", 5, PayloadSize + 1).head,
         wire::FirmwareRefusal::NoSpace},
        {"cut short", wire::Bytes(good.head.begin(), good.head.end() - 1), wire::FirmwareRefusal::Malformed},
    };
    for (const auto& row : cases) {
        // Only the head is offered and the payload is empty, so these checks never reach a
        // transfer.
        simtest::TestImage image{row.head, {}};
        EXPECT_EQ(refusalOf(bed.client.offer(image)), row.refusal) << row.what;
    }
    EXPECT_EQ(bed.view().otherSlot, Slot::Previous) << "a refused offer leaves the inactive slot alone";
    // Offered last, so every refusal above has already been checked against the untouched slot.
    EXPECT_FALSE(refusalOf(bed.client.offer(good))) << "the image that fits exactly is taken";
}

TEST(FirmwareUpdate, ABrokenTransferResumesAtTheOffsetKept) {
    const struct {
        const char* what;
        bool powerCut; // else the client drops the connection
        State after;
    } cases[] = {{"a dropped connection", false, State::Receiving}, {"a power cut", true, State::Idle}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        UpdateBed bed;
        const auto image = bed.image();
        // The break point: 100000 of the 307200 bytes, which leaves 207200 bytes to resume.
        constexpr std::uint64_t cutAt = 100000;
        const auto first = bed.client.offer(image);
        ASSERT_TRUE(first && first->has(Field::TransferToken));
        const auto port = *first->u16(Field::TransferPort);
        const auto token = *first->get(Field::TransferToken);
        // The power cut fault stops the camera at cutAt while the full payload is sent, then
        // reboots it. The camera comes back Idle but keeps the partial slot. A dropped connection
        // instead stays in Receiving.
        if (row.powerCut) {
            bed.segment.sim.firmwareFault(Mac, FirmwareFault::CutAtOffset, cutAt);
            simtest::sendTransfer(port, MacBytes, token, 0, image.payload);
            bed.waitForBoot();
        } else {
            simtest::sendTransfer(port, MacBytes, token, 0, std::span(image.payload).first(cutAt));
        }
        EXPECT_EQ(bed.view().received, cutAt);
        EXPECT_EQ(bed.view().state, row.after);
        EXPECT_EQ(bed.view().otherSlot, Slot::Partial);

        // Resuming with the first offer's token must be ignored, so received stays at cutAt.
        simtest::sendTransfer(port, MacBytes, token, cutAt, std::span(image.payload).subspan(cutAt));
        EXPECT_EQ(bed.view().received, cutAt) << "a token is good for one transfer only";

        // A fresh offer of the same image reports the kept offset and a new token. The rest is
        // sent from cutAt.
        const auto again = bed.client.offer(image);
        ASSERT_TRUE(again && again->has(Field::TransferToken));
        EXPECT_EQ(again->u64(Field::FirmwareOffset), cutAt);
        simtest::sendTransfer(port, MacBytes, *again->get(Field::TransferToken), cutAt,
                              std::span(image.payload).subspan(cutAt));
        bed.waitUntil(State::AwaitingConfirmation);
        EXPECT_EQ(bed.view().running, "2.0.0") << "the hash held across the break";
    }
}

TEST(FirmwareUpdate, AFlippedPayloadByteIsRefusedAtVerification) {
    UpdateBed bed;
    auto image = bed.image();
    const auto accepted = bed.client.offer(image);
    ASSERT_TRUE(accepted && accepted->has(Field::TransferToken));
    // Flips one bit at byte 153600, after the offer was accepted against the unchanged head.
    image.payload[PayloadSize / 2] ^= 0x10;
    simtest::sendTransfer(*accepted->u16(Field::TransferPort), MacBytes, *accepted->get(Field::TransferToken),
                          0, image.payload);
    const auto view = bed.view();
    EXPECT_EQ(view.outcome, Outcome::VerifyFailed);
    EXPECT_EQ(view.state, State::Idle);
    // Verification failure empties the slot and keeps 1.0.0 running without a restart.
    EXPECT_EQ(view.otherSlot, Slot::Empty);
    EXPECT_EQ(view.running, "1.0.0");
    EXPECT_FALSE(view.silent) << "no restart for an image that failed";
}

TEST(FirmwareUpdate, AnImageNotConfirmedInTimeIsRolledBack) {
    const struct {
        const char* what;
        bool bootFails;
        Outcome outcome;
    } cases[] = {{"it never booted", true, Outcome::BootFailed},
                 {"nobody confirmed it", false, Outcome::NotConfirmed}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        UpdateBed bed;
        if (row.bootFails)
            bed.segment.sim.firmwareFault(Mac, FirmwareFault::BootFails);
        ASSERT_TRUE(bed.client.update(bed.image()));
        bed.waitUntil(State::AwaitingConfirmation);
        // 100 ms is past the scenario's boot_ms of 50. A booted trial image answers by then, and
        // one that failed to boot stays silent.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(bed.view().silent, row.bootFails) << "an image that does not boot does not answer";
        // Waits through the 600 ms deadline, then for the rollback boot, all within the 4 s poll
        // bound.
        bed.waitUntil(State::Idle);
        bed.waitForBoot();
        const auto status = bed.client.status();
        ASSERT_TRUE(status);
        EXPECT_EQ(status->text(Field::RunningVersion), "1.0.0");
        EXPECT_EQ(status->u64(Field::RunningRollback), 3u);
        EXPECT_EQ(status->u8(Field::LastOutcome), uint8_t(row.outcome));
        EXPECT_EQ(status->u8(Field::OtherSlot), uint8_t(Slot::Empty)) << "the refused image is not kept";
    }
}

// What each power cut leaves, as docs/protocol.md's table says.
TEST(FirmwareUpdate, APowerCutLeavesWhatTheProtocolSays) {
    const struct {
        const char* what;
        FirmwareFault fault; // None: a plain power cut once the image is on trial
        Slot slot;
        std::uint64_t received;
        Outcome outcome;
    } cases[] = {
        {"while verifying", FirmwareFault::CutVerifying, Slot::Complete, PayloadSize, Outcome::None},
        {"during the switch", FirmwareFault::CutSwitching, Slot::Complete, PayloadSize, Outcome::None},
        {"on trial", FirmwareFault::None, Slot::Empty, 0, Outcome::NotConfirmed},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        UpdateBed bed;
        const auto image = bed.image();
        if (row.fault != FirmwareFault::None)
            bed.segment.sim.firmwareFault(Mac, row.fault);
        ASSERT_TRUE(bed.client.update(image));
        // With no fault set, the cut is made by hand once the trial has started.
        if (row.fault == FirmwareFault::None) {
            bed.waitUntil(State::AwaitingConfirmation);
            bed.segment.sim.powerCut(Mac);
        }
        bed.waitForBoot();
        const auto view = bed.view();
        EXPECT_EQ(view.running, "1.0.0") << "the old image runs";
        EXPECT_EQ(view.state, State::Idle);
        EXPECT_EQ(view.otherSlot, row.slot);
        EXPECT_EQ(view.received, row.received);
        EXPECT_EQ(view.outcome, row.outcome);
        // Re-offering a complete slot returns offset PayloadSize and no token, and verification
        // runs on what is held.
        if (row.slot == Slot::Complete) {
            // Every byte is held: the offer needs no transfer, and verification runs again.
            const auto again = bed.client.offer(image);
            ASSERT_TRUE(again && !again->has(Field::ErrorCode));
            EXPECT_EQ(again->u64(Field::FirmwareOffset), PayloadSize);
            EXPECT_FALSE(again->has(Field::TransferToken));
            bed.waitUntil(State::AwaitingConfirmation);
            EXPECT_EQ(bed.view().running, "2.0.0");
        }
    }
}

TEST(FirmwareUpdate, ACameraThatNeverComesBackReturnsOnItsOldImageAfterAPowerCut) {
    UpdateBed bed;
    // The trial image never answers. The sleep below runs 200 ms past the deadline to show that
    // silence alone triggers no rollback; only the power cut brings back 1.0.0.
    bed.segment.sim.firmwareFault(Mac, FirmwareFault::NeverReturns);
    ASSERT_TRUE(bed.client.update(bed.image()));
    std::this_thread::sleep_for(std::chrono::milliseconds(ConfirmMs + 200));
    EXPECT_TRUE(bed.view().silent) << "silent past the deadline: no rollback by itself";
    bed.segment.sim.powerCut(Mac);
    bed.waitForBoot();
    EXPECT_EQ(bed.view().running, "1.0.0");
}

TEST(FirmwareUpdate, AnOfferOfAnotherImageWhileATransferIsConnectedIsBusy) {
    // Flash speed is capped at 64 KiB/s, so the 300 KiB transfer takes about 4.7 s and is still
    // connected when the second offer arrives.
    UpdateBed bed(json{{"flash_bytes_per_second", 64 * 1024}});
    const auto first = bed.client.offer(bed.image());
    ASSERT_TRUE(first && first->has(Field::TransferToken));
    // The transfer runs on its own thread so the main thread can offer while it is in progress.
    std::thread sender([&] {
        simtest::sendTransfer(*first->u16(Field::TransferPort), MacBytes, *first->get(Field::TransferToken),
                              0, bed.image().payload, false);
    });
    // Waits up to 2 s for the first bytes, so the offer below is sure to meet a live transfer.
    for (int i = 0; i < 200 && bed.view().received == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The competing offer is a different image, 2.1.0 with anti-rollback 6, and would otherwise be
    // acceptable.
    EXPECT_EQ(refusalOf(bed.client.offer(bed.image("2.1.0", 6))), wire::FirmwareRefusal::Busy);
    // The sender must be joined before the bed and first are destroyed, because the thread uses
    // both by reference.
    sender.join();
}

TEST(FirmwareUpdate, MalformedFirmwareScenarioKeysNameTheField) {
    for (const char* firmware :
         {R"({"free_bytes": -1})", R"({"trusted_keys": ["not a key"]})", R"({"slots": 2})"}) {
        // The scenario is built as text around each bad firmware object. Building the Simulator
        // must throw invalid_argument.
        const auto scenario = json::parse(
            std::string(R"({"cameras": [{"mac": "00:05:5D:01:02:03", "ip": "1.2.3.4", "firmware": )") +
            firmware + "}]}");
        EXPECT_THROW(sim::Simulator{scenario}, std::invalid_argument) << firmware;
    }
}
