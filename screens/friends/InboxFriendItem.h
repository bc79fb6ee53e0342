/*
 * Declares a card that shows one player in one of three modes, each with its own group of widgets.
 * Build makes the widgets, and Setup must then supply the player, the mode and the duel callback
 * before a click has an id to act on. The accessors only read what those two left behind, and the
 * pointers they return may be null.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"
#include "toolkit/json/qvJsonValue.h"
#include "toolkit/qvEnumArray.h"
#include "toolkit/qvEnumTraits.h"

namespace engine {
class GameObject;
class ParticleSystem;
class Transform;
namespace ui {
class Button;
class Image;
class RichTextLabel;
}  // namespace ui
}  // namespace engine

// The value picks the group in ModeTransform. A new mode needs an entry in the traits below and a
// group in Build, because Setup walks the enum's value list to switch the groups.
enum class InboxFriendItemMode : int { online = 0, offline = 1, ask = 2 };
QV_ENUM_TRAITS(InboxFriendItemMode, QV_ENUM_ENTRY(InboxFriendItemMode, online),
               QV_ENUM_ENTRY(InboxFriendItemMode, offline), QV_ENUM_ENTRY(InboxFriendItemMode, ask));

// A player card: a friend (online, with the duel button, or offline, with the last activity),
// or a player found by code or through the social network, with the friend-request button.
class InboxFriendItem : public engine::Component, public IScreenContract {
 public:
  using friendItemMode = InboxFriendItemMode;
  // One group object per mode, indexed by the mode itself; an entry that was not filled gives
  // null.
  class ModeTransform : public qvEnumArray<friendItemMode, engine::Ref<engine::GameObject>> {};
  using DuelAction = std::function<void(int nFriendUserId)>;
  // A friendly duel costs this much energy.
  static constexpr int kDuelEnergyCost = 5;
  static constexpr const char* kTemplateName = "Cells/InboxFriendItem";

  // The caller chooses the mode; it is not derived from the dictionary. The callback may be empty,
  // and each call replaces the previous one.
  void Setup(const qvJsonObjectPtr& friendDico, friendItemMode mode, DuelAction onDuelDlg);
  void OnDuel();
  void OnFriendRelationshipAsk();

  int nFriendUserId() const { return m_nFriendUserId; }
  friendItemMode mode() const { return m_mode; }
  engine::GameObject* modeRoot(friendItemMode mode) const { return m_modeTransform[mode].Get(); }
  const engine::ui::RichTextLabel* nameText() const { return m_nameText.Get(); }
  const engine::ui::RichTextLabel* levelText() const { return m_levelText.Get(); }
  const engine::ui::RichTextLabel* titleText() const { return m_titleText.Get(); }
  const engine::ui::RichTextLabel* fbText() const { return m_fbText.Get(); }
  const engine::ui::RichTextLabel* lastTimeSeen() const { return m_lastTimeseen.Get(); }
  const engine::ui::Image* blasonImg() const { return m_blasonImg.Get(); }
  engine::GameObject* fbObject() const { return m_fbObject.Get(); }
  engine::ui::Button* askButton() const { return m_askButton.Get(); }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  ModeTransform m_modeTransform;
  engine::Ref<engine::ui::RichTextLabel> m_nameText;
  engine::Ref<engine::ui::RichTextLabel> m_levelText;
  engine::Ref<engine::ui::RichTextLabel> m_titleText;
  engine::Ref<engine::ui::RichTextLabel> m_fbText;
  engine::Ref<engine::ui::RichTextLabel> m_lastTimeseen;
  engine::Ref<engine::ui::Image> m_blasonImg;
  // Parent of m_fbText, kept apart from it so that Setup can hide the whole row.
  engine::Ref<engine::GameObject> m_fbObject;
  engine::Ref<engine::ui::Button> m_askButton;
  engine::Ref<engine::ui::Button> m_duelButton;
  // -1 until Setup, and after it when the dictionary has no id.
  int m_nFriendUserId = -1;
  friendItemMode m_mode = friendItemMode::offline;
  // Called by OnDuel with the stored player id, after the energy test.
  DuelAction m_onDuelDlg;
  // Passed by reference to ShowBlason, which hands it on with the small sparkle prefab. Build
  // leaves it unset.
  engine::Ref<engine::ParticleSystem> m_blasonfxSparkles;
};
