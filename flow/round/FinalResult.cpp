/*
 * Builds the panel that lists what a battle earned, then fills it with the amounts. Build creates
 * one line per reward type and stores lines and value labels in two parallel lists indexed by the
 * enum value, which Setup later uses to show, hide and fill them. Setup therefore needs the lists
 * in enum order, and it skips parts that were not built.
 */
#include "flow/round/FinalResult.h"

#include "account/social/FacebookManager.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudWidgets.h"
#include "flow/round/RoundSceneData.h"

namespace {

constexpr std::size_t Index(FinalResult::FinalInfoType e) { return static_cast<std::size_t>(e); }

}  // namespace

void FinalResult::Awake() {
  if (m_facebookButton) m_facebookButton->onClick().Add(*this, [this] { OnFbShare(); });
}

// Null both for a type beyond the list and for one whose line was not built, so callers must test
// the result.
engine::GameObject* FinalResult::line(FinalInfoType eType) const {
  return Index(eType) < m_typeTransform.size() ? m_typeTransform[Index(eType)].Get() : nullptr;
}

const engine::ui::RichTextLabel* FinalResult::valueText(FinalInfoType eType) const {
  return Index(eType) < m_typeValueText.size() ? m_typeValueText[Index(eType)].Get() : nullptr;
}

void FinalResult::Setup(int nRankWin, int nCurrencyWin, GameItem::Currency currencyType, int nSpecialCurrencyWin,
                        int nBonusCurrencyWin, bool bCompress) {
  // The label is written only when its line is shown; a hidden line keeps its former text.
  auto show = [this](FinalInfoType eType, bool bShown, int nValue) {
    if (engine::GameObject* object = line(eType)) object->SetActive(bShown);
    if (Index(eType) < m_typeValueText.size())
      if (auto& text = m_typeValueText[Index(eType)]; text && bShown) text->SetText(std::to_string(nValue));
  };
  show(FinalInfoType::rank, nRankWin != 0, nRankWin);
  show(FinalInfoType::currency, nCurrencyWin != 0, nCurrencyWin);
  show(FinalInfoType::bonusCurrency, nBonusCurrencyWin != 0, nBonusCurrencyWin);
  for (auto& fx : m_fxAddImg)
    if (fx) fx->SetActive(nBonusCurrencyWin != 0);
  // Count stands for "no special currency". Unlike the other lines, this one depends on the
  // currency and not on the amount, so an event reward of 0 is still displayed.
  const bool bEvent = currencyType != GameItem::Currency::Count;
  show(FinalInfoType::specialCurrency, bEvent, nSpecialCurrencyWin);
  const auto nCurrency = static_cast<std::size_t>(currencyType);
  if (bEvent && m_specialCurrencyImage && nCurrency < m_currencySprite.size())
    m_specialCurrencyImage->SetSprite(m_currencySprite[nCurrency]);
  if (m_facebookButton) m_facebookButton->gameObject().SetActive(false);
  if (m_popup && bCompress) {
    // The shift is relative to the present position: with the default layout values, y goes from
    // -250 to -50.
    const engine::Vector2 vPos = m_popup->anchoredPosition();
    m_popup->SetAnchoredPosition({vPos.x, vPos.y + m_compressSize});
  }
}

void FinalResult::OnFbShare() { FacebookManager::instance()->Share(BattleContext::instance()->GetFinalText()); }

void FinalResult::Build(engine::GameObject& root, bool bBonus) {
  hud_widgets::Stretch(root);
  auto& panel = root.AddComponent<FinalResult>();
  engine::GameObject& body =
      hud_widgets::Child(root, "Popup", {0, RoundHudFloat("FinalResult.BodyY", -250)}, {900, 700});
  hud_widgets::AddImage(body).SetRaycastTarget(false);
  panel.m_popup = engine::ui::RectTransform::Of(body);
  panel.m_compressSize = RoundHudFloat("FinalResult.CompressSize", 200);
  const char* names[] = {"Rank", "Currency", "SpecialCurrency", "BonusCurrency"};
  for (FinalInfoType eType : qvEnumValueList<FinalInfoType>) {
    const std::size_t n = Index(eType);
    if (eType == FinalInfoType::bonusCurrency && !bBonus) {
      // Empty entries hold the place of the missing bonus line, so that an enum value still
      // indexes both lists correctly. Setup finds null there and skips the line.
      panel.m_typeTransform.emplace_back();
      panel.m_typeValueText.emplace_back();
      continue;
    }
    // Rows go down by 110 from 150: 150, 40, -70, -180. The name array must follow the enum's
    // order, since the same index picks the name and the row.
    engine::GameObject& line = hud_widgets::Child(body, names[n], {0, 150 - 110 * static_cast<float>(n)}, {700, 100});
    panel.m_typeTransform.emplace_back(&line);
    panel.m_typeValueText.emplace_back(&hud_widgets::AddRichLabel(line, "Value", {150, 0}, {300, 100}));
    if (eType == FinalInfoType::specialCurrency) {
      engine::GameObject& icon = hud_widgets::Child(line, "Icon", {-150, 0}, {90, 90});
      panel.m_specialCurrencyImage = &hud_widgets::AddImage(icon);
      panel.m_specialCurrencyImage->SetRaycastTarget(false);
    }
  }
  // Setup picks a sprite by the currency's numeric value, so the sprites must be pushed in value
  // order with no gap. Count gets none because it is no real currency.
  for (GameItem::Currency eCurrency : qvEnumValueList<GameItem::Currency>)
    if (eCurrency != GameItem::Currency::Count)
      panel.m_currencySprite.push_back(RoundSprite("Currencies/" + std::string(qvEnumName(eCurrency)), 90, 90));
  // The two effects flank the fourth row, at its height of -180. Without a bonus line the list
  // stays empty and the loop in Setup does nothing.
  if (bBonus)
    for (int n = 0; n < 2; ++n)
      panel.m_fxAddImg.emplace_back(
          &hud_widgets::Child(body, "BonusFx" + std::to_string(n), {n == 0 ? -350.f : 350.f, -180}, {120, 120}));
  panel.m_facebookButton = &hud_widgets::AddButton(body, "Share", {0, -300}, {300, 100});
}
