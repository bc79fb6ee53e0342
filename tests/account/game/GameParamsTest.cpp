/*
 * Checks the persistent sound registry, the text of remaining times, the fixed constants and the
 * parsing of settings lines. Sounds, log and settings are reached through the current device, so a
 * test that builds its own Simulation opens a ContextScope before it touches them. The constants
 * test needs no device.
 */
#include <gtest/gtest.h>

#include "account/game/GameConstants.h"
#include "account/game/GameParams.h"
#include "account/game/GameSettings.h"
#include "engine/sound/SoundSystem.h"
#include "tests/testing/Testing.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

class GameParamsTest : public testing_support::DeviceTest {};

// A second play of a sound that is already playing adds no instance, so one remains. After a stop
// the same name may start again, which creates a new instance.
TEST_F(GameParamsTest, PersistentSoundsPlayOnceStopWithFadeAndCanStartAgain) {
  const std::string amb = "event:/MainPlace/MainAmb";
  auto& sound = engine::CurrentSoundSystem();
  GameParams::PlayPersistentSoundStatic(amb);
  GameParams::PlayPersistentSoundStatic(amb);
  EXPECT_EQ(sound.instances().size(), 1u);
  EXPECT_EQ(sound.PlayingCount(amb), 1);
  GameParams::StopPersistentSoundStatic("event:/VersusScreen/VersusAmb");  // not registered: nothing
  GameParams::StopPersistentSoundStatic(amb);
  // This refers into the sound system's own list, so it is read before the next play adds to that
  // list.
  const auto& first = sound.instances().front();
  EXPECT_FALSE(first->playing());
  EXPECT_TRUE(first->fadedOut());
  EXPECT_TRUE(first->released());
  GameParams::PlayPersistentSoundStatic(amb);
  // The stopped instance stays in the list: two were created, one plays.
  EXPECT_EQ(sound.instances().size(), 2u);
  EXPECT_EQ(sound.PlayingCount(amb), 1);
}

TEST_F(GameParamsTest, RegistryIsPerDevice) {
  // The inner scope closes before device 1 becomes current, so a registry shared by the whole
  // process would still show the sound and fail here.
  engine::Simulation two(2);
  {
    engine::ContextScope scope(two.device(0));
    GameParams::PlayPersistentSoundStatic("event:/MainPlace/MainAmb");
  }
  engine::ContextScope scope(two.device(1));
  EXPECT_FALSE(GameParams::IsPersistentSoundPlaying("event:/MainPlace/MainAmb"));
}

// Remaining times read with the unit letters of the language shown, seconds only when asked.
TEST_F(GameParamsTest, RemainingTimesWithDaysUseTheCurrentLanguagesLetters) {
  auto language = qvLanguageManager::instance();
  struct Case {
    const char* sCode;
    std::uint32_t nSeconds;
    bool bSecond;
    const char* sExpected;
  };
  // 90061 is 86400 + 3600 + 60 + 1, one of each unit. Without seconds the remainder is cut, not
  // rounded: 65 gives "01m". Leading units that are zero are left out, yet 0 still reads "00s".
  const Case cases[] = {
      {"en-US", 90061, true, "1d 01h 01m 01s"},
      {"en-US", 90061, false, "1d  01h 01m"},
      {"en-US", 65, false, "01m"},
      {"fr-FR", 90061, true, "1j 01h 01m 01s"},
      {"fr-FR", 0, true, "00s"},
  };
  for (const Case& c : cases) {
    // The index depends on the shipped language list, so it is looked up by culture code; -1 ends
    // the test before it could be used as an index.
    int nIndex = -1;
    for (int i = 0; i < language->nLanguageCount(); ++i)
      if (language->Item(i)->m_sLanguageCulture == c.sCode) nIndex = i;
    ASSERT_GE(nIndex, 0) << c.sCode;
    // The text file is added before the language is loaded, since the expected unit letters differ
    // by language, "d" against "j".
    language->AddTextFile(c.sCode, c.sCode, "Texts");
    language->SetAndLoadLanguage(nIndex);
    EXPECT_EQ(GameConstants::TimeToStringWithDay(c.nSeconds, c.bSecond), c.sExpected) << c.sCode << " " << c.nSeconds;
  }
}

// Values another device or the backend reads: changing them breaks the protocol.
TEST(GameConstantsTest, WireValues) {
  EXPECT_EQ(GameParams::VERSION_NUMBER, "17");
  EXPECT_EQ(GameConstants::MATCHMAKING_DOMAIN_ID, 7);
  EXPECT_EQ(GameConstants::PLAYER_COUNT, 2);
  EXPECT_EQ(GameConstants::ADS_PLACEMENT_ID, "rewardedVideo");
  EXPECT_EQ(GameConstants::ADS_INTERSTITIAL_ID, "video");
  EXPECT_TRUE(std::string(GameConstants::SERVER_URL).ends_with("/Merryvale"));
  EXPECT_EQ(GameConstants::COLOR_ORANGE, engine::Color::FromBytes(241, 147, 0));
}

TEST(GameSettingsTest, LinesOverrideDefaultsAndBadLinesAreSkipped) {
  engine::Simulation sim(1);
  engine::ContextScope scope(sim.device(0));
  GameSettings settings;
  // Kept before Apply so that the check holds whatever the default is.
  const std::string defaultLegal = settings.sLegalUrl;
  // Spaces around key and value are trimmed. The two warnings expected below belong to the line
  // without an equals sign and to the unknown key; the comment and the blank line pass silently.
  settings.Apply("# comment\n server_url = https://play.example/Merryvale  \nnot a setting\nbogus = 1\n\n");
  EXPECT_EQ(settings.sServerUrl, "https://play.example/Merryvale");
  EXPECT_EQ(settings.sLegalUrl, defaultLegal);
  EXPECT_EQ(sim.device(0).log().CountOf(engine::LogType::Warning), 2u);
}

// The settings, the getter and the constant are compared with each other, so changing only one of
// them fails here.
TEST_F(GameParamsTest, ShippedSettingsPointAtTheLocalStandIn) {
  EXPECT_EQ(GameSettings::Current().sServerUrl, GameConstants::SERVER_URL);
  EXPECT_EQ(GameConstants::GetServerURL(), GameConstants::SERVER_URL) << "no root: the built-in default";
}

}  // namespace
