/*
 * Shows one inbox message and sends the player's answer to it. Setup chooses the text and buttons
 * by message type and, at the same time, starts the answer object with the type, the key and the
 * id the backend needs. A click then adds the verdict to that object, grants the reward if there
 * is one, sends a copy and destroys the cell. Setup must therefore run before any click. Reward
 * texts are assembled from a localised pattern and the parameters carried by the message.
 */
#include "screens/inbox/InboxMessageItem.h"

#include <array>
#include <span>
#include <string_view>

#include "account/game/MiniGames.h"
#include "account/player/PlayerData.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"
#include "flow/network/MV_Tools.h"
#include "screens/friends/SocialScreens.h"
#include "screens/friends/SocialTexts.h"
#include "screens/inbox/InboxPopup.h"
#include "screens/rewards/SpecialEventRewardItem.h"
#include "screens/shop/ShopViews.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvDicTools.h"
#include "toolkit/qvParseTools.h"
#include "toolkit/qvTools.h"

namespace {

using Type = InboxMessageItem::messageType;
using Buttons = InboxMessageItem::messageButtonType;
using RewardKind = InboxPopup::rewardMailsType;

std::string Localised(const std::string& sKey) { return qvLanguageManager::instance()->GetString(sKey); }

// Keeps empty pieces so that positions stay meaningful: "3||x" gives "3", "" and "x", and "5|"
// gives "5" and "". An empty input gives no piece at all, which GenerateRewardMessage treats as a
// message without parameters.
std::vector<std::string> SplitParams(const std::string& sParams) {
  std::vector<std::string> params;
  if (sParams.empty()) return params;
  std::size_t nStart = 0;
  for (std::size_t nBar = sParams.find('|'); nBar != std::string::npos; nBar = sParams.find('|', nStart)) {
    params.push_back(sParams.substr(nStart, nBar - nStart));
    nStart = nBar + 1;
  }
  // The last piece has no bar after it, so the loop cannot add it.
  params.push_back(sParams.substr(nStart));
  return params;
}

// The text of a friend request's answer by its status: 2 accepted, 3 refused, nothing else.
std::string AnswerText(int nStatus) {
  if (nStatus == 3) return Localised("str_friendRelationShipAnswer_Refused");
  if (nStatus == 2) return Localised("str_friendRelationShipAnswer_Accepted");
  return "";
}

// The number comes from a message, so it is checked against the array before indexing: 1 gives the
// text of "str_title", while 3 or -1 never reaches the array.
std::string CollectionItemText(int nCollection) {
  constexpr std::array<const char*, 3> kKeys = {"str_blasons", "str_title", "str_emoticone"};
  const bool bKnown = nCollection >= 0 && static_cast<std::size_t>(nCollection) < kKeys.size();
  return Localised(bKnown ? kKeys[static_cast<std::size_t>(nCollection)] : "");
}

}  // namespace

void InboxMessageItem::Setup(const std::string& sMessageKey, const qvJsonObjectPtr& messageDico, messageType msgType) {
  m_sMessageKey = sMessageKey;
  // Lets a cell that is set up again be answered again.
  m_bPressed = false;
  // A fresh object each time, so no id from an earlier message remains in the next answer.
  m_returnMsgParams = qvMakeJsonObject();
  m_returnMsgParams->Set("msgType", static_cast<int>(msgType));
  m_returnMsgParams->Set("msgKey", sMessageKey);
  // Each type is answered with the validate button; only a friend request can also be refused. The
  // text group stays hidden for all of them.
  if (engine::GameObject* group = m_buttonTransform[Buttons::text].Get()) group->SetActive(false);
  if (engine::GameObject* group = m_buttonTransform[Buttons::validated].Get()) group->SetActive(true);
  if (engine::GameObject* group = m_buttonTransform[Buttons::refused].Get())
    group->SetActive(msgType == Type::friendRelationShipAsk);
  if (m_rewardRootObject) m_rewardRootObject->SetActive(msgType == Type::rewardItem);
  const std::string sName = qvDicTools::GetValueString(messageDico, "sPlayerName", "");
  std::string sText;
  switch (msgType) {
    case Type::friendRelationShipAsk:
      sText = social_texts::WithName("str_friendRelationShipAsk", "%NAME%", sName);
      m_returnMsgParams->Set("nFriendUserId", qvDicTools::GetValueInt32(messageDico, "nFriendUserId", 0));
      break;
    case Type::friendRelationShipAnswer:
      // A message without a status reads as refused, since 3 is the default.
      sText = AnswerText(qvDicTools::GetValueInt32(messageDico, "eStatus", 3));
      qvTools::ReplaceAll(sText, "%NAME%", social_texts::Name(sName));
      // The sender's id arrives as "nUserId" here but is returned as "nFriendUserId", the same key
      // a friend request uses.
      m_returnMsgParams->Set("nFriendUserId", qvDicTools::GetValueInt32(messageDico, "nUserId", 0));
      break;
    case Type::rewardItem:
      sText = GenerateRewardMessage(messageDico);
      m_returnMsgParams->Set("nMsgId", qvDicTools::GetValueInt32(messageDico, "nMsgId", 0));
      break;
  }
  if (msgType == Type::rewardItem) {
    // The message dictionary doubles as the item's description. Other message types leave this
    // field alone, which is why OnButtonClick checks the type as well as the field.
    m_rewardGameItem = GameItem(messageDico);
    // The reward cell is created at the first reward message and reused by later calls, so
    // repeated setups do not pile up cells under the reward root.
    if (!m_rewardItem && m_rewardRootObject && !m_rewardItemPrefab.empty())
      if (engine::GameObject* cell =
              context().scene().Instantiate(m_rewardItemPrefab, &m_rewardRootObject->transform()))
        m_rewardItem = cell->GetComponent<SpecialEventRewardItem>();
    if (m_rewardItem) m_rewardItem->Setup(*m_rewardGameItem);
  }
  if (m_sMessageText) m_sMessageText->SetText(sText);
  if (m_sDateText) m_sDateText->SetText(social_texts::Received(social_texts::ReceivedValue(messageDico, "dTime")));
}

// Picks a pattern by reward kind and replaces its tokens with the parameters. Received parameters
// shown as text go through Received, so their markup has no effect in the rich-text label.
std::string InboxMessageItem::GenerateRewardMessage(const qvJsonObjectPtr& messageDico) const {
  const int nKind = qvDicTools::GetValueInt32(messageDico, "nRewardType", 0);
  const std::vector<std::string> params = SplitParams(qvDicTools::GetValueString(messageDico, "sRewardParam", ""));
  const bool bKnownKind = qvEnumIsDefined<RewardKind>(nKind);
  const auto eKind = static_cast<RewardKind>(nKind);
  // Without parameters there is nothing to put into a pattern: a developer gift has its own text
  // and the other kinds share a general one.
  if (params.empty()) return Localised(eKind == RewardKind::devGift ? "str_rewardMail_devGift" : "str_party_reward");
  // The key is made from the enumerator's name, partyRank giving "str_rewardMail_partyRank", so
  // renaming an enumerator also changes the text it looks up.
  std::string sText = Localised("str_rewardMail_" + std::string(bKnownKind ? qvEnumName(eKind) : ""));
  // Both helpers accept a position past the end, so a message with too few parameters gives an
  // empty text or 0 instead of reading outside the vector.
  auto param = [&params](std::size_t n) { return n < params.size() ? social_texts::Received(params[n]) : ""; };
  auto number = [&params](std::size_t n) { return n < params.size() ? qvParseTools::ParseIntSafe(params[n], 0) : 0; };
  // Past this point the kind is a defined one, as the switch expects.
  if (!bKnownKind) return sText;
  switch (eKind) {
    case RewardKind::partyRank:
      // The rank is received counting from 1 and passed on counting from 0: "1" becomes 0.
      qvTools::ReplaceAll(sText, "%VALUE%", MV_Tools::GetPositionText(number(0) - 1));
      break;
    case RewardKind::partyStep:
      qvTools::ReplaceAll(sText, "%VALUE%", param(0));
      break;
    // The first parameter is the mini-game's number and the second the value: "2|50" puts 50 in
    // %VALUE% and the title of game 2, found by its enumerator's name, in %MINIGAME%.
    case RewardKind::miniGameUpdate: {
      const int nMiniGame = number(0);
      const std::string sGame =
          qvEnumIsDefined<MiniGames>(nMiniGame) ? std::string(qvEnumName(static_cast<MiniGames>(nMiniGame))) : "";
      qvTools::ReplaceAll(sText, "%VALUE%", param(1));
      qvTools::ReplaceAll(sText, "%MINIGAME%", Localised("str_miniGameTitle_" + sGame));
      break;
    }
    // The collection comes first and the value second: "1|30" puts 30 in %VALUE% and the text of
    // "str_title" in %ITEM%.
    case RewardKind::collectionStep:
      qvTools::ReplaceAll(sText, "%VALUE%", param(1));
      qvTools::ReplaceAll(sText, "%ITEM%", CollectionItemText(number(0)));
      break;
    case RewardKind::devGift:
      break;
  }
  return sText;
}

// Needs the answer object made by Setup. The order matters: the press is recorded first, then the
// reward is given, the answer sent and the cell destroyed.
void InboxMessageItem::OnButtonClick(bool bValid) {
  // The cell lives until the end of the frame, so a second click could still arrive; without this
  // test it would give the reward and send the answer twice.
  if (m_bPressed) return;
  m_bPressed = true;
  m_returnMsgParams->Set("bValid", bValid);
  const bool bReward = qvDicTools::GetValueInt32(m_returnMsgParams, "msgType", 0) == static_cast<int>(Type::rewardItem);
  // The reward is the player's at once, before the backend has taken the answer: should the
  // answer fail, the message stays on the backend and in the account mirror without its cell,
  // and the next login's inventory replaces the device's, which settles the difference.
  if (bReward && m_rewardGameItem)
    PlayerData::instance()->inventory().GiveRewards(std::span<const GameItem>(&*m_rewardGameItem, 1), "Inbox",
                                                    m_sMessageKey, "message.answer", false);
  // The backend gets its own copy of the answer, independent of the cell that is about to go.
  // Without a backend client nothing is sent, but the cell still closes.
  if (NetworkBDDManager* backend = social_screens::Backend())
    backend->AnswerMessage(std::make_shared<qvJsonObject>(*m_returnMsgParams));
  // Destroyed at the end of the frame: the button's handler that runs this is still on the stack.
  context().scene().Destroy(gameObject());
}

// The two buttons share one handler and differ only in the verdict they pass.
void InboxMessageItem::Awake() {
  social_screens::BindButton(*this, m_validateButton.Get(), [this] { OnButtonClick(true); });
  social_screens::BindButton(*this, m_refuseButton.Get(), [this] { OnButtonClick(false); });
}

std::vector<std::string> InboxMessageItem::MissingFields() const {
  std::vector<std::string> missing;
  // Each absent group adds the same name, so it can appear up to three times.
  for (Buttons eType : qvEnumValueList<Buttons>) RequireField(missing, "m_buttonTransform", m_buttonTransform[eType]);
  RequireField(missing, "m_sDateText", m_sDateText);
  RequireField(missing, "m_sMessageText", m_sMessageText);
  RequireField(missing, "m_rewardRootObject", m_rewardRootObject);
  RequireField(missing, "m_validateButton", m_validateButton);
  RequireField(missing, "m_refuseButton", m_refuseButton);
  // The reward cell itself is not reported, because Setup creates it on demand; what must be
  // present is the template name.
  if (m_rewardItemPrefab.empty()) missing.emplace_back("m_rewardItemPrefab");
  return missing;
}

// Lays the cell out around its centre, with texts on the left and buttons on the right. Only the
// template name of the reward cell is stored here; the cell is created by Setup.
void InboxMessageItem::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of(social_texts::kSocialData);
  const auto languages = qvLanguageManager::instance();
  const engine::Vector2 vCell{data.Float("InboxMessageItem.Width", 900), data.Float("InboxMessageItem.Height", 260)};
  shop_views::Sized(root, vCell);
  hud_widgets::AddImage(root).SetRaycastTarget(false);
  auto& item = root.AddComponent<InboxMessageItem>();
  item.m_rewardItemPrefab = SpecialEventRewardItem::kTemplateName;
  const float fLeft = -vCell.x / 2;
  // Keeps 320 for the buttons and margins. At the default width of 900 the texts are 580 wide,
  // from -430 to 150, and the buttons, centred on 300, span 170 to 430.
  const float fTextWidth = vCell.x - 320;
  item.m_sDateText =
      &hud_widgets::AddRichLabel(root, "Date", {fLeft + 20 + fTextWidth / 2, vCell.y / 2 - 35}, {fTextWidth, 50});
  item.m_sMessageText =
      &hud_widgets::AddRichLabel(root, "Message", {fLeft + 20 + fTextWidth / 2, 10}, {fTextWidth, 120});
  engine::GameObject& reward =
      hud_widgets::Child(root, "Reward", {fLeft + 20 + fTextWidth / 2, -vCell.y / 2 + 50}, {fTextWidth, 80});
  item.m_rewardRootObject = &reward;
  const float fButtonsX = vCell.x / 2 - 150;
  // Creates a button group and records it under its type, where Setup looks for it to show or hide
  // it.
  auto group = [&](Buttons eType, const char* sName, float fY) -> engine::GameObject& {
    engine::GameObject& object = hud_widgets::Child(root, sName, {fButtonsX, fY}, {260, 110});
    item.m_buttonTransform[eType] = &object;
    return object;
  };
  hud_widgets::AddRichLabel(group(Buttons::text, "TextGroup", 0), "Label", {}, {260, 110});
  auto labelled = [&](engine::GameObject& parent, const char* sKey) -> engine::ui::Button& {
    auto& button = hud_widgets::AddButton(parent, "Button", {}, {260, 110});
    hud_widgets::AddRichLabel(button.gameObject(), "Label", {}, {260, 110}).SetText(languages->GetString(sKey));
    return button;
  };
  // The centres at 60 and -65 with heights of 110 leave a gap of 15 between the two buttons: one
  // spans 5 to 115, the other -120 to -10.
  item.m_validateButton = &labelled(group(Buttons::validated, "Validate", 60), "str_inbox_validate");
  item.m_refuseButton = &labelled(group(Buttons::refused, "Refuse", -65), "str_inbox_refuse");
}
