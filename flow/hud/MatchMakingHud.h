#pragma once

#include <array>
#include <functional>

#include "account/game/BattleType.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "toolkit/qvEnumArray.h"

namespace engine {
class GameObject;
class ParticleSystem;
namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui
}  // namespace engine
class ObjectiveContainerHud;

// The match-making screen (HUD matchMaking): the search board of a normal battle or the board of
// a friendly duel, a tip, the player's open objectives and quests, and the cancel button.
class MatchMakingHud : public engine::Component {
 public:
  class boardRoot : public qvEnumArray<BattleType, engine::Ref<engine::GameObject>> {};

  void cancelDlg(std::function<void()> cbk) { m_cancelDlg = std::move(cbk); }
  void CancelMatchMaking();
  void EnableCancel();
  void DisableCancel();
  // The board of that battle type, the tip and, for a friendly duel, the friend's and the
  // player's blasons and the friend's name; nFriendDuelOpponentId is the duel opponent's user id.
  // The objectives panel lists every objective and quest still open.
  void Setup(BattleType battleType, int nFriendDuelOpponentId = -1);
  // Plays the hide animation; its end hides the HUD.
  void Hide();
  void EndHideAnim();

  const engine::ui::Text* tipsText() const { return m_tipsText.Get(); }
  const engine::ui::Text* friendTitle() const { return m_friendTitle.Get(); }
  const engine::ui::Image* blasonImg(int n) const { return m_blasonsImg.at(n).Get(); }
  const engine::ui::Button* cancelBtn() const { return m_cancelBtn.Get(); }
  const engine::GameObject* board(BattleType type) const { return m_boardRoot[type].Get(); }
  const ObjectiveContainerHud* objectivesContainer() const { return m_objectivesContainer.Get(); }

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  void ShowBlason(int nIndex, const std::string& sBlasonId);

  boardRoot m_boardRoot;
  engine::Ref<engine::ui::Text> m_friendTitle;
  engine::Ref<engine::ui::Text> m_tipsText;
  std::array<engine::Ref<engine::ui::Image>, 2> m_blasonsImg;
  engine::Ref<engine::ui::Button> m_cancelBtn;
  engine::Ref<ObjectiveContainerHud> m_objectivesContainer;
  std::function<void()> m_cancelDlg;
  std::array<engine::Ref<engine::ParticleSystem>, 2> m_blasonfxSparkles;
};
