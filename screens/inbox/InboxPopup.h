#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "screens/inbox/InboxMessageItem.h"
#include "screens/popups/MainPlacePopup.h"
#include "toolkit/json/qvJsonValue.h"
#include "toolkit/qvEnumTraits.h"

namespace engine {
class GameObject;
class Transform;
namespace ui {
class RichTextLabel;
}  // namespace ui
}  // namespace engine

// The post building: the pending messages, one cell each. Made on first opening, it follows the
// received messages for the rest of the run. Each message key gets one cell for the popup's
// life: the backend resends messages the device already has, and a message answered once is not
// offered again.
class InboxPopup : public MainPlacePopup {
 public:
  enum class rewardMailsType : int {
    partyRank = 0,
    partyStep = 1,
    miniGameUpdate = 2,
    devGift = 3,
    collectionStep = 4
  };

  void InitMessageTab();
  void InstantiateMessage(const std::string& sMessageKey, const qvJsonValue& message);
  void OnMessagesUpdate(const qvJsonObjectPtr& newMessages);

  // The live cell of that key; null when it has none (never had one, or was answered).
  InboxMessageItem* messageCell(const std::string& sMessageKey) const;
  // Keys that got a cell, answered ones included.
  std::size_t knownMessageCount() const { return m_messageItems.size(); }
  const engine::ui::RichTextLabel* noMessageText() const { return m_noMessageText.Get(); }
  engine::GameObject* inboxContainer() const { return m_inboxContainer.Get(); }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::GameObject> m_inboxContainer;
  std::string m_messageItemPrefab = InboxMessageItem::kTemplateName;
  engine::Ref<engine::ui::RichTextLabel> m_noMessageText;
  std::map<std::string, engine::Ref<InboxMessageItem>> m_messageItems;
};

QV_ENUM_TRAITS(InboxPopup::rewardMailsType, QV_ENUM_ENTRY(InboxPopup::rewardMailsType, partyRank),
               QV_ENUM_ENTRY(InboxPopup::rewardMailsType, partyStep),
               QV_ENUM_ENTRY(InboxPopup::rewardMailsType, miniGameUpdate),
               QV_ENUM_ENTRY(InboxPopup::rewardMailsType, devGift),
               QV_ENUM_ENTRY(InboxPopup::rewardMailsType, collectionStep));
