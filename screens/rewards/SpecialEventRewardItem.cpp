#include "screens/rewards/SpecialEventRewardItem.h"

#include "account/design/Customisation.h"
#include "account/player/PlayerData.h"
#include "engine/GameObject.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

using Type = GameItem::ItemType;
using Custo = GameItem::CustoType;
using Icon = SpecialEventRewardItem::RewardItemSprite;

bool IsBlasonKind(Custo e) {
  switch (e) {
    case Custo::BlasonCommon:
    case Custo::BlasonRare:
    case Custo::BlasonHero:
    case Custo::BlasonMiniGame:
    case Custo::BlasonExtra:
    case Custo::BlasonWinter:
      return true;
    default:
      return false;
  }
}

bool IsEmoteKind(Custo e) {
  return e == Custo::Emoticone || e == Custo::EmoticoneHero || e == Custo::EmoticoneExtra ||
         e == Custo::EmoticoneWinter;
}

}  // namespace

std::shared_ptr<const engine::ui::Sprite> SpecialEventRewardItem::sprite(RewardItemSprite eSprite) const {
  return m_rewardSprite[static_cast<std::size_t>(eSprite)];
}

void SpecialEventRewardItem::Setup(const GameItem& gameItem) {
  m_gameItem = GameItem(gameItem.eType(), gameItem.nIndex(), gameItem.nValue(), gameItem.eSource(),
                        gameItem.nSpriteId(), gameItem.sAdditionalData(), gameItem.sTxtId());
  if (PlayerData::instance()->IsUnlimitedEnergyGame()) m_gameItem->ConvertToKidMode();
  SetInformation();
}

void SpecialEventRewardItem::SetupUnlockMiniGame(int nMiniGameCount) {
  m_gameItem.reset();
  ShowIcon(sprite(Icon::miniGame), nMiniGameCount);
}

void SpecialEventRewardItem::ChangeToKidMode() {
  if (m_gameItem && m_gameItem->ConvertToKidMode()) SetInformation();
}

void SpecialEventRewardItem::SetColorText(engine::Color color) {
  if (m_rewardText) m_rewardText->SetColor(color);
}

void SpecialEventRewardItem::SetInformation() {
  if (!m_gameItem) return;
  const GameItem& item = *m_gameItem;
  std::shared_ptr<const engine::ui::Sprite> icon;
  const Customisation::CustoBlason* blason = nullptr;
  std::shared_ptr<const Customisation::CustoBlason> blasonEntry;
  switch (item.eType()) {
    case Type::Currency:
      icon = sprite(item.nIndex() == static_cast<int>(GameItem::Currency::Real) ? Icon::realCurrency
                                                                                : Icon::virtualCurrency);
      break;
    case Type::Energy:
      icon = sprite(Icon::energyTicket);
      break;
    case Type::Joker:
      icon = sprite(item.nIndex() == static_cast<int>(GameItem::JokerType::DoublePoint) ? Icon::jokerDouble
                                                                                        : Icon::jokerRelaunch);
      break;
    case Type::Custom: {
      const auto eCusto = static_cast<Custo>(item.nIndex());
      if (IsBlasonKind(eCusto)) {
        icon = Customisation::GetBlason(item.sAdditionalData());
        blasonEntry = Customisation::BLASONS_DICTIONARY().Find(item.sAdditionalData());
        blason = blasonEntry.get();
      } else if (IsEmoteKind(eCusto)) {
        icon = Customisation::GetEmoticone(item.sAdditionalData());
      } else if (eCusto == Custo::QuestSpot) {
        icon = sprite(Icon::questSlot);
      }
      break;
    }
    default:
      break;
  }
  if (blason != nullptr && m_rewardImage) {
    blason->CheckIfSparkles(m_blasonfxSparkles, m_rewardImage->gameObject().transform(),
                            HudManager::SparklesTemplateName(HudSparklesSize::small));
  } else if (m_blasonfxSparkles) {
    // A cell reused for another reward keeps no sparkles of the blason it showed before.
    context().scene().Destroy(m_blasonfxSparkles->gameObject());
    m_blasonfxSparkles = nullptr;
  }
  if (icon) {
    ShowIcon(std::move(icon), item.nValue());
    return;
  }
  ShowText(std::to_string(item.nValue()) + " " + qvLanguageManager::instance()->GetString(item.sTxtId()));
}

void SpecialEventRewardItem::ShowIcon(std::shared_ptr<const engine::ui::Sprite> icon, int nValue) {
  if (m_rewardImage) {
    m_rewardImage->gameObject().SetActive(true);
    m_rewardImage->SetSprite(std::move(icon));
  }
  if (m_rewardText) m_rewardText->SetText(std::string("x").append(std::to_string(nValue)));
  if (m_rewardTextWithoutImage) m_rewardTextWithoutImage->SetText("");
}

void SpecialEventRewardItem::ShowText(const std::string& sText) {
  if (m_rewardImage) m_rewardImage->gameObject().SetActive(false);
  if (m_rewardText) m_rewardText->SetText("");
  if (m_rewardTextWithoutImage) {
    m_rewardTextWithoutImage->gameObject().SetActive(true);
    m_rewardTextWithoutImage->SetText(sText);
  }
}

std::vector<std::string> SpecialEventRewardItem::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_rewardImage", m_rewardImage);
  RequireField(missing, "m_rewardText", m_rewardText);
  RequireField(missing, "m_rewardTextWithoutImage", m_rewardTextWithoutImage);
  for (Icon e : qvEnumValueList<Icon>)
    if (e != Icon::title) RequireField(missing, "m_rewardSprite", m_rewardSprite[static_cast<std::size_t>(e)]);
  return missing;
}

void SpecialEventRewardItem::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of("SceneData/Screens");
  const float fIcon = data.Float("RewardItem.IconSize", 110);
  const float fWidth = data.Float("RewardItem.Width", 260);
  hud_widgets::Stretch(root);
  auto& item = root.AddComponent<SpecialEventRewardItem>();
  engine::GameObject& image = hud_widgets::Child(root, "Icon", {-fWidth / 2 + fIcon / 2, 0}, {fIcon, fIcon});
  item.m_rewardImage = &hud_widgets::AddImage(image);
  item.m_rewardText = &hud_widgets::AddRichLabel(root, "Count", {fIcon / 2, 0}, {fWidth - fIcon, fIcon});
  item.m_rewardTextWithoutImage = &hud_widgets::AddRichLabel(root, "Text", {0, 0}, {fWidth, fIcon});
  // The icons by resource path; a build without the pictures draws plain squares of that size.
  for (Icon e : qvEnumValueList<Icon>) {
    const std::string sPath = "UI/Rewards/" + std::string(qvEnumName(e));
    std::shared_ptr<const engine::ui::Sprite> loaded = engine::ui::Sprite::Load(sPath);
    const int nSize = static_cast<int>(fIcon);
    item.m_rewardSprite[static_cast<std::size_t>(e)] =
        loaded ? loaded : std::shared_ptr<const engine::ui::Sprite>(engine::ui::Sprite::Create(sPath, nSize, nSize));
  }
}
