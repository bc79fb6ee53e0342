/*
 * Turns a dictionary about one player into a card with a single action area. Build lays out the
 * widgets and keeps references to them, Awake binds the two buttons, and Setup fills the labels
 * and turns on the group of the requested mode. The player id stored by Setup is what both button
 * handlers use later: the duel goes to the caller's callback once the energy test passes, the
 * friend request goes straight to the backend. Absent widgets are skipped, so a partly built card
 * still shows what it has.
 */
#include "screens/friends/InboxFriendItem.h"

#include "account/backend/NetworkBDDManager.h"
#include "account/design/Customisation.h"
#include "account/social/FacebookManager.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"
#include "screens/friends/SocialScreens.h"
#include "screens/friends/SocialTexts.h"
#include "screens/shop/ShopViews.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvDicTools.h"

void InboxFriendItem::Setup(const qvJsonObjectPtr& friendDico, friendItemMode mode, DuelAction onDuelDlg) {
  m_onDuelDlg = std::move(onDuelDlg);
  m_mode = mode;
  // Every group is visited, not just the chosen one, so a card set up again in another mode drops
  // the group it showed before.
  for (friendItemMode eMode : qvEnumValueList<friendItemMode>)
    if (engine::GameObject* group = m_modeTransform[eMode].Get()) group->SetActive(eMode == mode);
  // The last activity sits inside the offline group, so it is read for that mode alone. The value
  // may be a text or a number, hence ReceivedValue before the escaping in Received.
  if (mode == friendItemMode::offline && m_lastTimeseen)
    m_lastTimeseen->SetText(social_texts::Received(social_texts::ReceivedValue(friendDico, "lastAction")));
  // Both button handlers read this id, so it must be stored before a click can be answered; -1
  // stands for a dictionary without one.
  m_nFriendUserId = qvDicTools::GetValueInt32(friendDico, "nFriendUserId", -1);
  // An absent or empty blason, title or name leaves its widget as it is, and no lookup is made
  // with an empty id.
  if (const std::string sBlasonId = qvDicTools::GetValueString(friendDico, "sBlasonId", ""); !sBlasonId.empty())
    if (m_blasonImg) social_screens::ShowBlason(*m_blasonImg, m_blasonfxSparkles, sBlasonId);
  if (const std::string sTitleId = qvDicTools::GetValueString(friendDico, "sTitleId", "");
      !sTitleId.empty() && m_titleText)
    m_titleText->SetText(Customisation::GetTitle(sTitleId));
  if (const std::string sName = qvDicTools::GetValueString(friendDico, "sPlayerName", ""); !sName.empty() && m_nameText)
    m_nameText->SetText(social_texts::Name(sName));
  const std::string sFacebookId = qvDicTools::GetValueString(friendDico, "sFacebookId", "");
  const auto social = FacebookManager::instance();
  // The social name needs an id, a label and a logged-in session; if one of them is lacking, the
  // whole row is hidden.
  if (!sFacebookId.empty() && m_fbText && social->isLoggin()) {
    m_fbText->SetText(social_texts::Name(social->GetUserName(sFacebookId)));
  } else if (m_fbObject) {
    m_fbObject->SetActive(false);
  }
  // The received level counts from 0 and the shown one from 1: a received 4 reads "5", and a
  // missing level reads "1".
  if (m_levelText) m_levelText->SetText(std::to_string(qvDicTools::GetValueInt32(friendDico, "nLevel", 0) + 1));
  // Undoes the disabling done by OnFriendRelationshipAsk, so a card given to another player can
  // ask again.
  if (m_askButton) m_askButton->SetInteractable(true);
}

// Tests the energy before calling the callback, so a player short of it gets the popup and the
// caller never hears of the click. No energy is spent here.
void InboxFriendItem::OnDuel() {
  if (social_screens::LacksDuelEnergy()) {
    social_screens::ShowDuelEnergyShortage();
    return;
  }
  // The callback runs from a local copy: if it sets this card up again or destroys it, m_onDuelDlg
  // changes or goes while the copy stays alive until the call returns. An empty callback makes the
  // click do nothing.
  if (const DuelAction action = m_onDuelDlg) action(m_nFriendUserId);
}

// Disables the button before sending, so repeated clicks cannot send the request twice; it stays
// disabled until the next Setup.
void InboxFriendItem::OnFriendRelationshipAsk() {
  if (m_askButton) m_askButton->SetInteractable(false);
  if (NetworkBDDManager* backend = social_screens::Backend()) backend->AskFriendRelationship(m_nFriendUserId);
}

void InboxFriendItem::Awake() {
  social_screens::BindButton(*this, m_duelButton.Get(), [this] { OnDuel(); });
  social_screens::BindButton(*this, m_askButton.Get(), [this] { OnFriendRelationshipAsk(); });
}

// Lists the references a card cannot do without. The title, the Facebook row and the buttons are
// not reported; Setup and Awake accept their absence.
std::vector<std::string> InboxFriendItem::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_nameText", m_nameText);
  RequireField(missing, "m_levelText", m_levelText);
  RequireField(missing, "m_lastTimeseen", m_lastTimeseen);
  RequireField(missing, "m_blasonImg", m_blasonImg);
  return missing;
}

// Creates the widgets under root and hands them to the new component. Positions are taken from the
// card's centre, so with the default 900 by 200 the left edge is at -450 and the right edge at
// 450.
void InboxFriendItem::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of(social_texts::kSocialData);
  const engine::Vector2 vCard{data.Float("InboxFriendItem.Width", 900), data.Float("InboxFriendItem.Height", 200)};
  // Leaves 20 above and below the square blason: a card 200 high gives a side of 160.
  const float fBlason = vCard.y - 40;
  const float fLeft = -vCard.x / 2;
  shop_views::Sized(root, vCard);
  hud_widgets::AddImage(root).SetRaycastTarget(false);
  auto& item = root.AddComponent<InboxFriendItem>();
  item.m_blasonImg =
      &hud_widgets::AddImage(hud_widgets::Child(root, "Blason", {fLeft + 20 + fBlason / 2, 0}, {fBlason, fBlason}));
  item.m_blasonImg->SetRaycastTarget(false);
  // Centre of the 400 wide labels, 20 to the right of the blason. By default -450 + 160 + 40 + 200
  // = -50, so the texts span -250 to 150.
  const float fTextX = fLeft + fBlason + 40 + 200;
  item.m_nameText = &hud_widgets::AddRichLabel(root, "Name", {fTextX, 50}, {400, 60});
  item.m_levelText = &hud_widgets::AddRichLabel(root, "Level", {fLeft + 20 + fBlason / 2, -fBlason / 2}, {80, 50});
  item.m_titleText = &hud_widgets::AddRichLabel(root, "Title", {fTextX, 0}, {400, 50});
  // The label is a child of this object, so hiding the object in Setup takes the name away with
  // it.
  engine::GameObject& fb = hud_widgets::Child(root, "Fb", {fTextX, -50}, {400, 50});
  item.m_fbObject = &fb;
  item.m_fbText = &hud_widgets::AddRichLabel(fb, "FbName", {0, 0}, {400, 50});
  // By default 450 - 160 = 290: a group 280 wide spans 150 to 430, starting where the texts end
  // and leaving 20 at the right edge.
  const float fGroupX = vCard.x / 2 - 160;
  // Creates a mode's group and records it under that mode, which is how Setup finds it. The three
  // groups share one place on the card, so only one may be active at a time.
  auto group = [&](friendItemMode eMode, const char* sName) -> engine::GameObject& {
    engine::GameObject& object = hud_widgets::Child(root, sName, {fGroupX, 0}, {280, vCard.y});
    item.m_modeTransform[eMode] = &object;
    return object;
  };
  item.m_duelButton = &hud_widgets::AddButton(group(friendItemMode::online, "Online"), "DuelButton", {}, {260, 110});
  hud_widgets::AddRichLabel(item.m_duelButton->gameObject(), "Label", {}, {260, 110})
      .SetText(qvLanguageManager::instance()->GetString("str_friends_duel"));
  item.m_lastTimeseen =
      &hud_widgets::AddRichLabel(group(friendItemMode::offline, "Offline"), "LastSeen", {}, {260, 110});
  item.m_askButton = &hud_widgets::AddButton(group(friendItemMode::ask, "Ask"), "AskButton", {}, {260, 110});
  hud_widgets::AddRichLabel(item.m_askButton->gameObject(), "Label", {}, {260, 110})
      .SetText(qvLanguageManager::instance()->GetString("str_friends_ask"));
}
