#pragma once
// The symmetric half of a login: the two direction keys a CPace session key yields, and sealing with
// XChaCha20-Poly1305 (a random 24-byte nonce in front of each sealed text, associated data bound in).
// The camera also seals its session tickets this way. No Qt.

#include "protocol/Cpace.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace lumen::protocol {

using Bytes = std::vector<uint8_t>;
using SymmetricKey = std::array<uint8_t, 32>;

struct SessionKeys {
    SymmetricKey toCamera; // requests
    SymmetricKey toClient; // replies
};
SessionKeys sessionKeys(const cpace::Isk& isk);

SymmetricKey randomKey();

// nonce || ciphertext || tag.
Bytes seal(const SymmetricKey& key, std::span<const uint8_t> plaintext, std::span<const uint8_t> associated);
// Nothing when the text was not sealed under this key with this associated data, or was changed.
std::optional<Bytes> open(const SymmetricKey& key, std::span<const uint8_t> sealed,
                          std::span<const uint8_t> associated);

// What sealing adds to a text's length.
inline constexpr std::size_t SealOverhead = 24 + 16;

} // namespace lumen::protocol
