/*
 * Dresses the castle in the main place with the look of the running party. Both components work
 * alike: AddTo creates the child images and loads the default pictures, and OnEnable picks the
 * party's pictures or those defaults and puts them on the images. The choice is made on enabling;
 * nothing here listens for a party that starts or ends while the object stays active. CastleButton
 * also switches the building between its active and inactive look.
 */
#include "screens/main_place/CastleButton.h"

#include "account/design/Customisation.h"
#include "account/game/GameParams.h"
#include "account/party/PartyManager.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "flow/hud/HudWidgets.h"
#include "screens/main_place/MainPlaceBatiment.h"

namespace {
// A picture by path, or a plain stand-in of that size in a build without it.
std::shared_ptr<const engine::ui::Sprite> PictureOr(const std::string& sPath, int nSize) {
  auto loaded = engine::ui::Sprite::Load(sPath);
  return loaded ? loaded : std::shared_ptr<const engine::ui::Sprite>(engine::ui::Sprite::Create(sPath, nSize, nSize));
}
}  // namespace

void CastleButton::SetInteractableSprite(bool bInteractable) {
  if (bInteractable) {
    // The active look is left to the building, which picks its picture by day or night. The
    // inactive one is written straight to the same image, so going back to active must pass
    // through here to replace it.
    if (m_mainPlaceBat) m_mainPlaceBat->SetBatimentSprite(GameParams::IsDay());
  } else if (m_btnImg) {
    m_btnImg->SetSprite(m_inactiveSprite);
  }
  if (m_descriptionText) m_descriptionText->SetActive(bInteractable);
}

void CastleButton::SetFiestaEmotes(bool bFiestaEmotes) {
  if (m_fiestaEmotes) m_fiestaEmotes->SetActive(bFiestaEmotes);
}

void CastleButton::OnEnable() {
  // Starts from the defaults and replaces them when there is a party and its data can be fetched;
  // failing either, the defaults are shown, which also clears the pictures of a party that has
  // ended.
  SpritePtr blason = m_blasonDefault;
  SpritePtr banner = m_bannerDefault;
  const auto parties = PartyManager::instance();
  if (parties->IsParty())
    if (const auto party = parties->GetCurrentParty()) {
      // Blason and banner use two different parameters with the same loader. An absent parameter
      // becomes an empty id, and whatever the loader returns replaces the default.
      blason = Customisation::LoadChampionBannerSprite(party->GetParam("sChampionLabel").value_or(""));
      banner = Customisation::LoadChampionBannerSprite(party->GetParam("sChampionBanner").value_or(""));
    }
  if (m_blason) m_blason->SetSprite(blason);
  for (const auto& image : m_banners)
    if (image) image->SetSprite(banner);
}

std::vector<std::string> CastleButton::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_mainPlaceBat", m_mainPlaceBat);
  RequireField(missing, "m_btnImg", m_btnImg);
  RequireField(missing, "m_inactiveSprite", m_inactiveSprite);
  RequireField(missing, "m_blason", m_blason);
  // An empty list is reported once under the field's name; single entries are not checked, and
  // OnEnable skips any that are null.
  if (m_banners.empty()) missing.emplace_back("m_banners");
  return missing;
}

CastleButton& CastleButton::AddTo(engine::GameObject& castle) {
  auto& button = castle.AddComponent<CastleButton>();
  button.m_mainPlaceBat = castle.GetComponent<MainPlaceBatiment>();
  // This is the building's own image, not a copy, so the inactive picture replaces the building's.
  // The accessor returns it as const, hence the cast.
  if (button.m_mainPlaceBat) button.m_btnImg = const_cast<engine::ui::Image*>(button.m_mainPlaceBat->batimentImage());
  button.m_inactiveSprite = PictureOr("MainPlace/CastleInactive", 256);
  button.m_blasonDefault = PictureOr("MainPlace/CastleBlason", 96);
  button.m_bannerDefault = PictureOr("MainPlace/CastleBanner", 96);
  button.m_descriptionText = &hud_widgets::Child(castle, "Caption", {0, -150}, {260, 50});
  button.m_blason = &hud_widgets::AddImage(hud_widgets::Child(castle, "Blason", {0, 60}, {96, 96}));
  for (int n = 0; n < 2; ++n)
    button.m_banners.emplace_back(&hud_widgets::AddImage(
        hud_widgets::Child(castle, "Banner" + std::to_string(n), {n == 0 ? -110.0f : 110.0f, 40}, {60, 120})));
  // Blason and banners lie over the building and must not catch the clicks meant for it.
  for (const auto& image : button.m_banners) image->SetRaycastTarget(false);
  button.m_blason->SetRaycastTarget(false);
  engine::GameObject& emotes = hud_widgets::Child(castle, "FiestaEmotes", {0, 180}, {260, 80});
  // Hidden until SetFiestaEmotes(true) is called.
  emotes.SetActive(false);
  button.m_fiestaEmotes = &emotes;
  return button;
}

void CastlePartyBatiment::OnEnable() {
  SpritePtr champion = m_defaultChampion;
  SpritePtr banner = m_defaultBanner;
  const auto parties = PartyManager::instance();
  // The champion and the banner are chosen apart: a party without an emote id still replaces the
  // banner while the default champion stays.
  if (parties->IsParty())
    if (const auto party = parties->GetCurrentParty()) {
      const std::string sEmote = party->GetParam("sEmoticoneId").value_or("");
      // An empty emote keeps the default champion; an unknown one shows no picture.
      if (!sEmote.empty()) champion = Customisation::GetEmoticone(sEmote);
      banner = Customisation::LoadChampionBannerSprite(party->GetParam("sChampionBanner").value_or(""));
    }
  if (m_championImg) m_championImg->SetSprite(champion);
  for (const auto& image : m_bannersImg)
    if (image) image->SetSprite(banner);
}

std::vector<std::string> CastlePartyBatiment::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_championImg", m_championImg);
  if (m_bannersImg.empty()) missing.emplace_back("m_bannersImg");
  return missing;
}

CastlePartyBatiment& CastlePartyBatiment::AddTo(engine::GameObject& decoration) {
  auto& party = decoration.AddComponent<CastlePartyBatiment>();
  party.m_defaultChampion = PictureOr("MainPlace/CastleChampion", 128);
  // The same picture as CastleButton's default banner, so both show the same one without a party.
  party.m_defaultBanner = PictureOr("MainPlace/CastleBanner", 96);
  party.m_championImg = &hud_widgets::AddImage(hud_widgets::Child(decoration, "Champion", {0, 0}, {128, 128}));
  party.m_championImg->SetRaycastTarget(false);
  for (int n = 0; n < 2; ++n) {
    // Index 0 goes to the left at -90 and index 1 to the right at 90, both level with the
    // champion.
    auto& image = hud_widgets::AddImage(
        hud_widgets::Child(decoration, "Banner" + std::to_string(n), {n == 0 ? -90.0f : 90.0f, 0}, {60, 120}));
    image.SetRaycastTarget(false);
    party.m_bannersImg.emplace_back(&image);
  }
  return party;
}
