#pragma once

#include <string>

#include "account/design/Customisation.h"
#include "account/player/PlayerData.h"
#include "engine/ui/EventSystem.h"
#include "tests/testing/screens/ScreenHarness.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvDicTools.h"

namespace social_testing {

inline constexpr const char* kCustomisationsXml = R"(<CUSTOMISATIONS>
 <BLASON sId="b1" sFileName="B1" custoType="BlasonRare" sparklesColor="FF0000"/>
 <BLASON sId="c1" sFileName="C1" custoType="BlasonCommon"/>
 <TITLE sId="t1" sTxtId="str_title_001"/>
</CUSTOMISATIONS>)";

// The screen harness with a loaded player, a small blason table and the backend client.
class SocialScreenTest : public screen_testing::ScreenTest {
 protected:
  SocialScreenTest() {
    Customisation::LoadXml(kCustomisationsXml);
    PlayerData::instance()->Load();
    Backend();
  }

  static PlayerData& Player() { return *PlayerData::instance(); }
  static qvJsonObjectPtr Object(const std::string& sJson) { return qvJSON::Deserialize(sJson).AsObject(); }
  static std::string Text(const std::string& sKey) { return qvLanguageManager::instance()->GetString(sKey); }
  static void SetEnergy(int nEnergy) {
    Player().inventory().SetItemValue(GameItem::ItemType::Energy, 0, nEnergy, GameItem::ItemSource::Unknown, false);
  }
  // A parameter of the n-th posted request, as text; "<absent>" when it has none.
  std::string PostedParam(std::size_t nPost, const char* sKey) const {
    return qvDicTools::GetValueString(qvDicTools::GetValueDictionary(PostedRequest(nPost), "oParams"), sKey,
                                      "<absent>");
  }
  // Taps the object at that path under the component's object.
  engine::ui::TapResult TapIn(const engine::Component& owner, const std::string& sPath) {
    return Tap(engine::ui::EventSystem::PathOf(owner.gameObject()) + "/" + sPath);
  }
};

}  // namespace social_testing
