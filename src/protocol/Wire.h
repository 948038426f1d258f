#pragma once
// The camera protocol's datagram format: a fixed binary header followed by a body of TLV fields.
// Decoding checks every length; anything malformed yields no message at all. No Qt here, so the
// fuzzer and both ends of the protocol share exactly this code.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lumen::protocol::wire {

using Bytes = std::vector<uint8_t>;
using Mac = std::array<uint8_t, 6>;

inline constexpr std::array<uint8_t, 4> Magic = {'L', 'S', 'C', 'P'};
inline constexpr uint8_t Version = 2;
inline constexpr std::size_t HeaderSize = 24;
inline constexpr std::size_t MaxDatagram = 1200;
inline constexpr std::size_t MaxBody = MaxDatagram - HeaderSize;

enum class Op : uint8_t {
    Discover = 1,
    GetItem = 2,
    SetItem = 3,
    CheckLogin = 4,
    ChangeAccount = 5,
    SetNetwork = 6,
    Restart = 7,
    AddressProbe = 8,
    LoginStart = 10,      // asks for the account's salt and key-stretching cost
    LoginExchange = 11,   // the CPace exchange; the reply opens a session
    Secure = 12,          // a request of a session, sealed; its real operation travels inside
    QueryApplied = 13,    // inside a session: did the camera apply this operation id?
    FirmwareOffer = 20,   // inside a session: will the camera take this signed image, and from where?
    FirmwareStatus = 21,  // inside a session: the running image, the other slot, the update's state
    FirmwareConfirm = 22, // inside a session: keep the image the camera booted on trial
};
bool isKnownOp(uint8_t op);

// Header flag bits.
inline constexpr uint8_t FlagReply = 0x01;
inline constexpr uint8_t FlagError = 0x02;

// TLV field types. Text is UTF-8; integers are big-endian.
enum class Field : uint16_t {
    Item = 1,          // u32 item number
    Value = 2,         // text
    ErrorCode = 3,     // u16, see ErrorCode
    Mac = 4,           // 6 bytes (discovery reply)
    Ip = 5,            // text, dotted IPv4
    Mask = 6,          // text
    Gateway = 7,       // text
    Model = 8,         // text
    Caption = 9,       // text
    Flags = 10,        // text
    LoginParam = 11,   // u16
    LoginInfo = 12,    // 10 bytes
    Wireless = 13,     // u8, 1 for a wireless model
    LoginId = 14,      // text
    Salt = 16,         // 16 bytes: the account's Argon2id salt (LoginStart reply; a new one in ChangeAccount)
    KdfOps = 17,       // u32 Argon2id operations limit
    KdfMem = 18,       // u32 Argon2id memory limit in bytes
    ProbeAddress = 21, // u32 IPv4 address asked about
    RetryAfter = 24,   // u32 seconds until the camera takes logins from this source again (with LockedOut)
    Padding = 25,      // zeros: unauthenticated requests are padded so no reply outgrows 3x its request
    Share = 26,        // 32 bytes: a CPace share (ristretto255 element)
    Sid = 27,          // 16 bytes: the CPace session id, chosen by the client
    Confirmation = 28, // 64 bytes: the camera's CPace key-confirmation tag
    Ticket = 29,       // the camera's sealed session state, returned with every sealed request
    Sealed = 30,       // nonce || XChaCha20-Poly1305 ciphertext of an inner body
    Seq = 31,          // u64 (8 bytes) request sequence number within a session; echoed in the reply
    OperationId = 32,  // 8 bytes naming a changing request, for QueryApplied
    Applied = 33,      // u8 1/0: QueryApplied's answer
    InnerOp = 34,      // u8 the Op of a sealed request
    SupportedVersion = 35, // u8 the protocol version the sender speaks (with UnsupportedVersion)
    NewKey = 36,           // 32 bytes: the new account's Argon2id key (ChangeAccount, inside a session)
    LoginToken = 37,       // the camera's sealed login token: issued inside a session, shown in LoginExchange
    TokenKey = 38,         // 32 bytes: the token's proof key (inside a session only)
    TokenProof = 39,       // 32 bytes: keyed hash of the exchange under the token's key (LoginExchange)
    // Firmware update (docs/protocol.md, "Firmware update"); all inside a session.
    FirmwareHead = 40,    // the image file's header, manifest and signature, as in the file
    FirmwareOffset = 41,  // u64: payload bytes the camera holds (the transfer resumes there)
    TransferToken = 42,   // 32 bytes: authorises one TCP transfer of this image from this offset
    TransferPort = 43,    // u16: the camera's TCP port for the transfer
    FirmwareRefusal = 44, // u8, see FirmwareRefusal (with ErrorCode FirmwareRefused)
    FirmwareState = 45,   // u8, see FirmwareState
    RunningVersion = 46,  // text: the version of the image running
    RunningRollback = 47, // u64: the anti-rollback number the camera holds to
    OtherSlot = 48,       // u8, see SlotState: what the inactive slot holds
    OtherVersion = 49,    // text: the version in the inactive slot (empty when it holds none)
    ConfirmWithin = 50,   // u32 ms: the time left to confirm the image on trial
    LastOutcome = 51,     // u8, see UpdateOutcome: how the last update ended
    PayloadSize = 52,     // u64: the offered image's payload size (FirmwareStatus while one is under way)
};

// Why a camera refuses a FirmwareOffer (or a FirmwareConfirm: NothingToConfirm).
enum class FirmwareRefusal : uint8_t {
    Malformed = 1,        // FirmwareHead is not an image's header, manifest and signature
    WrongModel = 2,       // the image names no model this camera is
    Unsigned = 3,         // nobody signed the image
    UnknownSigner = 4,    // signed by a key the camera does not trust
    BadSignature = 5,     // the signature does not hold
    Rollback = 6,         // the anti-rollback number is below the camera's
    NoSpace = 7,          // the payload does not fit the inactive slot
    Busy = 8,             // another image's transfer is connected, or an update is verifying/booting/on trial
    NothingToConfirm = 9, // FirmwareConfirm with no image on trial
    Unavailable = 10,     // the camera takes no transfers here (camsim on an interface)
};

// Where a camera's update stands (FirmwareStatus).
enum class FirmwareState : uint8_t {
    Idle = 0,
    Receiving = 1,              // an offer was accepted; FirmwareOffset bytes are held
    Verifying = 2,              // every byte is held; the hash and signature are being checked
    InstalledPendingReboot = 3, // verified; the boot slot is switching and the camera restarts
    AwaitingConfirmation = 4,   // booted the new image on trial; ConfirmWithin ms left
};

// What the inactive slot holds.
enum class SlotState : uint8_t {
    Empty = 0,
    Partial = 1,  // part of an offered image (FirmwareOffset bytes)
    Complete = 2, // every byte of an offered image, not yet verified or installed
    Previous = 3, // the image that ran before the last update: the one a rollback boots
};

// How the last update ended.
enum class UpdateOutcome : uint8_t {
    None = 0,
    Confirmed = 1,    // the new image runs and is kept
    NotConfirmed = 2, // no confirmation within the time: rolled back to the previous image
    BootFailed = 3,   // the new image did not boot: rolled back when the time ran out
    VerifyFailed = 4, // the received payload's hash or the signature did not hold: discarded
};

enum class ErrorCode : uint16_t {
    BadRequest = 1,    // a field the operation needs is missing or malformed
    UnknownItem = 2,   // no such item, or not writable
    BadValue = 3,      // the value is not acceptable for the item
    AuthFailed = 4,    // wrong administrator ID or password
    LockedOut = 5,     // too many failed logins; logins refused for a while
    StaleNonce = 6,    // the challenge nonce is unknown, used or expired
    Unsupported = 7,   // unknown operation
    LoginRequired = 8, // the item or operation is given only inside a session
    UnsupportedVersion =
        9, // the datagram's protocol version is not the receiver's (SupportedVersion says which)
    SessionUnknown = 10,  // the ticket is not (or no longer) valid: log in again
    FirmwareRefused = 11, // the camera refuses the firmware request; FirmwareRefusal says why
};

struct Header {
    Op op = Op::Discover;
    uint8_t flags = 0;
    uint32_t requestId = 0;
    Mac mac{};       // target MAC in a request (all zero: none), the camera's own MAC in a reply
    uint32_t ip = 0; // target IPv4 in a request (0: none), the camera's own address in a reply
    bool isReply() const { return flags & FlagReply; }
    bool isError() const { return flags & FlagError; }
};

struct Message {
    Header header;
    std::map<uint16_t, Bytes> fields; // one value per type; unknown types are kept but never required

    bool has(Field f) const { return fields.count(static_cast<uint16_t>(f)) != 0; }
    const Bytes* get(Field f) const;
    std::optional<std::string> text(Field f) const;
    std::optional<uint32_t> u32(Field f) const;
    std::optional<uint16_t> u16(Field f) const;
    std::optional<uint8_t> u8(Field f) const;

    void set(Field f, Bytes value) { fields[static_cast<uint16_t>(f)] = std::move(value); }
    void setText(Field f, const std::string& value) { set(f, Bytes(value.begin(), value.end())); }
    void setU32(Field f, uint32_t v);
    void setU16(Field f, uint16_t v);
    void setU8(Field f, uint8_t v) { set(f, Bytes{v}); }
    void setU64(Field f, uint64_t v);
    std::optional<uint64_t> u64(Field f) const;
};

// Encodes a message; fields go out in ascending type order. Returns nothing
// when the body would exceed MaxBody or a field exceeds 65535 bytes.
std::optional<Bytes> encode(const Message& message);

// Decodes one datagram; nothing when it is malformed: short, oversize, wrong magic or version,
// unknown opcode, body length not matching, a TLV running past the end, or a TLV type seen twice.
std::optional<Message> decode(std::span<const uint8_t> datagram);

// A body of TLV fields on its own (the inner body of a sealed request or reply); nothing when a field
// exceeds 65535 bytes / when the body is malformed or repeats a type.
std::optional<Bytes> encodeFields(const std::map<uint16_t, Bytes>& fields);
std::optional<std::map<uint16_t, Bytes>> decodeFields(std::span<const uint8_t> body);

// The header bytes a sealed body is bound to: everything but the body length.
Bytes associatedHeader(const Header& header);

// Unauthenticated requests are padded to this size, so that no reply is more than three times its
// request (MaxDatagram / 3, rounded up): nobody can use a camera to amplify a flood.
inline constexpr std::size_t PaddedRequestSize = 400;
void padRequest(Message& message);

// Sealed inner bodies are padded to a multiple of this many bytes, so that a sealed message's size
// tells an eavesdropper little (a Wi-Fi key's length, say).
inline constexpr std::size_t SealedBucket = 32;
// The inner body's encoding with Padding added to fill its bucket; nothing as encodeFields.
std::optional<Bytes> encodePaddedFields(std::map<uint16_t, Bytes> fields);

// For a datagram with our magic but another protocol version: that version (nothing otherwise), and
// the reply that tells its sender which version this side speaks, in the sender's own header layout.
std::optional<uint8_t> foreignVersion(std::span<const uint8_t> datagram);
std::optional<Bytes> unsupportedVersionReply(std::span<const uint8_t> datagram);

} // namespace lumen::protocol::wire
