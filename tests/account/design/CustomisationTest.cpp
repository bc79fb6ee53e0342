/*
 * Checks how the customisation table is read from XML, how random picks for bots are filtered, and
 * how ids turn into titles and sprites. A test loads a small table with LoadXml, which replaces
 * the previous one, and then asks the static lookups about it. Draws become exact by scripting the
 * device's random source. The sprite tests write tiny pictures into a folder of their own and make
 * a device rooted there current before loading. The last group calls CheckIfSparkles on blasons
 * built by hand and follows one particle effect from creation through reuse to removal.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "account/design/Customisation.h"
#include "engine/GameObject.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/ui/Sprite.h"
#include "tests/account/design/DesignTableFixture.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

using design_testing::FailsNaming;
using CustoType = GameItem::CustoType;
using EmoMood = Customisation::CustoEmoticone::EmoMood;

class CustomisationTest : public design_testing::DesignTableTest {};

TEST_F(CustomisationTest, RowsTakeTheirDefaultsAndValues) {
  // The rows come in pairs: one with only an id, to show the defaults, and one with its attributes
  // set. The BLASON with an empty sId must be dropped without failing the load.
  Customisation::LoadXml(R"(<CUSTOMISATIONS>
    <BLASON sId="b0"/><BLASON sId="b1" sFileName="Blason_1" custoType="BlasonRare" sparklesColor="ff8000"/>
    <BLASON sId="" sFileName="skipped"/>
    <TITLE sId="t0"/><TITLE sId="t1" sTxtId="str_t1" canBeIA="no"/>
    <EMOTICONE sId="e0"/><EMOTICONE sId="e1" sFileName="Sheet" nTileId="2" custoType="EmoticoneHero" emoMood="friend"/>
  </CUSTOMISATIONS>)");
  const auto& blasons = Customisation::BLASONS_DICTIONARY();
  // Three BLASON rows were given, but the one with an empty id does not count.
  ASSERT_EQ(blasons.Count(), 2u);
  EXPECT_EQ(blasons.Find("b0")->custoType, CustoType::BlasonCommon);
  EXPECT_EQ(blasons.Find("b0")->sparklesColor, 0);
  EXPECT_EQ(blasons.Find("b1")->sFileName, "Blason_1");
  EXPECT_EQ(blasons.Find("b1")->custoType, CustoType::BlasonRare);
  // The colour is hexadecimal without a prefix, and lower case is accepted: "ff8000" reads as
  // 0xFF8000.
  EXPECT_EQ(blasons.Find("b1")->sparklesColor, 0xFF8000);
  EXPECT_TRUE(Customisation::TITLES_DICTIONARY().Find("t0")->bCanBeIA);
  EXPECT_FALSE(Customisation::TITLES_DICTIONARY().Find("t1")->bCanBeIA);
  const auto e0 = Customisation::EMOTICONES_DICTIONARY().Find("e0");
  EXPECT_EQ(e0->custoType, CustoType::Emoticone);
  EXPECT_EQ(e0->emoMood, EmoMood::none);
  EXPECT_EQ(e0->nTileId, 0);
  const auto e1 = Customisation::EMOTICONES_DICTIONARY().Find("e1");
  // The table word is "friend"; the enumerator carries an underscore because friend is a C++
  // keyword.
  EXPECT_EQ(e1->emoMood, EmoMood::friend_);
  EXPECT_EQ(e1->custoType, CustoType::EmoticoneHero);
  EXPECT_EQ(e1->nTileId, 2);
}

TEST_F(CustomisationTest, MalformedValuesAreLoadErrorsNamingTheTable) {
  struct Case {
    const char* sXml;
    const char* sWhy;
  };
  // Each row pairs a bad text with a fragment the error must contain, mostly the offending value
  // itself, so that a designer can find it in the table. The enum rows differ from valid names
  // only in case, which shows that matching is case-sensitive. "1FFFFFFFF" has nine hexadecimal
  // digits and so does not fit in 32 bits.
  const Case cases[] = {
      {R"(<BLASON sId="b" custoType="blasonRare"/>)", "blasonRare"},
      {R"(<BLASON sId="b" sparklesColor="GG0000"/>)", "GG0000"},
      {R"(<BLASON sId="b" sparklesColor="0x10"/>)", "0x10"},
      {R"(<BLASON sId="b" sparklesColor="1FFFFFFFF"/>)", "1FFFFFFFF"},
      {R"(<EMOTICONE sId="e" nTileId="one"/>)", "one"},
      {R"(<EMOTICONE sId="e" nTileId="-1"/>)", "negative"},
      {R"(<EMOTICONE sId="e" emoMood="Friend"/>)", "Friend"},
      {R"(<TITLE sId="t"/><TITLE sId="t"/>)", "'t'"},
      {R"(<BLASON sId="x"/><BLASON sId="x"/>)", "'x'"},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(FailsNaming([&] { Customisation::LoadXml(c.sXml); }, Customisation::RESOURCE_PATH, c.sWhy)) << c.sXml;
  // One id may name a blason, a title and an emote at once: duplicates count per kind.
  EXPECT_NO_THROW(Customisation::LoadXml(R"(<BLASON sId="x"/><TITLE sId="x"/><EMOTICONE sId="x"/>)"));
}

TEST_F(CustomisationTest, BotDrawsSkipWhatBotsMayNotWearAndGiveEmptyWhenNothingQualifies) {
  // Of the four blasons only "rare" may be drawn: the hero, extra and winter kinds are kept from
  // bots. Of the titles only "public" qualifies, since canBeIA defaults to true and "private"
  // turns it off.
  Customisation::LoadXml(R"(<CUSTOMISATIONS>
    <BLASON sId="hero" custoType="BlasonHero"/><BLASON sId="extra" custoType="BlasonExtra"/>
    <BLASON sId="winter" custoType="BlasonWinter"/><BLASON sId="rare" custoType="BlasonRare"/>
    <TITLE sId="private" canBeIA="false"/><TITLE sId="public"/>
    <EMOTICONE sId="hi" emoMood="friend"/><EMOTICONE sId="nah" emoMood="taunt"/><EMOTICONE sId="any"/>
  </CUSTOMISATIONS>)");
  // The random source is not scripted here, so the draws are repeated to give a wrongly admitted
  // candidate a chance to show up.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(Customisation::GetRandomBlasonId(), "rare");
    EXPECT_EQ(Customisation::GetRandomTitleId(), "public");
    // The three slots are filled by mood, friend first and taunt second. The third stays empty
    // although "any" is in the table, because an emote without a mood does not fill in for a
    // missing one.
    EXPECT_EQ(Customisation::GetRandomEmoteId(), (std::array<std::string, 3>{"hi", "nah", ""}));
  }
  // Loading an empty text succeeds and replaces the table, so the draws have no candidates and
  // must return an empty id instead of indexing into nothing.
  Customisation::LoadXml("");
  EXPECT_EQ(Customisation::GetRandomBlasonId(), "");
  EXPECT_EQ(Customisation::GetRandomTitleId(), "");
}

TEST_F(CustomisationTest, TheDrawIsUniformOverTheCandidatesInFileOrder) {
  Customisation::LoadXml(R"(<TITLE sId="a"/><TITLE sId="b" canBeIA="false"/><TITLE sId="c"/><TITLE sId="d"/>)");
  // Title "b" is filtered out before the index is computed, which leaves a, c and d. The scripted
  // values scale by three: 0.0 gives index 0, 0.5 gives 1.5 and so index 1, 0.99 gives 2.97 and so
  // index 2. Were "b" still counted, 0.5 would scale to index 2 of four, and the rule would need a
  // second draw.
  device().random().Script({0.0, 0.5, 0.99});
  EXPECT_EQ(Customisation::GetRandomTitleId(), "a");
  EXPECT_EQ(Customisation::GetRandomTitleId(), "c");
  EXPECT_EQ(Customisation::GetRandomTitleId(), "d");
}

TEST_F(CustomisationTest, TitlesAreLocalisedAndUnknownIdsGiveNothing) {
  Customisation::LoadXml(R"(<BLASON sId="b" sFileName="none_such"/><TITLE sId="t" sTxtId="str_title_000"/>
    <TITLE sId="blank"/>)");
  // The text file has to be added before the language is loaded, otherwise there would be no
  // strings for GetTitle to find.
  qvLanguageManager::instance()->AddTextFile("en-US", "en-US", "Texts");
  qvLanguageManager::instance()->SetAndLoadLanguage(0);
  EXPECT_EQ(Customisation::GetTitle("t"), qvLanguageManager::instance()->GetString("str_title_000"));
  // Guards the comparison above, which would also hold if both sides were empty.
  EXPECT_FALSE(Customisation::GetTitle("t").empty());
  // A known title without sTxtId gives the same empty text as an unknown id, so callers can't tell
  // the two apart by the result.
  EXPECT_EQ(Customisation::GetTitle("blank"), "");
  EXPECT_EQ(Customisation::GetTitle("zzz"), "");
  EXPECT_EQ(Customisation::GetBlason("zzz"), nullptr);
  EXPECT_EQ(Customisation::GetEmoticone("zzz"), nullptr);
  EXPECT_EQ(Customisation::GetBlason("b"), nullptr);  // a blason whose picture is missing
}

// Pictures in a resource root of the test's own.
class CustomisationSpritesTest : public testing_support::DeviceTest {
 protected:
  // The process id in the folder name keeps test processes that run at the same time from deleting
  // each other's pictures.
  CustomisationSpritesTest()
      : m_root(std::filesystem::temp_directory_path() / ("custo_sprites_" + std::to_string(::getpid()))) {}

  // The pictures are written first, then the device is created on that root and made current, and
  // only then is the table loaded, so that both loading and later lookups run against this device.
  void SetUp() override {
    WritePng("Blasons/Blason_1", 64, 64);
    WritePng("Blasons/BlasonUnknow", 64, 64);
    // Four tiles of 32 by 32 in one row. The expected tile positions below depend on this size.
    WritePng("Emoticone/Sheet", 4 * 32, 32);
    WritePng("Banners/BAN_pink_Left", 100, 20);
    engine::ContextOptions options;
    options.resourceRoot = m_root;
    m_device = &sim().AddDevice(std::move(options));
    m_scope.emplace(*m_device);
    Customisation::LoadXml(R"(<BLASON sId="b" sFileName="Blason_1"/>
      <EMOTICONE sId="e1" sFileName="Sheet" nTileId="1"/><EMOTICONE sId="e7" sFileName="Sheet" nTileId="7"/>
      <EMOTICONE sId="lost" sFileName="NoSheet"/>)");
  }
  // Undoes SetUp in reverse: the device stops being current before its folder is removed, and the
  // base class cleans up last.
  void TearDown() override {
    m_scope.reset();
    std::filesystem::remove_all(m_root);
    DeviceTest::TearDown();
  }

  // A PNG header is all the engine reads of a picture.
  void WritePng(const std::string& sPath, std::uint32_t nWidth, std::uint32_t nHeight) {
    // Callers pass the path as the engine names it, without extension; the subfolder is created on
    // demand.
    const std::filesystem::path file = m_root / (sPath + ".png");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    // The eight signature bytes are followed by the length of the header chunk, 13, as a
    // big-endian number, and by the chunk's name.
    const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    out.write(reinterpret_cast<const char*>(signature), sizeof(signature));
    // PNG stores sizes with the highest byte first, so a width of 128 is written as 00 00 00 80
    // whatever the byte order of the machine.
    for (std::uint32_t v : {nWidth, nHeight})
      for (int shift = 24; shift >= 0; shift -= 8) out.put(static_cast<char>((v >> shift) & 0xFF));
    const unsigned char rest[] = {8, 6, 0, 0, 0, 0, 0, 0, 0};
    out.write(reinterpret_cast<const char*>(rest), sizeof(rest));
  }

  std::filesystem::path m_root;
  engine::Context* m_device = nullptr;
  // Optional so that the scope can open in the middle of SetUp and close at a chosen point in
  // TearDown, rather than with the fixture's own lifetime.
  std::optional<engine::ContextScope> m_scope;
};

TEST_F(CustomisationSpritesTest, SpritesComeFromTheirFoldersAndSheetTiles) {
  ASSERT_TRUE(Customisation::GetBlason("b"));
  EXPECT_EQ(Customisation::GetBlason("b")->path(), "Blasons/Blason_1");
  ASSERT_TRUE(Customisation::CustoBlason::LoadUnknowSprite());
  EXPECT_EQ(Customisation::CustoBlason::LoadUnknowSprite()->path(), "Blasons/BlasonUnknow");
  ASSERT_TRUE(Customisation::LoadBannerSprite("pink", Customisation::BannerType::Left));
  EXPECT_EQ(Customisation::LoadBannerSprite("pink", Customisation::BannerType::Left)->path(), "Banners/BAN_pink_Left");

  // Tile 1 starts one tile width into the sheet, at 1 * 32 = 32.
  const auto tile1 = Customisation::GetEmoticone("e1");
  ASSERT_TRUE(tile1);
  EXPECT_EQ(tile1->textureRect().x, 32);
  EXPECT_EQ(tile1->width(), 32);
  EXPECT_EQ(Customisation::GetEmoticone("e1"), tile1);   // tiles are cut once and shared
  const auto tile7 = Customisation::GetEmoticone("e7");  // past the sheet's four tiles: the first one
  ASSERT_TRUE(tile7);
  EXPECT_EQ(tile7->textureRect().x, 0);
  // A missing sheet gives null, unlike a tile number out of range, which still gives a picture.
  EXPECT_EQ(Customisation::GetEmoticone("lost"), nullptr);
}

TEST_F(CustomisationSpritesTest, SpritesGoByTheKindOfPiece) {
  EXPECT_TRUE(Customisation::GetCustoSprite(CustoType::BlasonRare, "b"));
  EXPECT_TRUE(Customisation::GetCustoSprite(CustoType::EmoticoneWinter, "e1"));
  // "b" is a known blason with a picture, so a null here can only come from the kind. BlasonBasic
  // is refused as well, despite its name, and a number cast to the enum must be handled without a
  // crash.
  for (CustoType other : {CustoType::Title, CustoType::QuestSpot, CustoType::SuperEnergy, CustoType::BlasonBasic,
                          CustoType::KidPack, static_cast<CustoType>(16)})
    EXPECT_EQ(Customisation::GetCustoSprite(other, "b"), nullptr) << static_cast<int>(other);
}

class SparklesTest : public design_testing::DesignTableTest {
 protected:
  void SetUp() override {
    device().catalogue().RegisterPrefab("Sparkles", [](engine::GameObject& root) {
      auto& effect = root.AddComponent<engine::ParticleSystem>();
      engine::Gradient gradient;
      // White colour keys and an alpha that fades from 1 to 0. The test relies on both: the tint
      // must replace the colours while the key times and the fade survive.
      gradient.SetKeys({{engine::Color::White(), 0}, {engine::Color::White(), 1}}, {{1, 0}, {0, 1}});
      effect.SetColorOverLifetime(gradient);
    });
  }
  engine::GameObject& m_parent = scene().CreateObject("Blason");
};

TEST_F(SparklesTest, AColouredBlasonMakesTintedSparklesAndAPlainOneRemovesThem) {
  // The blasons are built directly, so no table is loaded. A colour of 0 means no sparkles.
  Customisation::CustoBlason red{"r", CustoType::BlasonRare, 0xFF0000};
  Customisation::CustoBlason plain{"p", CustoType::BlasonCommon, 0};
  engine::Ref<engine::ParticleSystem> sparkles;
  red.CheckIfSparkles(sparkles, m_parent.transform(), "Sparkles");
  ASSERT_TRUE(sparkles);
  EXPECT_EQ(&sparkles->gameObject().transform().parent()->gameObject(), &m_parent);
  const engine::Gradient& gradient = sparkles->colorOverLifetime();
  ASSERT_EQ(gradient.colorKeys().size(), 2u);
  // 0xFF0000 splits into red 255, green 0 and blue 0, which become 1, 0 and 0 on the engine's
  // scale, with full alpha.
  EXPECT_EQ(gradient.colorKeys()[0].color, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(gradient.colorKeys()[1].time, 1);
  EXPECT_EQ(gradient.alphaKeys().size(), 2u);

  engine::ParticleSystem* before = sparkles.Get();
  red.CheckIfSparkles(sparkles, m_parent.transform(), "Sparkles");
  EXPECT_EQ(sparkles.Get(), before);  // the effect is kept, only its colour follows

  plain.CheckIfSparkles(sparkles, m_parent.transform(), "Sparkles");
  EXPECT_FALSE(sparkles);
  // The reference is empty at once, but the children are counted only after a step, which gives
  // the removal a frame to take effect.
  Step();
  EXPECT_EQ(m_parent.transform().childCount(), 0);
}

}  // namespace
