#include "flow/hud/GameBkgHud.h"

#include "account/party/PartyManager.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "flow/hud/HudWidgets.h"

void GameBkgHud::UpdateBkg() {
  if (!m_bkgImg) return;
  m_bkgImg->SetSprite(m_bkgSprites[PartyManager::instance()->IsParty() ? kSpriteParty : kSpriteNoParty]);
}

void GameBkgHud::Build(engine::GameObject& root) {
  hud_widgets::Stretch(root);
  auto& hud = root.AddComponent<GameBkgHud>();
  auto& image = hud_widgets::AddImage(hud_widgets::StretchedChild(root, "Bkg"));
  image.SetRaycastTarget(false);
  hud.m_bkgImg = &image;
  // The pictures themselves are art the headless build does not carry: sprites of the layout's size.
  hud.m_bkgSprites = {engine::ui::Sprite::Create("Backgrounds/Bkg_Default", 1080, 1920),
                      engine::ui::Sprite::Create("Backgrounds/Bkg_Party", 1080, 1920)};
}
