/*
 * Declares an inbox cell that carries a message from its display to its answer. Build creates the
 * widgets, Setup binds them to one message and prepares the answer, and OnButtonClick completes
 * that answer. The pressed flag, the answer object and the optional reward are the state these
 * steps share. The accessors expose that state and the widgets for reading, and widget pointers
 * may be null.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "account/player/GameItem.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"
#include "toolkit/json/qvJsonValue.h"
#include "toolkit/qvEnumArray.h"
#include "toolkit/qvEnumTraits.h"

class SpecialEventRewardItem;
namespace engine {
class GameObject;
class Transform;
namespace ui {
class Button;
class RichTextLabel;
}  // namespace ui
}  // namespace engine

// The number itself goes into the answer as "msgType", so changing a value changes what the
// backend receives.
enum class InboxMessageType : int { friendRelationShipAsk = 0, friendRelationShipAnswer = 1, rewardItem = 2 };
QV_ENUM_TRAITS(InboxMessageType, QV_ENUM_ENTRY(InboxMessageType, friendRelationShipAsk),
               QV_ENUM_ENTRY(InboxMessageType, friendRelationShipAnswer), QV_ENUM_ENTRY(InboxMessageType, rewardItem));
// Indexes the button groups; MissingFields walks the value list, so each type is expected to have
// a group.
enum class InboxMessageButtonType : int { text = 0, validated = 1, refused = 2 };
QV_ENUM_TRAITS(InboxMessageButtonType, QV_ENUM_ENTRY(InboxMessageButtonType, text),
               QV_ENUM_ENTRY(InboxMessageButtonType, validated), QV_ENUM_ENTRY(InboxMessageButtonType, refused));

// One inbox message: a friend request to accept or refuse, the answer to one of the player's
// requests, or a reward taken with one button. Answered, it sends its answer once and destroys
// itself.
class InboxMessageItem : public engine::Component, public IScreenContract {
 public:
  using messageType = InboxMessageType;
  using messageButtonType = InboxMessageButtonType;
  class buttonTransform : public qvEnumArray<messageButtonType, engine::Ref<engine::GameObject>> {};
  static constexpr const char* kTemplateName = "Cells/InboxMessageItem";

  // Has to run before OnButtonClick, which writes into the object created here. The key is
  // returned with the answer and also accompanies the granted reward.
  void Setup(const std::string& sMessageKey, const qvJsonObjectPtr& messageDico, messageType msgType);
  // The reward message's text from its kind and its '|'-separated parameters.
  std::string GenerateRewardMessage(const qvJsonObjectPtr& messageDico) const;
  // Takes effect once per Setup; further calls return at once. A reward is granted whichever
  // verdict is passed.
  void OnButtonClick(bool bValid);

  const std::string& sMessageKey() const { return m_sMessageKey; }
  bool bPressed() const { return m_bPressed; }
  const qvJsonObjectPtr& returnMsgParams() const { return m_returnMsgParams; }
  const std::optional<GameItem>& rewardGameItem() const { return m_rewardGameItem; }
  engine::GameObject* buttonGroup(messageButtonType eType) const { return m_buttonTransform[eType].Get(); }
  const engine::ui::RichTextLabel* dateText() const { return m_sDateText.Get(); }
  const engine::ui::RichTextLabel* messageText() const { return m_sMessageText.Get(); }
  engine::GameObject* rewardRoot() const { return m_rewardRootObject.Get(); }
  SpecialEventRewardItem* rewardItem() const { return m_rewardItem.Get(); }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  buttonTransform m_buttonTransform;
  engine::Ref<engine::ui::RichTextLabel> m_sDateText;
  engine::Ref<engine::ui::RichTextLabel> m_sMessageText;
  // Template from which Setup creates the reward cell; when empty, no cell is made.
  std::string m_rewardItemPrefab;
  engine::Ref<engine::GameObject> m_rewardRootObject;
  // Null until the first reward message, then kept for later ones.
  engine::Ref<SpecialEventRewardItem> m_rewardItem;
  engine::Ref<engine::ui::Button> m_validateButton;
  engine::Ref<engine::ui::Button> m_refuseButton;
  // Set by the first click and cleared by Setup.
  bool m_bPressed = false;
  std::string m_sMessageKey;
  // Filled by reward messages only, and read on a click to grant the item.
  std::optional<GameItem> m_rewardGameItem;
  // The answer under construction: Setup adds the type, the key and an id, the click adds
  // "bValid". The backend receives a copy.
  qvJsonObjectPtr m_returnMsgParams;
};
