#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

// A secret shared by a local stand-in that issues proofs (a store's receipts, an advert
// network's rewards) and the backend stand-in that checks them: HMAC-SHA-256 over the message,
// with a key drawn from the kernel's random source, never written anywhere.
class SigningKey {
 public:
  static constexpr std::size_t kKeyBytes = 32;

  // A fresh random key.
  static std::shared_ptr<const SigningKey> Generate();
  // The key kept in a file, for stand-ins in separate processes: read when the file exists, else
  // made and written there, readable by its owner only. Null with the reason in `error` when the
  // file cannot be made or holds no key.
  static std::shared_ptr<const SigningKey> FromFile(const std::string& path, std::string& error);
  // A key of its own for one purpose, drawn from this one: one file serves every stand-in.
  std::shared_ptr<const SigningKey> Derive(std::string_view purpose) const;

  // HMAC-SHA-256 of the message, as lowercase hex.
  std::string Sign(std::string_view message) const;
  // Whether the signature is this key's for the message, compared in constant time.
  bool Verify(std::string_view message, std::string_view signature) const;

  // `size` bytes from the kernel's random source; throws when it cannot be read.
  static std::string RandomBytes(std::size_t size);
  // `bytes` bytes from the kernel's random source, as lowercase hex.
  static std::string RandomHex(std::size_t bytes);
  // SHA-256 of `data`, as lowercase hex.
  static std::string Sha256Hex(std::string_view data);

 private:
  explicit SigningKey(std::string key) : m_key(std::move(key)) {}

  std::string m_key;
};

}  // namespace engine
