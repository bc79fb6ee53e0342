/*
 * Declares a leaderboard row that builds its own template and fills itself. The static Build
 * creates the component and wires its private fields, after which Setup fills them from one
 * backend entry; MissingFields checks the wiring. The accessors only read that state. Several
 * arrays are indexed by a fixed meaning, such as podium or other, normal or own, name or title, so
 * their order matters to Setup as well as to callers.
 */
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"
#include "screens/special_event/SpecialEventTypes.h"
#include "toolkit/json/qvJsonValue.h"

namespace engine {
// Declarations are enough, since the header handles these types only through pointers, references,
// Ref and shared_ptr.
class GameObject;
class ParticleSystem;
namespace ui {
class Image;
class RichTextLabel;
class Sprite;
}  // namespace ui
}  // namespace engine

// One row of a party leaderboard as the backend sends it: rank, blason, name, title, level and
// score. The player's own row stands out and is a little larger.
class SpecialEventRankedPlayer : public engine::Component, public IScreenContract {
 public:
  static constexpr const char* kTemplateName = "Cells/SpecialEventRankedPlayer";
  // Serves twice: as the field's value before Build and as Build's fallback when the scene data
  // gives no scale.
  static constexpr float kDefaultOwnerScale = 1.06f;

  // {"sPlayerName", "nLevel", "nScore", "sTitleId", "sBlasonId", "rank", "nUserId"}; a key of
  // the wrong type raises, as the dictionary getters do.
  void Setup(const qvJsonObjectPtr& dic);

  // The result of the last Setup, and false before the first one.
  bool bIsOwn() const { return m_bIsOwn; }
  const engine::ui::RichTextLabel* rankText() const { return m_rankText.Get(); }
  const engine::ui::RichTextLabel* playerName() const { return m_playerName.Get(); }
  const engine::ui::RichTextLabel* playerTitle() const { return m_playerTitle.Get(); }
  const engine::ui::RichTextLabel* playerLevel() const { return m_playerLevel.Get(); }
  const engine::ui::RichTextLabel* playerScore() const { return m_playerScore.Get(); }
  const engine::ui::Image* rankImage() const { return m_rankImage.Get(); }
  const engine::ui::Image* blasonImg() const { return m_blasonImg.Get(); }
  const engine::ui::Image* bkgImage() const { return m_bkgImage.Get(); }
  const std::vector<std::shared_ptr<const engine::ui::Sprite>>& rankSprites() const { return m_rankSpritesArray; }
  const std::array<std::string, 3>& podiumTextMaterial() const { return m_podiumTextMaterial; }
  const std::string& nopodiumTextMaterial() const { return m_nopodiumTextMaterial; }
  // n must be 0 for the podium or 1 for the other ranks: the index is not checked.
  engine::Color podiumAndOtherColor(std::size_t n) const { return m_podiumAndOtherColor[n]; }
  std::shared_ptr<const engine::ui::Sprite> bkgSprite(SpecialEventBkgState e) const {
    return m_bkgSpriteArray[static_cast<std::size_t>(e)];
  }
  // Here and in classicTextColor, n is 0 for the name and 1 for the title.
  engine::Color selectedTextColor(std::size_t n) const { return m_selectedTextColors[n]; }
  engine::Color classicTextColor(std::size_t n) const { return m_classicTextColors[n]; }
  float ownerScale() const { return m_ownerScale; }
  // Build leaves this unset; Setup passes it to the blason's CheckIfSparkles when the blason is
  // found.
  const engine::ParticleSystem* sparkles() const { return m_blasonfxSparkles.Get(); }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 private:
  // Indexed by the 0-based rank, with the last sprite serving the ranks beyond the array.
  std::vector<std::shared_ptr<const engine::ui::Sprite>> m_rankSpritesArray;
  // One material for each of the ranks 0 to 2; the other ranks use m_nopodiumTextMaterial.
  std::array<std::string, 3> m_podiumTextMaterial;
  std::string m_nopodiumTextMaterial;
  std::array<engine::Color, 2> m_podiumAndOtherColor{};
  engine::Ref<engine::ui::Image> m_rankImage;
  engine::Ref<engine::ui::Image> m_blasonImg;
  engine::Ref<engine::ui::Image> m_bkgImage;
  engine::Ref<engine::ui::RichTextLabel> m_rankText;
  engine::Ref<engine::ui::RichTextLabel> m_playerName;
  engine::Ref<engine::ui::RichTextLabel> m_playerTitle;
  engine::Ref<engine::ui::RichTextLabel> m_playerLevel;
  engine::Ref<engine::ui::RichTextLabel> m_playerScore;
  // Indexed by SpecialEventBkgState, hence two entries.
  std::array<std::shared_ptr<const engine::ui::Sprite>, 2> m_bkgSpriteArray;
  float m_ownerScale = kDefaultOwnerScale;
  std::array<engine::Color, 2> m_selectedTextColors{};
  std::array<engine::Color, 2> m_classicTextColors{};
  engine::Ref<engine::ParticleSystem> m_blasonfxSparkles;
  bool m_bIsOwn = false;
};
