#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "account/party/PartyTypes.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"

namespace engine {
class GameObject;
namespace ui {
class Image;
class RichTextLabel;
class Sprite;
}  // namespace ui
}  // namespace engine

// The popup that announces a party's start. Its banner, picture, title colour and material, shine
// and texts follow the skin of the moment (halloween, winter) or, without one, the party's type;
// a type may also show its champion's emote and banners.
class SpecialEventStartPopup : public engine::Component, public IScreenContract {
 public:
  using SpritePtr = std::shared_ptr<const engine::ui::Sprite>;
  using Skin = PartyTypes::partySpecialEvent;
  using PartyType = PartyTypes::PartyType;
  static constexpr std::size_t kSkins = 3;
  static constexpr std::size_t kTypes = 4;
  // At or below this alpha a type's title colour leaves the skin's.
  static constexpr float kTypeColourMinAlpha = 0.1f;

  // --- Scene values, per skin and per party type ---------------------------------------------
  std::array<SpritePtr, kSkins> m_bannerSprite;
  std::array<SpritePtr, kTypes> m_partyTypeBannerSprite;
  std::array<SpritePtr, kSkins> m_partyImgSprite;
  std::array<SpritePtr, kTypes> m_partyTypeImgSprite;
  std::array<engine::Color, kSkins> m_titleTextBkgColor{};
  std::array<engine::Color, kTypes> m_partyTypeTitleTextBkgColor{};
  std::array<bool, kTypes> m_typeHasChampionBanners{};
  std::array<bool, kTypes> m_typeHasChampion{};
  std::array<bool, kSkins> m_eventHasFxShine{};
  std::array<bool, kTypes> m_partyHasFxShine{};
  std::array<SpritePtr, kSkins> m_textDecoIcon;
  std::array<std::string, kSkins> m_titleMaterial;
  std::array<std::string, kTypes> m_partyTypeMaterial;

  // Fills the popup for that skin and party type (what being shown does with the current ones).
  void Fill(Skin eSkin, PartyType eType);
  void Close();

  const engine::ui::Image* bannerImg() const { return m_bannerImg.Get(); }
  const engine::ui::Image* partyImg() const { return m_partyImg.Get(); }
  const engine::ui::Image* titleTextBkg() const { return m_titleTextBkg.Get(); }
  const engine::ui::Image* textDecoIconImg() const { return m_textDecoIconImg.Get(); }
  const engine::ui::Image* championEmoticone() const { return m_championEmoticone.Get(); }
  const std::vector<engine::Ref<engine::ui::Image>>& banners() const { return m_banners; }
  const engine::GameObject* fxShineObject() const { return m_fxShineObject.Get(); }
  const engine::ui::RichTextLabel* header() const { return m_header.Get(); }
  const engine::ui::RichTextLabel* eventTitle() const { return m_eventTitle.Get(); }
  const engine::ui::RichTextLabel* eventDesc() const { return m_eventDesc.Get(); }

  std::vector<std::string> MissingFields() const override;

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  engine::Ref<engine::ui::Image> m_championEmoticone;
  std::vector<engine::Ref<engine::ui::Image>> m_banners;
  engine::Ref<engine::ui::RichTextLabel> m_header;
  engine::Ref<engine::ui::RichTextLabel> m_eventTitle;
  engine::Ref<engine::ui::RichTextLabel> m_eventDesc;
  engine::Ref<engine::GameObject> m_fxShineObject;
  engine::Ref<engine::ui::Image> m_bannerImg;
  engine::Ref<engine::ui::Image> m_partyImg;
  engine::Ref<engine::ui::Image> m_titleTextBkg;
  engine::Ref<engine::ui::Image> m_textDecoIconImg;
};
