/*
 * Declares the line component that shows one reward range and remembers how it was classified.
 * Build prepares the widgets and style tables, Setup fills them from a reward model and sets the
 * two flags, and the accessors expose the outcome for reading.
 */
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "account/party/PartyData.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"
#include "screens/special_event/SpecialEventTypes.h"

class SpecialEventRewardItem;
namespace engine {
class GameObject;
namespace ui {
class Image;
class RichTextLabel;
class Sprite;
}  // namespace ui
}  // namespace engine

// One line of the party's rewards tab: a podium place or a range of ranks with its rewards,
// highlighted when the player's rank lies in it.
class SpecialEventRankLine : public engine::Component, public IScreenContract {
 public:
  // The values double as indices into m_label and m_bkg, so they must remain 0 and 1.
  enum class rankMode : int { podium = 0, borderRank = 1 };
  static constexpr const char* kTemplateName = "Cells/SpecialEventRankLine";

  // nRank: the player's 0-based rank (-1: not ranked); nPreviousRank: the range's first rank.
  void Setup(const PartyData::LeaderboardRewardModel& rewardModel, int nRank, int nPreviousRank);

  // Both flags are false until Setup has run, so false alone does not show that the line has been
  // filled.
  bool bInRange() const { return m_bInRange; }
  bool bPodium() const { return m_bPodium; }
  const engine::ui::RichTextLabel* label(rankMode e) const { return m_label[static_cast<std::size_t>(e)].Get(); }
  const engine::ui::Image* bkg(rankMode e) const { return m_bkg[static_cast<std::size_t>(e)].Get(); }
  const engine::ui::Image* globalAreaSprite() const { return m_globalAreaSprite.Get(); }
  const engine::ui::Image* successAreaSprite() const { return m_successAreaSprite.Get(); }
  engine::Color globalArea(SpecialEventBkgState e) const { return m_globalArea[static_cast<std::size_t>(e)]; }
  engine::Color successArea(SpecialEventBkgState e) const { return m_successArea[static_cast<std::size_t>(e)]; }
  // No range check: n must be 0, or 1 for the highlighted colour.
  engine::Color textColor(std::size_t n) const { return m_textColors[n]; }
  // Unlike the colour accessors, these two lookups accept any place, counted from 1, and give null
  // or an empty string off the podium.
  std::shared_ptr<const engine::ui::Sprite> podiumSprite(int nPlace) const;
  const std::string& podiumTextMaterial(int nPlace) const;
  std::vector<SpecialEventRewardItem*> rewards() const;

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 private:
  std::array<std::string, 3> m_podiumTextMaterial;
  std::array<std::shared_ptr<const engine::ui::Sprite>, 3> m_podiumSprite;
  std::array<engine::Ref<engine::ui::RichTextLabel>, 2> m_label;
  std::array<engine::Ref<engine::ui::Image>, 2> m_bkg;
  // A prefab name that Setup instantiates once per reward, under m_rewardItemRoot.
  std::string m_rewardItemPrefab;
  engine::Ref<engine::GameObject> m_rewardItemRoot;
  // Indexed by SpecialEventBkgState.
  std::array<engine::Color, 2> m_globalArea{};
  std::array<engine::Color, 2> m_successArea{};
  engine::Ref<engine::ui::Image> m_globalAreaSprite;
  engine::Ref<engine::ui::Image> m_successAreaSprite;
  std::array<engine::Color, 2> m_textColors{};
  bool m_bInRange = false;
  bool m_bPodium = false;
};
