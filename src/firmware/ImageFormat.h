#pragma once
// The firmware image file's fixed numbers (docs/firmware.md): the magic, the format version this
// program reads and writes, and a bound on every length, so that a damaged or hostile file can never
// make a reader allocate or read without limit. Integers in the file are big-endian.

#include <array>
#include <cstddef>
#include <cstdint>

namespace lumen::firmware {

// Like PNG's: a line ending and an end-of-file byte show a file mangled by a text-mode copy.
inline constexpr std::array<unsigned char, 8> Magic = {'L', 'S', 'F', 'W', '\r', '\n', 0x1A, '\n'};
inline constexpr std::uint16_t FormatVersion = 1;
// Magic, format version (u16), manifest length (u32).
inline constexpr std::size_t HeaderSize = Magic.size() + 2 + 4;

inline constexpr std::size_t PublicKeySize = 32;
inline constexpr std::size_t SignatureSize = 64;
inline constexpr std::size_t Sha256Size = 32;

inline constexpr std::size_t MaxModels = 32;
inline constexpr std::size_t MaxModelLength = 64;
inline constexpr std::size_t MaxVersionLength = 64;
// Anti-rollback number, payload size, payload SHA-256, signer's public key.
inline constexpr std::size_t ManifestFixedSize = 8 + 8 + Sha256Size + PublicKeySize;
// One model of one character and a version of one character.
inline constexpr std::size_t MinManifestSize = 1 + (1 + 1) + (1 + 1) + ManifestFixedSize;
inline constexpr std::size_t MaxManifestSize =
    1 + MaxModels * (1 + MaxModelLength) + (1 + MaxVersionLength) + ManifestFixedSize;
// docs/firmware.md gives the bounds as numbers; a change here must change them there.
static_assert(MinManifestSize == 85 && MaxManifestSize == 2226);

inline constexpr std::uint64_t MinPayloadSize = 1;
inline constexpr std::uint64_t MaxPayloadSize = std::uint64_t{4} << 30; // 4 GiB

// The payload is read and hashed this much at a time, never whole.
inline constexpr std::size_t PayloadChunkSize = 64 * 1024;

using PublicKey = std::array<unsigned char, PublicKeySize>;
using Signature = std::array<unsigned char, SignatureSize>;
using Sha256 = std::array<unsigned char, Sha256Size>;

} // namespace lumen::firmware
