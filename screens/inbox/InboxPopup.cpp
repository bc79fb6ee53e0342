/*
 * Fills the post popup with one cell for each received message. Awake shows the messages
 * PlayerData already holds, then subscribes to its updates; both routes end in InstantiateMessage,
 * which makes the cell, sets it up and records it in m_messageItems. That map is the shared state:
 * it decides whether a key is new, and its size before and after a pass tells whether the "no
 * message" text should be visible. Entries stay after a cell has gone, so messageCell checks that
 * the cell is still alive.
 */
#include "screens/inbox/InboxPopup.h"

#include <exception>

#include "account/player/PlayerData.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"
#include "screens/friends/SocialScreens.h"
#include "screens/friends/SocialTexts.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvDicTools.h"
#include "toolkit/qvParseTools.h"

void InboxPopup::Awake() {
  m_placeBatimentPopup = IMainPlaceMenu::placeBatiment::post;
  MainPlacePopup::Awake();
  InitMessageTab();
  PlayerData::instance()->m_onMessageUpdate.Add(
      *this, [this](const qvJsonObjectPtr& messages) { OnMessagesUpdate(messages); });
}

void InboxPopup::InitMessageTab() {
  const std::size_t nBefore = m_messageItems.size();
  if (const qvJsonObjectPtr& messages = PlayerData::instance()->inboxMessages())
    for (const auto& [sKey, value] : *messages) InstantiateMessage(sKey, value);
  // The text shows when this pass added nothing: from an empty map, two good messages give 2
  // against 0 and hide it, while two malformed ones leave 0 against 0 and show it.
  if (m_noMessageText) m_noMessageText->gameObject().SetActive(m_messageItems.size() == nBefore);
}

void InboxPopup::InstantiateMessage(const std::string& sMessageKey, const qvJsonValue& message) {
  // The whole received set comes again with every update: a key keeps its one cell, and an
  // answered message does not come back to be answered (and rewarded) twice.
  if (m_messageItems.contains(sMessageKey) || !m_inboxContainer) return;
  engine::GameObject* object = context().scene().Instantiate(m_messageItemPrefab, &m_inboxContainer->transform());
  InboxMessageItem* cell = object != nullptr ? object->GetComponent<InboxMessageItem>() : nullptr;
  if (cell == nullptr) return;
  const qvJsonObjectPtr messageDico = message.AsObject();
  try {
    const auto eType = qvParseTools::ParseEnumSafe(social_texts::ReceivedValue(messageDico, "messageType"),
                                                   InboxMessageItem::messageType::friendRelationShipAsk);
    cell->Setup(sMessageKey, messageDico, eType);
  } catch (const std::exception& error) {
    // A malformed message gets no cell; the others are still shown.
    engine::LogWarning("InboxPopup: message '" + sMessageKey + "' not shown: " + error.what());
    // The cell was instantiated before Setup threw, so it is removed here or it would stay in the
    // list half filled.
    context().scene().Destroy(*object);
    return;
  }
  // Recorded after Setup has succeeded, so a message that failed is still unknown and is tried
  // again when the set comes back.
  m_messageItems.emplace(sMessageKey, cell);
}

void InboxPopup::OnMessagesUpdate(const qvJsonObjectPtr& newMessages) {
  if (!newMessages) return;
  const std::size_t nBefore = m_messageItems.size();
  for (const auto& [sKey, value] : *newMessages) InstantiateMessage(sKey, value);
  // An update can hide the text but does not bring it back; one without new keys leaves it as it
  // was.
  if (m_messageItems.size() != nBefore && m_noMessageText) m_noMessageText->gameObject().SetActive(false);
}

InboxMessageItem* InboxPopup::messageCell(const std::string& sMessageKey) const {
  const auto it = m_messageItems.find(sMessageKey);
  if (it == m_messageItems.end() || !it->second) return nullptr;
  InboxMessageItem* cell = it->second.Get();
  // A cell already marked for destruction, itself or through a parent, can still be reached
  // through its reference, so it is treated as gone.
  return cell->gameObject().IsPendingDestroyInHierarchy() ? nullptr : cell;
}

std::vector<std::string> InboxPopup::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_inboxContainer", m_inboxContainer);
  RequireField(missing, "m_noMessageText", m_noMessageText);
  return missing;
}

void InboxPopup::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of(social_texts::kSocialData);
  MainPlacePopup::BuildPanel(root, IMainPlaceMenu::placeBatiment::post);
  // BuildPanel must have run first: the "Panel" child is used without a null check.
  engine::GameObject& panel = root.transform().Find("Panel")->gameObject();
  auto& popup = root.AddComponent<InboxPopup>();
  const engine::Vector2 vPage{data.Float("InboxPopup.PageWidth", 900), data.Float("InboxPopup.PageHeight", 1150)};
  engine::GameObject& page = hud_widgets::Child(panel, "Messages", {0, data.Float("InboxPopup.PageY", -70)}, vPage);
  popup.m_inboxContainer = &social_screens::ScrollList(page, data.Float("InboxPopup.CellSpacing", 20));
  popup.m_noMessageText = &hud_widgets::AddRichLabel(page, "NoMessage", {0, 0}, {vPage.x, 200});
  popup.m_noMessageText->SetText(qvLanguageManager::instance()->GetString("str_inbox_noMessage"));
}
