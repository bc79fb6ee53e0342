/*
 * Checks that signatures depend on both key and message, that the hash and random ids have the
 * expected form, and that a key file yields the same keys each time it is loaded. Keys are
 * compared through the signatures they make.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/SigningKey.h"

namespace {

TEST(SigningKeyTest, ASignatureVerifiesOnlyForItsKeyAndItsMessage) {
  const auto key = engine::SigningKey::Generate();
  const auto other = engine::SigningKey::Generate();
  const std::string sSignature = key->Sign("StandInStore\nproduct\n42\norder-1");
  EXPECT_EQ(sSignature.size(), 64u) << "HMAC-SHA-256 in hex";
  EXPECT_EQ(sSignature, key->Sign("StandInStore\nproduct\n42\norder-1")) << "the same message, the same signature";
  EXPECT_TRUE(key->Verify("StandInStore\nproduct\n42\norder-1", sSignature));
  EXPECT_FALSE(key->Verify("StandInStore\nproduct\n43\norder-1", sSignature)) << "another account";
  EXPECT_FALSE(other->Verify("StandInStore\nproduct\n42\norder-1", sSignature)) << "another key";
  EXPECT_FALSE(key->Verify("StandInStore\nproduct\n42\norder-1", sSignature.substr(1))) << "cut short";
  EXPECT_FALSE(key->Verify("StandInStore\nproduct\n42\norder-1", "")) << "none";
  std::string sFlipped = sSignature;
  // Picks a digit that differs from the present one, so the text stays 64 hex digits long and only
  // its content can cause the refusal.
  sFlipped[10] = sFlipped[10] == '0' ? '1' : '0';
  EXPECT_FALSE(key->Verify("StandInStore\nproduct\n42\norder-1", sFlipped));
}

TEST(SigningKeyTest, HashesAndRandomIdsHaveTheirKnownForm) {
  // A fixed digest pins the algorithm and the lower-case output, which comparing two calls could
  // not do.
  EXPECT_EQ(engine::SigningKey::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const std::string sId = engine::SigningKey::RandomHex(16);
  EXPECT_EQ(sId.size(), 32u);
  EXPECT_EQ(sId.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(sId, engine::SigningKey::RandomHex(16));
}

}  // namespace

namespace {

TEST(SigningKeyTest, AKeyFileIsMadeOnceAndGivesEveryProcessTheSameKeys) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("signing-key-" + engine::SigningKey::RandomHex(8));
  // The folder has to exist first: FromFile makes the file but fails when its folder is missing,
  // as the last check shows.
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "keys").string();
  std::string why;
  const auto first = engine::SigningKey::FromFile(path, why);
  ASSERT_TRUE(first) << why;
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const auto again = engine::SigningKey::FromFile(path, why);
  ASSERT_TRUE(again) << why;
  // Deriving with one label repeats across loads, while another label gives a key whose signatures
  // differ.
  EXPECT_EQ(first->Derive("store receipts")->Sign("m"), again->Derive("store receipts")->Sign("m"));
  EXPECT_NE(first->Derive("store receipts")->Sign("m"), first->Derive("advert rewards")->Sign("m"));

  // The temporary stream closes at the end of this statement, so the text is on disk before
  // FromFile reads it.
  std::ofstream(dir / "bad") << "not a key\n";
  EXPECT_FALSE(engine::SigningKey::FromFile((dir / "bad").string(), why));
  EXPECT_NE(why.find("holds no key"), std::string::npos) << why;
  EXPECT_FALSE(engine::SigningKey::FromFile((dir / "missing" / "keys").string(), why));
  std::filesystem::remove_all(dir);
}

}  // namespace
