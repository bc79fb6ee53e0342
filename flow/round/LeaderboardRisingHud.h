#pragma once

#include <array>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "flow/round/RoundSceneData.h"
#include "toolkit/json/qvJsonValue.h"

namespace engine {
class Animator;
class GameObject;
namespace ui {
class Image;
class RichTextLabel;
}  // namespace ui
}  // namespace engine

// One row of the party leaderboard excerpt. Ranks are 0-based indexes into the party's list and
// are shown + 1; -1 is not ranked.
class LeaderBoardRisingPlayer : public engine::Component {
 public:
  static constexpr int kPodiumCount = 3;

  void Setup(const qvJsonObject& dic, int nStartRank, int nNewRank);
  void SetRank(int nRank);
  void UpdateRank();

  int nStartRank() const { return m_nStartRank; }
  int nNewRank() const { return m_nNewRank; }
  const engine::ui::RichTextLabel* playerName() const { return m_playerName.Get(); }
  const engine::ui::RichTextLabel* rankText() const { return m_rankText.Get(); }
  engine::GameObject* podiumRoot() const { return m_podiumRoot.Get(); }
  const engine::ui::Image* podiumImg() const { return m_podiumImg.Get(); }

  static void Build(engine::GameObject& root);

 private:
  engine::Ref<engine::ui::Image> m_blasonImg;
  engine::Ref<engine::ui::RichTextLabel> m_playerName;
  engine::Ref<engine::ui::RichTextLabel> m_rankText;
  engine::Ref<engine::ui::Image> m_podiumImg;
  engine::Ref<engine::GameObject> m_podiumRoot;
  std::array<RoundSpritePtr, kPodiumCount> m_rankSpritesArray;
  int m_nStartRank = -1;
  int m_nNewRank = -1;
};

class LeaderboardRisingHud;

// On the animated child: the rising animation's event reaches the leaderboard through it.
class LeaderBoardRisingWrapper : public engine::Component {
 public:
  void OnRankChange();

 protected:
  void Awake() override;

 private:
  friend class LeaderboardRisingHud;
  engine::Ref<LeaderboardRisingHud> m_leaderboardRising;
};

// A short excerpt of the party leaderboard after a party battle: the row above, the player's
// row and the row below; the player's row climbs past the rows it overtook.
class LeaderboardRisingHud : public engine::Component {
 public:
  static constexpr const char* kTemplate = "Round/LeaderboardRising";
  static constexpr int kRowCount = 3;

  // From the current party's ranks and leaderboard list.
  void Setup();
  // The same from given values (the party's previous and new rank and its list).
  void Setup(int nPrevRank, int nRank, const qvJsonListPtr& list);
  void OnRankChange();

  LeaderBoardRisingPlayer* row(int n) const;
  const engine::Animator* animator() const { return m_animator.Get(); }

  static void Build(engine::GameObject& root);

 private:
  std::array<engine::Ref<LeaderBoardRisingPlayer>, kRowCount> m_players;
  engine::Ref<engine::Animator> m_animator;
};
