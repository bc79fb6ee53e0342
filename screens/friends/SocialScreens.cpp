/*
 * Gives the social screens their common helpers: finding the backend client, binding buttons,
 * showing a blason, building a scrolling list and handling a lack of duel energy. The helpers keep
 * no state of their own; they look up the scene, the player data or the HUD at each call. The
 * energy pair is meant to be used together, the test first and the popup when it answers true, as
 * a duel button does before its callback.
 */
#include "screens/friends/SocialScreens.h"

#include "account/backend/NetworkBDDManager.h"
#include "account/design/Customisation.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "screens/friends/InboxFriendItem.h"
#include "screens/shop/EnergyPopups.h"

namespace social_screens {

// Searched in the current scene at each call and not cached, so callers test the result for null
// every time.
NetworkBDDManager* Backend() { return engine::Context::Require().scene().FindObjectOfType<NetworkBDDManager>(); }

// A null button is ignored, which lets screens bind optional buttons without testing them. The
// owner is registered along with the action.
void BindButton(engine::Component& owner, engine::ui::Button* button, std::function<void()> action) {
  if (button != nullptr) button->onClick().Add(owner, std::move(action));
}

// The path is relative to the owner's transform. A child without a Button component gives null,
// which the other overload ignores.
void BindButton(engine::Component& owner, const char* sPath, std::function<void()> action) {
  if (auto* child = owner.gameObject().transform().Find(sPath))
    BindButton(owner, child->gameObject().GetComponent<engine::ui::Button>(), std::move(action));
}

// The sprite is set for any id, while the sparkle check needs an entry in the blason table.
void ShowBlason(engine::ui::Image& image, engine::Ref<engine::ParticleSystem>& sparkles, const std::string& sBlasonId) {
  image.SetSprite(Customisation::GetBlason(sBlasonId));
  if (const auto blason = Customisation::BLASONS_DICTIONARY().Find(sBlasonId))
    blason->CheckIfSparkles(sparkles, image.transform(),
                            HudManager::instance()->blasonfxSparklesPrefab(HudManager::SparklesSize::small));
}

// Builds a viewport holding a content that grows with its cells. The page must already have its
// size, since the content's starting height is taken from it.
engine::GameObject& ScrollList(engine::GameObject& page, float fSpacing) {
  const engine::Vector2 vPage = engine::ui::RectTransform::Of(page)->size();
  engine::GameObject& viewport = hud_widgets::StretchedChild(page, "Viewport");
  hud_widgets::AddImage(viewport, engine::Color::Clear());
  viewport.AddComponent<engine::ui::Mask>();
  engine::GameObject& content = hud_widgets::Child(viewport, "Content", {0, 0}, vPage);
  auto* contentRect = engine::ui::RectTransform::Of(content);
  // Anchored to the viewport's top edge over its full width. With the pivot at the top as well, a
  // taller content extends downwards and the first cell stays at the top.
  contentRect->SetAnchors({0, 1}, {1, 1});
  contentRect->SetPivot({0.5f, 1});
  contentRect->SetSizeDelta({0, vPage.y});
  contentRect->SetAnchoredPosition({0, 0});
  auto& layout = content.AddComponent<engine::ui::VerticalLayoutGroup>();
  layout.SetChildAlignment(engine::ui::TextAnchor::UpperCenter);
  // Cells are not stretched to fill spare room.
  layout.SetChildForceExpand(false, false);
  layout.SetSpacing(fSpacing);
  // Makes the content's height follow its cells, replacing the page height set above; once it
  // exceeds the viewport there is something to scroll.
  content.AddComponent<engine::ui::ContentSizeFitter>().SetVerticalFit(
      engine::ui::ContentSizeFitter::FitMode::PreferredSize);
  auto& scroll = page.AddComponent<engine::ui::ScrollRect>();
  scroll.SetHorizontal(false);
  scroll.SetViewport(engine::ui::RectTransform::Of(viewport));
  scroll.SetContent(contentRect);
  return content;
}

bool LacksDuelEnergy() {
  // The rule the launch itself applies: with unlimited energy a duel costs nothing, and the
  // shortage popup would offer the very pack the player owns.
  const auto player = PlayerData::instance();
  if (player->IsUnlimitedEnergyGame()) return false;
  // Holding exactly the cost is enough: with a cost of 5, 4 lacks energy and 5 does not. A player
  // without an energy entry counts as having 0.
  return player->inventory().GetItemValue(GameItem::ItemType::Energy, 0) < InboxFriendItem::kDuelEnergyCost;
}

// The popup may be null or lack the expected component; the setup is then skipped.
void ShowDuelEnergyShortage() {
  engine::GameObject* popup = HudManager::instance()->ShowNoMainPlacePopup(NoMainPlacePopup::NotEnoughPopup, true);
  // The hub's advert and shop offers belong to the hub's own play button; here the popup tells
  // the shortage and its buttons close it.
  if (auto* shortage = popup != nullptr ? popup->GetComponent<NoEnoughTicketPopup>() : nullptr)
    shortage->Setup(nullptr, nullptr);
}

}  // namespace social_screens
