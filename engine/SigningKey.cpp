/*
 * Creates, loads and derives secret keys, and signs messages with them using HMAC-SHA-256. Keys
 * come from the kernel's random generator, from a hex file or from another key's MAC, and are
 * handed out as shared pointers to const. Sign and Derive both go through Hmac, which runs Sha256
 * twice; Verify signs the message again and compares the text. Signatures, digests and the key
 * file all use lowercase hex.
 */
#include "engine/SigningKey.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace engine {

namespace {

using Digest = std::array<unsigned char, 32>;

// SHA-256 works on blocks of this size, and HMAC pads its key to the same length.
constexpr std::size_t kBlockBytes = 64;

constexpr std::array<std::uint32_t, 64> kRoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie between 1 and 31, because 0 would shift by the full 32 bits, which is undefined.
std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Folds one 64-byte block into h in place, so blocks must be passed in message order.
void Compress(std::array<std::uint32_t, 8>& h, const unsigned char* block) {
  std::array<std::uint32_t, 64> w{};
  for (int i = 0; i < 16; ++i) {
    // Words are big-endian whatever the host order: bytes 01 02 03 04 give 0x01020304.
    w[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16 |
           std::uint32_t(block[4 * i + 2]) << 8 | std::uint32_t(block[4 * i + 3]);
  }
  for (int i = 16; i < 64; ++i) {
    const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  auto v = h;
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t s1 = Rotr(v[4], 6) ^ Rotr(v[4], 11) ^ Rotr(v[4], 25);
    const std::uint32_t choice = (v[4] & v[5]) ^ (~v[4] & v[6]);
    const std::uint32_t t1 = v[7] + s1 + choice + kRoundConstants[i] + w[i];
    const std::uint32_t s0 = Rotr(v[0], 2) ^ Rotr(v[0], 13) ^ Rotr(v[0], 22);
    const std::uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
    v = {t1 + s0 + majority, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
  }
  // Adding the state from before the rounds chains this block to the earlier ones; the sums wrap
  // at 32 bits by design.
  for (int i = 0; i < 8; ++i) h[i] += v[i];
}

Digest Sha256(std::string_view data) {
  std::array<std::uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::string padded(data);
  const std::uint64_t bits = static_cast<std::uint64_t>(data.size()) * 8;
  // Padding is one 0x80 byte, zeros up to 56 modulo 64, then the bit length in 8 big-endian bytes.
  // A 3-byte message gets 52 zeros and fills one block; a 56-byte one no longer leaves room for
  // the length and takes two.
  padded += static_cast<char>(0x80);
  while (padded.size() % kBlockBytes != 56) padded += '\0';
  for (int i = 7; i >= 0; --i) padded += static_cast<char>((bits >> (8 * i)) & 0xff);
  for (std::size_t offset = 0; offset < padded.size(); offset += kBlockBytes)
    Compress(h, reinterpret_cast<const unsigned char*>(padded.data()) + offset);
  Digest digest{};
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<unsigned char>(h[i] >> (24 - 8 * j));
  return digest;
}

std::string Hex(const unsigned char* data, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 15];
  }
  return out;
}

}  // namespace

std::string SigningKey::RandomBytes(std::size_t size) {
  std::string bytes(size, '\0');
  std::size_t done = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
  // on from done until the string is full.
  while (done < bytes.size()) {
    const ssize_t n = ::getrandom(bytes.data() + done, bytes.size() - done, 0);
    if (n < 0 && errno == EINTR) continue;
    // Without the kernel's generator there is no secret to sign with.
    if (n < 0) throw std::runtime_error("no random source");
    done += static_cast<std::size_t>(n);
  }
  return bytes;
}

std::shared_ptr<const SigningKey> SigningKey::Generate() {
  return std::shared_ptr<const SigningKey>(new SigningKey(RandomBytes(kKeyBytes)));
}

std::string SigningKey::RandomHex(std::size_t bytes) {
  const std::string raw = RandomBytes(bytes);
  return Hex(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

namespace {

// RFC 2104, with a key shorter than a block.
Digest Hmac(const std::string& key, std::string_view message) {
  // The key is XORed into both pads, and positions past its end keep the plain pad byte. It must
  // not be longer than kBlockBytes, since its positions index the pads directly.
  std::string inner(kBlockBytes, '\x36');
  std::string outer(kBlockBytes, '\x5c');
  for (std::size_t i = 0; i < key.size(); ++i) {
    inner[i] = static_cast<char>(inner[i] ^ key[i]);
    outer[i] = static_cast<char>(outer[i] ^ key[i]);
  }
  const Digest innerDigest = Sha256(inner.append(message));
  return Sha256(outer.append(reinterpret_cast<const char*>(innerDigest.data()), innerDigest.size()));
}

}  // namespace

std::string SigningKey::Sign(std::string_view message) const {
  const Digest mac = Hmac(m_key, message);
  return Hex(mac.data(), mac.size());
}

// The MAC of purpose becomes the new key, so the same key and purpose give the same 32-byte result
// each time, and nothing needs storing.
std::shared_ptr<const SigningKey> SigningKey::Derive(std::string_view purpose) const {
  const Digest derived = Hmac(m_key, purpose);
  return std::shared_ptr<const SigningKey>(
      new SigningKey(std::string(reinterpret_cast<const char*>(derived.data()), derived.size())));
}

std::shared_ptr<const SigningKey> SigningKey::FromFile(const std::string& path, std::string& error) {
  // Made once, by whichever stand-in comes first; never replaced.
  const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  // O_EXCL lets just one caller create the file. That caller writes the key and then reads it back
  // below, along the same path as callers that found the file in place (EEXIST).
  if (made >= 0) {
    const std::string hex = RandomHex(kKeyBytes) + "\n";
    const bool written = ::write(made, hex.data(), hex.size()) == static_cast<ssize_t>(hex.size());
    ::close(made);
    if (!written) {
      error = "cannot write the key file " + path;
      return nullptr;
    }
  } else if (errno != EEXIST) {
    error = "cannot make the key file " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  std::ifstream file(path);
  std::string hex;
  // Extraction stops at the newline, so hex holds the digits alone. Checking length and alphabet
  // here means stoi below cannot throw; uppercase digits are refused too.
  if (!(file >> hex) || hex.size() != 2 * kKeyBytes || hex.find_first_not_of("0123456789abcdef") != std::string::npos) {
    error = "the key file " + path + " holds no key";
    return nullptr;
  }
  std::string key(kKeyBytes, '\0');
  // Two digits make one byte: "7f" becomes 127, and byte 1 comes from characters 2 and 3.
  for (std::size_t i = 0; i < kKeyBytes; ++i) key[i] = static_cast<char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  return std::shared_ptr<const SigningKey>(new SigningKey(std::move(key)));
}

bool SigningKey::Verify(std::string_view message, std::string_view signature) const {
  const std::string expected = Sign(message);
  if (signature.size() != expected.size()) return false;
  // Differences are gathered over the whole text instead of stopping at the first mismatch, so the
  // time taken does not tell how many leading characters were right.
  unsigned char difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i)
    difference |= static_cast<unsigned char>(expected[i] ^ signature[i]);
  return difference == 0;
}

// A plain digest without a key: anyone can compute it, so it identifies data but does not prove
// who made it.
std::string SigningKey::Sha256Hex(std::string_view data) {
  const Digest digest = Sha256(data);
  return Hex(digest.data(), digest.size());
}

}  // namespace engine
