#include "screens/duel/DuelPopup.h"

#include <algorithm>

#include "account/backend/NetworkBDDManager.h"
#include "account/player/PlayerData.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "screens/friends/SocialScreens.h"
#include "screens/friends/SocialTexts.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvDicTools.h"

void DuelPopup::OnEnable() {
  const auto player = PlayerData::instance();
  const int nOpponentId = BattleContext::instance()->nFriendDuelOpponentId();
  // A friend the device does not know leaves the friend's side as it was.
  if (const qvJsonObjectPtr friendDico =
          qvDicTools::GetValueDictionary(player->friendsDictionnary(), std::to_string(nOpponentId))) {
    const std::string sBlasonId = qvDicTools::GetValueString(friendDico, "sBlasonId", "");
    if (!sBlasonId.empty() && m_blasonsImg[1])
      social_screens::ShowBlason(*m_blasonsImg[1], m_blasonfxSparkles[1], sBlasonId);
    if (m_friendTitle)
      m_friendTitle->SetText(social_texts::WithName("str_duelPopup_desc", "%VALUE%",
                                                    qvDicTools::GetValueString(friendDico, "sPlayerName", "")));
  }
  if (m_blasonsImg[0]) social_screens::ShowBlason(*m_blasonsImg[0], m_blasonfxSparkles[0], player->blasonId());
  if (m_playTxt) m_playTxt->SetText(player->GetPlayButtonText(BattleType::friendly));
}

void DuelPopup::AnswerDuel(bool bAccept) {
  const auto player = PlayerData::instance();
  const auto battle = BattleContext::instance();
  // The duel's id is read before the launch: match making may reset the battle context.
  const int nDuelId = battle->nFriendDuelId();
  const bool bAccepted = bAccept && player->CheckAndLaunchBattle(BattleType::friendly);
  const bool bShortage = bAccept && !bAccepted;
  // The launch has already left the hub, whose chain then no longer runs when the hide ends. A
  // shortage swaps this popup for the energy one at once: a hide of the popup root would take
  // that one down too.
  if (bShortage)
    HudManager::instance()->HideNoMainPlacePopup(NoMainPlacePopup::duel, false);
  else
    Close();
  // The answered duel leaves the pending list by its id: a poll may have replaced the list since
  // the popup opened, and its first entry is then another duel.
  if (const qvJsonListPtr& duels = player->duelsList()) {
    const auto it = std::find_if(duels->begin(), duels->end(), [nDuelId](const qvJsonValue& duel) {
      return qvDicTools::GetValueInt32(duel.AsObject(), "nDuelId", -1) == nDuelId;
    });
    if (it != duels->end()) duels->erase(it);
  }
  battle->isFriendDuel(bAccepted);
  if (NetworkBDDManager* backend = social_screens::Backend()) backend->AnswerDuel(nDuelId, bAccepted);
  // The player wanted to play: say why the duel could not start.
  if (bShortage) social_screens::ShowDuelEnergyShortage();
}

void DuelPopup::Close() { HudManager::instance()->HideNoMainPlacePopup(NoMainPlacePopup::duel, true); }

void DuelPopup::Awake() {
  social_screens::BindButton(*this, "Panel/AcceptButton", [this] { AnswerDuel(true); });
  social_screens::BindButton(*this, "Panel/RefuseButton", [this] { AnswerDuel(false); });
}

std::vector<std::string> DuelPopup::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_friendTitle", m_friendTitle);
  RequireField(missing, "m_blasonsImg[0]", m_blasonsImg[0]);
  RequireField(missing, "m_blasonsImg[1]", m_blasonsImg[1]);
  return missing;
}

void DuelPopup::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of(social_texts::kSocialData);
  const auto languages = qvLanguageManager::instance();
  const engine::Vector2 vPanel{data.Float("DuelPopup.Width", 900), data.Float("DuelPopup.Height", 1000)};
  const float fBlason = data.Float("DuelPopup.BlasonSize", 280);
  hud_widgets::Stretch(root);
  engine::GameObject& panel = hud_widgets::Child(root, "Panel", {}, vPanel);
  hud_widgets::AddImage(panel);
  auto& popup = root.AddComponent<DuelPopup>();
  popup.m_friendTitle = &hud_widgets::AddRichLabel(panel, "Title", {0, vPanel.y / 2 - 120}, {vPanel.x - 80, 160});
  popup.m_blasonsImg[0] =
      &hud_widgets::AddImage(hud_widgets::Child(panel, "PlayerBlason", {-220, 80}, {fBlason, fBlason}));
  popup.m_blasonsImg[1] =
      &hud_widgets::AddImage(hud_widgets::Child(panel, "FriendBlason", {220, 80}, {fBlason, fBlason}));
  for (auto& image : popup.m_blasonsImg) image->SetRaycastTarget(false);
  auto& accept = hud_widgets::AddButton(panel, "AcceptButton", {200, -vPanel.y / 2 + 130}, {360, 130});
  popup.m_playTxt = &hud_widgets::AddRichLabel(accept.gameObject(), "Label", {}, {360, 130});
  auto& refuse = hud_widgets::AddButton(panel, "RefuseButton", {-200, -vPanel.y / 2 + 130}, {360, 130});
  hud_widgets::AddRichLabel(refuse.gameObject(), "Label", {}, {360, 130})
      .SetText(languages->GetString("str_duelPopup_refuse"));
}
