/*
 * Declares the cell for one score step of a party, with the state it keeps and read access to it.
 * The tables of colours and highlight looks are filled by Build and indexed by enum values, while
 * Setup and SetHighlight store the step's score, reached flag and highlight kind for the
 * accessors. The widget fields are references to objects in the cell's own hierarchy.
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

// One score step of a party with its rewards: coloured once reached, and standing out as the
// party's last step or as the next one to reach.
class SpecialEventInfoItem : public engine::Component, public IScreenContract {
 public:
  using InfoHighlightType = SpecialEventInfoHighlight;
  // The values are indices into m_infoHighlightImages, so they must stay 0 and 1 unless that array
  // changes too.
  enum class InfoHighlightImage : int { normal = 0, highlight = 1 };
  // The look of one highlight kind. The material is held by name and given to the text label; the
  // sprite is shared, and may be null for a kind that has no pattern.
  struct InfoHighlightData {
    std::string textMaterial;
    std::shared_ptr<const engine::ui::Sprite> sprite;
  };
  static constexpr const char* kTemplateName = "Cells/SpecialEventInfoItem";

  void Setup(const PartyData::StepModel& stepModel, bool bIsReach, InfoHighlightType infoHighlight,
             PartyData::PartyType partyType);
  void SetHighlight(InfoHighlightType eHighlight);
  void SetNormal();

  int nScoreValue() const { return m_nScoreValue; }
  bool bIsReach() const { return m_bIsReach; }
  InfoHighlightType highlight() const { return m_eHighlight; }
  const engine::ui::RichTextLabel* infoText() const { return m_InfoText.Get(); }
  const engine::ui::Image* globalAreaSprite() const { return m_globalAreaSprite.Get(); }
  const engine::ui::Image* successAreaSprite() const { return m_successAreaSprite.Get(); }
  // The enum value is the index, with no range check; the table has two entries.
  engine::Color globalArea(SpecialEventBkgState e) const { return m_globalArea[static_cast<std::size_t>(e)]; }
  const engine::ui::Image* highlightImage(InfoHighlightImage e) const {
    return m_infoHighlightImages[static_cast<std::size_t>(e)].Get();
  }
  const engine::ui::Image* highlightPatternImage() const { return m_highlightPatternImage.Get(); }
  const InfoHighlightData& highlightData(InfoHighlightType e) const {
    return m_infoHighlightDatas[static_cast<std::size_t>(e)];
  }
  // Collected from the hierarchy on each call, so the result follows the objects that exist now;
  // the cell keeps no list of its own.
  std::vector<SpecialEventRewardItem*> rewards() const;

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 private:
  // A template name, not an object: Setup instantiates it once per reward item.
  std::string m_rewardItemPrefab;
  engine::Ref<engine::GameObject> m_rewardItemRoot;
  engine::Ref<engine::ui::RichTextLabel> m_InfoText;
  std::array<engine::Color, 2> m_globalArea{};
  std::array<engine::Color, 2> m_successArea{};
  engine::Ref<engine::ui::Image> m_globalAreaSprite;
  engine::Ref<engine::ui::Image> m_successAreaSprite;
  // One entry per highlight kind, three in all; a new kind needs a larger array and an entry in
  // Build.
  std::array<InfoHighlightData, 3> m_infoHighlightDatas;
  std::array<engine::Ref<engine::ui::Image>, 2> m_infoHighlightImages;
  engine::Ref<engine::ui::Image> m_highlightPatternImage;
  engine::Ref<engine::ui::Image> m_highlightRootImage;
  int m_nScoreValue = 0;
  bool m_bIsReach = false;
  InfoHighlightType m_eHighlight = InfoHighlightType::none;
};
