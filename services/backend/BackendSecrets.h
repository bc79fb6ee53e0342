#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Secrets of the stand-in: session tokens come from the kernel's CSPRNG and are kept only as
// hashes, so the database (or a copy of it) never holds a usable session id.
namespace backend {

// `bytes` random bytes from the kernel, as lowercase hex.
std::string RandomHex(std::size_t bytes);
// A number in [0, bound) from the kernel's random source, without modulo bias.
std::uint32_t RandomBelow(std::uint32_t bound);
// SHA-256 of `data`, as lowercase hex.
std::string Sha256Hex(std::string_view data);

}  // namespace backend
