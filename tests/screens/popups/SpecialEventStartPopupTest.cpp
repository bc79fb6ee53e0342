/*
 * Checks which pictures, colours, materials and texts the event start popup takes for a pair of
 * skin and party type. The fixture loads one champion party and opens the popup, then the tests
 * call Fill and compare the widgets with the popup's own tables. One popup is filled several times
 * within a test, so a later Fill has to undo what an earlier one switched on. The final test adds
 * a running party to the manager before filling.
 */
#include <gtest/gtest.h>

#include <string>

#include "account/party/EventManager.h"
#include "account/party/PartyManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/hud/HudManager.h"
#include "screens/popups/SpecialEventStartPopup.h"
#include "tests/account/party/PartyTestSupport.h"
#include "tests/testing/screens/ScreenHarness.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

using Skin = PartyTypes::partySpecialEvent;
using Type = PartyTypes::PartyType;

std::string Text(const std::string& sKey) { return qvLanguageManager::instance()->GetString(sKey); }
// Skin tables are indexed with S and party type tables with T. Both return a plain size, so the
// compiler does not catch a mix-up.
std::size_t S(Skin e) { return static_cast<std::size_t>(e); }
std::size_t T(Type e) { return static_cast<std::size_t>(e); }

// The id "champ" is the one the champion test uses when it sets up a running party.
constexpr const char* kParties = R"(<PARTIES>
 <PARTY sId="champ" type="champion"><PARAM sId="sEmoticoneId" sValue="emo_01"/><PARAM sId="sChampionBanner" sValue="Knight"/></PARTY>
</PARTIES>)";

class SpecialEventStartPopupTest : public screen_testing::ScreenTest {
 protected:
  // The party definitions are loaded before the popup is opened.
  SpecialEventStartPopupTest() {
    PartyManager::LoadXml(kParties);
    m_popup = OpenPopup<SpecialEventStartPopup>(NoMainPlacePopup::specialEventStart, true);
  }
  SpecialEventStartPopup& Popup() { return *m_popup; }
  SpecialEventStartPopup* m_popup = nullptr;
};

TEST_F(SpecialEventStartPopupTest, TheSkinThenThePartyTypeChooseTheLook) {
  SpecialEventStartPopup& p = Popup();
  // Without a skin the party type gives the banner, picture and title; with one, the skin does.
  // Halloween with a champion party mixes both: the skin's pictures and colour with the type's
  // material. The maxPoints row takes the type's pictures but the colour of skin slot 0, and has
  // no shine.
  struct Case {
    Skin eSkin;
    Type eType;
    std::shared_ptr<const engine::ui::Sprite> banner, picture;
    engine::Color colour;
    bool bShine, bDeco, bChampion, bBanners;
    std::string sMaterial, sTitle;
  } cases[] = {
      {Skin::none, Type::gold, p.m_partyTypeBannerSprite[T(Type::gold)], p.m_partyTypeImgSprite[T(Type::gold)],
       p.m_partyTypeTitleTextBkgColor[T(Type::gold)], true, false, false, false, p.m_titleMaterial[0],
       Text("str_specialEvent_BeginTitle_gold")},
      {Skin::halloween, Type::champion, p.m_bannerSprite[S(Skin::halloween)], p.m_partyImgSprite[S(Skin::halloween)],
       p.m_titleTextBkgColor[S(Skin::halloween)], true, true, true, true, p.m_partyTypeMaterial[T(Type::champion)],
       Text("str_halloweenEvent_Title")},
      {Skin::winter, Type::none, p.m_bannerSprite[S(Skin::winter)], p.m_partyImgSprite[S(Skin::winter)],
       p.m_titleTextBkgColor[S(Skin::winter)], true, true, false, false, p.m_titleMaterial[S(Skin::winter)],
       Text("str_winterEvent_Title")},
      {Skin::none, Type::maxPoints, p.m_partyTypeBannerSprite[T(Type::maxPoints)],
       p.m_partyTypeImgSprite[T(Type::maxPoints)], p.m_titleTextBkgColor[0], false, false, false, false,
       p.m_titleMaterial[0], Text("str_specialEvent_BeginTitle_maxPoints")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(qvEnumName(c.eSkin)) + "/" + std::string(qvEnumName(c.eType)));
    // The winter row follows the champion row on the same popup, so it also proves that Fill hides
    // the emoticon and banners again.
    p.Fill(c.eSkin, c.eType);
    EXPECT_EQ(p.bannerImg()->sprite(), c.banner);
    EXPECT_EQ(p.partyImg()->sprite(), c.picture);
    EXPECT_EQ(p.titleTextBkg()->color(), c.colour);
    EXPECT_EQ(p.fxShineObject()->activeSelf(), c.bShine);
    EXPECT_EQ(p.textDecoIconImg()->gameObject().activeSelf(), c.bDeco);
    EXPECT_EQ(p.championEmoticone()->gameObject().activeSelf(), c.bChampion);
    for (const auto& banner : p.banners()) EXPECT_EQ(banner->gameObject().activeSelf(), c.bBanners);
    EXPECT_EQ(p.eventTitle()->material(), c.sMaterial);
    EXPECT_EQ(p.eventTitle()->text(), c.sTitle);
  }
}

TEST_F(SpecialEventStartPopupTest, ATypeColourAtOrBelowTheThresholdLeavesTheSkinsColour) {
  SpecialEventStartPopup& p = Popup();
  const engine::Color skin = p.m_titleTextBkgColor[0];
  // The threshold itself does not count as above: an alpha of 0.1 keeps the skin's colour, 0.11
  // takes the type's.
  const std::pair<float, bool> cases[] = {{0.1f, false}, {0.05f, false}, {0.11f, true}, {1, true}};
  for (const auto& [fAlpha, bType] : cases) {
    // Fill reads the popup's table, so the entry is changed before the call.
    p.m_partyTypeTitleTextBkgColor[T(Type::gold)] = engine::Color{0.9f, 0.7f, 0.1f, fAlpha};
    p.Fill(Skin::none, Type::gold);
    EXPECT_EQ(p.titleTextBkg()->color(), bType ? p.m_partyTypeTitleTextBkgColor[T(Type::gold)] : skin) << fAlpha;
  }
}

TEST_F(SpecialEventStartPopupTest, TheTextsFollowTheSkinWithTheEventsDateForWinter) {
  SpecialEventStartPopup& p = Popup();
  p.Fill(Skin::halloween, Type::none);
  EXPECT_EQ(p.header()->text(), Text("str_halloweenEvent_Begin"));
  EXPECT_EQ(p.eventDesc()->text(), Text("str_halloweenEvent_Body"));
  // Relies on the halloween Fill just before it: winter changes the header's material but not its
  // text, so the earlier text must still be there.
  p.Fill(Skin::winter, Type::none);
  EXPECT_EQ(p.header()->text(), Text("str_halloweenEvent_Begin")) << "winter leaves the header as it was";
  EXPECT_EQ(p.header()->material(), p.m_titleMaterial[S(Skin::winter)]);
  // Only the absence of the mark is checked, not the date that replaces it.
  EXPECT_EQ(p.eventDesc()->text().find("%DATE%"), std::string::npos);
  p.Fill(Skin::none, Type::champion);
  EXPECT_EQ(p.eventDesc()->text(), Text("str_specialEvent_BeginDesc_champion"));
}

TEST_F(SpecialEventStartPopupTest, AChampionPartyShowsItsEmoteAndBanners) {
  const std::uint32_t nNow = device().time().UtcNowSeconds();
  // The party started 10 seconds ago and ends in 500, so it is running when Fill is called. With a
  // clock at 1000 it spans 990 to 1500.
  PartyManager::instance()->SetupParty(
      party_testing::JsonList("[" + party_testing::PartyEntry(1, "champ", nNow - 10, nNow + 500) + "]"));
  SpecialEventStartPopup& p = Popup();
  p.Fill(Skin::none, Type::champion);
  EXPECT_TRUE(p.championEmoticone()->gameObject().activeSelf());
  // An empty list would make the index below invalid, so the test stops here first.
  ASSERT_FALSE(p.banners().empty());
  EXPECT_TRUE(p.banners()[0]->gameObject().activeSelf());
}

}  // namespace
