/*
 * Declares a list cell whose content is chosen by calling one of three setup methods, each of
 * which replaces the form set before. The form and the quest id change together: an id is held
 * only in the quest form. Build creates the widgets and connects the buttons and the animator to
 * the On... methods, while the getters give read access to the parts.
 */
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/player/GameItem.h"
#include "account/quests/Quests.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"

namespace engine {
// Declarations are enough here, since the class holds only handles and pointers to these types;
// the .cpp includes their full headers.
class Animator;
class GameObject;
namespace ui {
class Button;
class CanvasGroup;
class Image;
class RichTextLabel;
class Sprite;
}  // namespace ui
}  // namespace engine

// One slot of the daily-quests list: a running quest (its progress, reward and claim or cancel
// buttons), an open slot waiting for a new quest (with the paid button asking for one now), or
// a slot a later level opens.
class QuestItemPopup : public engine::Component, public IScreenContract {
 public:
  // Set at the start of each setup method. A finished but unclaimed quest still counts as quest;
  // waiting begins once it is claimed or cancelled.
  enum class Form { quest, waiting, levelNeeded };
  static constexpr const char* kTemplateName = "Cells/QuestItemPopup";
  // Build registers this trigger in the animator and OnClaimReward fires it, so both must use this
  // constant.
  static constexpr const char* kCompletedTrigger = "Completed!";
  // Links the event on the Completed state to its handler; if the two names differed, the cell
  // would not leave the claimed quest.
  static constexpr const char* kEndClaimEvent = "OnEndClaimAnimation";

  // bInteractable reaches the claim button only, not cancel.
  void Setup(const Quests::QuestRunning& questData, bool bInteractable);
  void SetupQuestComplete();
  void SetupLevelNeeded(int nLevelNeeded);
  void SetOpacity(float fAlpha, float fQuestImageAlpha);

  // The first three answer button presses and the last the animator's event.
  void OnClaimReward();
  void OnCancel();
  void OnRegenerate();
  void OnEndClaimAnimation();

  void interactable(bool bInteractable);
  // Holds one callback at a time: a later call replaces the earlier one, and an empty function
  // means none is called.
  void onClaimCbk(std::function<void()> cbk) { m_onClaimCbk = std::move(cbk); }

  Form form() const { return m_form; }
  // Is -1 in the waiting and levelNeeded forms, so check form() before using it as a quest's id.
  int nQuestId() const { return m_nQuestId; }
  const engine::ui::RichTextLabel* questTitle() const { return m_questTitle.Get(); }
  const engine::ui::RichTextLabel* questLabel() const { return m_questLabel.Get(); }
  const engine::ui::RichTextLabel* questRewardValue() const { return m_questRewardValue.Get(); }
  const engine::ui::RichTextLabel* questCurrentState() const { return m_questCurrentState.Get(); }
  const engine::ui::RichTextLabel* levelNeedText() const { return m_levelNeedText.Get(); }
  const engine::ui::RichTextLabel* regenerateText() const { return m_regenerateText.Get(); }
  const engine::ui::Image* rewardType() const { return m_rewardType.Get(); }
  engine::ui::Button* claimButton() const { return m_claimButton.Get(); }
  engine::ui::Button* cancelButton() const { return m_cancelButton.Get(); }
  engine::ui::Button* regenerateButton() const { return m_regenerateButton.Get(); }
  engine::GameObject* inProgressGameObject() const { return m_inProgressGameObject.Get(); }
  engine::GameObject* completeGameObject() const { return m_completeGameObject.Get(); }
  engine::GameObject* levelNeedRoot() const { return m_levelNeedRoot.Get(); }
  const engine::ui::CanvasGroup* canvasGroup() const { return m_canvasGroup.Get(); }
  const engine::ui::Image* questImage() const { return m_questImage.Get(); }
  engine::Animator* animator() const { return m_animator.Get(); }
  // Gives null for a value outside the array, Count included, and for a currency whose sprite was
  // not loaded.
  std::shared_ptr<const engine::ui::Sprite> currencySprite(GameItem::Currency eCurrency) const;

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 private:
  // Empties every text but the title and hides the parts of a running quest.
  void ClearQuest(const char* sTitleId);

  engine::Ref<engine::ui::RichTextLabel> m_questTitle;
  engine::Ref<engine::ui::RichTextLabel> m_questLabel;
  engine::Ref<engine::ui::RichTextLabel> m_questRewardValue;
  engine::Ref<engine::ui::RichTextLabel> m_questCurrentState;
  engine::Ref<engine::ui::Image> m_rewardType;
  // Indexed by the currency's numeric value; Count sizes the array, so it must stay above the
  // other enumerators.
  std::array<std::shared_ptr<const engine::ui::Sprite>, static_cast<std::size_t>(GameItem::Currency::Count)>
      m_currencySpriteArray;
  engine::Ref<engine::GameObject> m_inProgressGameObject;
  engine::Ref<engine::GameObject> m_completeGameObject;
  engine::Ref<engine::ui::Button> m_claimButton;
  engine::Ref<engine::ui::Button> m_cancelButton;
  engine::Ref<engine::GameObject> m_levelNeedRoot;
  engine::Ref<engine::ui::RichTextLabel> m_levelNeedText;
  engine::Ref<engine::ui::Button> m_regenerateButton;
  engine::Ref<engine::ui::RichTextLabel> m_regenerateText;
  engine::Ref<engine::ui::Image> m_questImage;
  engine::Ref<engine::ui::CanvasGroup> m_canvasGroup;
  engine::Ref<engine::Animator> m_animator;
  // These defaults describe a cell before any setup call: no quest, waiting form, but texts and
  // visibility not yet filled in.
  int m_nQuestId = -1;
  Form m_form = Form::waiting;
  std::function<void()> m_onClaimCbk;
};
