/*
 * Declares the component behind the panel shown when a battle ends. Setup takes the rank points,
 * the coins and the two extra amounts together with a compress flag, while the static Build takes
 * the object to put the panel on and whether it has a bonus line. What each kind of gain shows is
 * reached through its FinalInfoType.
 */
#pragma once

#include <string>
#include <vector>

#include "account/player/GameItem.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "flow/round/RoundSceneData.h"
#include "toolkit/qvEnumArray.h"
#include "toolkit/qvEnumTraits.h"

namespace engine {
class GameObject;
namespace ui {
class Button;
class Image;
class RectTransform;
class RichTextLabel;
}  // namespace ui
}  // namespace engine

// The panel of what the battle brought (victory, champion victory or defeat): rank points,
// coins, the running event's currency and a gold party's bonus coins.
class FinalResult : public engine::Component {
 public:
  // The values run from 0 to 3 without a gap. A new kind also needs its entry in the
  // QV_ENUM_TRAITS list at the end of the header.
  enum class FinalInfoType : int { rank = 0, currency = 1, specialCurrency = 2, bonusCurrency = 3 };

  static constexpr const char* kWinTemplate = "Round/WinPanel";
  static constexpr const char* kSpecialWinTemplate = "Round/SpecialWinPanel";
  static constexpr const char* kLoseTemplate = "Round/LosePanel";

  void Setup(int nRankWin, int nCurrencyWin, GameItem::Currency currencyType, int nSpecialCurrencyWin,
             int nBonusCurrencyWin, bool bCompress);
  void OnFbShare();

  // The getters hand out plain pointers taken from the Refs, so the caller does not own what it
  // gets.
  engine::GameObject* line(FinalInfoType eType) const;
  const engine::ui::RichTextLabel* valueText(FinalInfoType eType) const;
  const engine::ui::Image* specialCurrencyImage() const { return m_specialCurrencyImage.Get(); }
  const engine::ui::RectTransform* popup() const { return m_popup.Get(); }
  const std::vector<engine::Ref<engine::GameObject>>& fxAddImg() const { return m_fxAddImg; }
  float compressSize() const { return m_compressSize; }

  // bBonus: the panel has the bonus line and its effects (victories).
  static void Build(engine::GameObject& root, bool bBonus);

 protected:
  void Awake() override;

 private:
  std::vector<engine::Ref<engine::GameObject>> m_typeTransform;
  std::vector<engine::Ref<engine::ui::RichTextLabel>> m_typeValueText;
  engine::Ref<engine::ui::Button> m_facebookButton;
  engine::Ref<engine::ui::Image> m_specialCurrencyImage;
  std::vector<RoundSpritePtr> m_currencySprite;
  engine::Ref<engine::ui::RectTransform> m_popup;
  float m_compressSize = 0;
  std::vector<engine::Ref<engine::GameObject>> m_fxAddImg;
};

// The list repeats the enumerators by hand, in their declared order, so the two have to change
// together.
QV_ENUM_TRAITS(FinalResult::FinalInfoType, QV_ENUM_ENTRY(FinalResult::FinalInfoType, rank),
               QV_ENUM_ENTRY(FinalResult::FinalInfoType, currency),
               QV_ENUM_ENTRY(FinalResult::FinalInfoType, specialCurrency),
               QV_ENUM_ENTRY(FinalResult::FinalInfoType, bonusCurrency));
