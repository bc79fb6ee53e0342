#pragma once

#include <memory>
#include <string>
#include <vector>

#include "account/game/MiniGames.h"
#include "account/player/MiniGameStats.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"
#include "toolkit/qvEnumArray.h"
#include "toolkit/qvEnumTraits.h"

namespace engine {
class Animator;
class GameObject;
class Transform;
namespace ui {
class Image;
class Sprite;
class Text;
}  // namespace ui
}  // namespace engine

// One row of the statistics popup: a label and a value in one of the row's colours.
class StatsLine : public engine::Component, public IScreenContract {
 public:
  static constexpr const char* kTemplateName = "Collection/StatsLine";

  void Setup(const std::string& sLabel, const std::string& sValue, int nColorId);

  const engine::ui::Text* label() const { return m_label.Get(); }
  const engine::ui::Text* value() const { return m_value.Get(); }
  const std::vector<engine::Color>& colorArray() const { return m_colorArray; }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 private:
  engine::Ref<engine::ui::Text> m_label;
  engine::Ref<engine::ui::Text> m_value;
  std::vector<engine::Color> m_colorArray;
};

// The boards of the statistics popup (MiniGameStatsPopup::StatsBoard).
enum class MiniGameStatsBoard : int { statsBoard = 0, recordBoard = 1 };
QV_ENUM_TRAITS(MiniGameStatsBoard, QV_ENUM_ENTRY(MiniGameStatsBoard, statsBoard),
               QV_ENUM_ENTRY(MiniGameStatsBoard, recordBoard));

// A mini-game's statistics over the collection screen: games played and won, the best score,
// and the mini-game's own counters, each a total and, for the first, the best single game.
class MiniGameStatsPopup : public engine::Component, public IScreenContract {
 public:
  using StatsBoard = MiniGameStatsBoard;
  static constexpr const char* kTemplateName = "Collection/MiniGameStatsPopup";
  static constexpr const char* kOpenState = "Record_open";
  static constexpr const char* kBackTrigger = "Back";
  static constexpr const char* kEndHideEvent = "OnEndHideAnim";

  void Setup(MiniGames miniGame, std::shared_ptr<const engine::ui::Sprite> miniCardSpr);
  void Show();
  void Hide();
  void OnEndHideAnim();
  void CleanBoard(engine::Transform& board);
  void AddLineGlobalStat(const MiniGameStats& stats, MiniGameStats::MiniGameGlobalStats eStat, StatsBoard eBoard,
                         int nColorId);
  void AddDedicatedLine(const MiniGameStats& stats, MiniGames miniGame, const std::string& sStatName, StatsBoard eBoard,
                        int nColorId, int nStatId, MiniGameStats::MiniGameStatType eStatType, float fMul);

  // A counter scaled by the factor, as "#.00" writes it: two decimals, no leading zero.
  static std::string FormatScaled(double fValue);

  const engine::ui::Text* title() const { return m_title.Get(); }
  const engine::ui::Image* miniCardFrame() const { return m_miniCardFrame.Get(); }
  const engine::Animator* animator() const { return m_animator.Get(); }
  // The rows of a board, in order, as shown.
  std::vector<StatsLine*> Lines(StatsBoard eBoard) const;

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  class BoardTransform : public qvEnumArray<StatsBoard, engine::Ref<engine::GameObject>> {};

  StatsLine* AddLine(StatsBoard eBoard);

  engine::Ref<engine::ui::Text> m_title;
  BoardTransform m_boardTransform;
  std::string m_statLinePrefab = StatsLine::kTemplateName;
  engine::Ref<engine::ui::Image> m_miniCardFrame;
  engine::Ref<engine::Animator> m_animator;
};
