#pragma once
// The maker's public key, built in: images it signed are trusted everywhere this program runs. Only
// the public half is here; the secret half is kept off the repository by the maker.

namespace lumen::firmware {

inline constexpr const char* MakerPublicKey =
    "PJuL4eSmOjlt4xU3+5Ts+hT3BnyTHf6AyIHJNUTVc54="; // key id f0e0a67cce9ec54e

} // namespace lumen::firmware
