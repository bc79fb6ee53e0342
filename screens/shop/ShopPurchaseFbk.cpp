/*
 * Shows what a purchase brought as a short animation, and holds the small section title used in
 * the shop. Setup picks one of two layouts, a single picture or a row of them, and fills it.
 * Enable then switches the object on and replays the animator from its start, and the event at the
 * end of the state calls Disable. Setup does not start the animation, so a caller needs both
 * calls, Setup first.
 */
#include "screens/shop/ShopPurchaseFbk.h"

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"

void ShopTimeOfferTitle::Setup(const std::string& sTxt) {
  if (m_title) m_title->SetText(sTxt);
}

std::vector<std::string> ShopTimeOfferTitle::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_title", m_title);
  return missing;
}

void ShopTimeOfferTitle::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of(shop_views::kScreensData);
  const engine::Vector2 vSize{data.Float("ShopTitle.Width", 880), data.Float("ShopTitle.Height", 80)};
  shop_views::Sized(root, vSize);
  root.AddComponent<ShopTimeOfferTitle>().m_title = &hud_widgets::AddRichLabel(root, "Title", {0, 0}, vSize);
}

// Root 0 holds the single picture and root 1 the row, in the order Build stores them. A single
// offer uses just the first sprite, and an empty array clears the picture instead of leaving the
// last purchase on view.
void ShopPurchaseFbk::Setup(bool bIsSpecialOffer, const shop_views::SpriteArray& sprites) {
  m_bIsSpecialOffer = bIsSpecialOffer;
  if (m_roots[0]) m_roots[0]->SetActive(!bIsSpecialOffer);
  if (m_roots[1]) m_roots[1]->SetActive(bIsSpecialOffer);
  if (!bIsSpecialOffer) {
    if (m_simplePurchaseImage) m_simplePurchaseImage->SetSprite(sprites.empty() ? nullptr : sprites.front());
    return;
  }
  if (!m_roots[1]) return;
  engine::Transform& parent = m_roots[1]->transform();
  // The row is rebuilt from nothing at each special offer, so pictures of an earlier one do not
  // add up. A destroyed child can stay listed as pending for a while, which is why specialImages
  // filters on IsPendingDestroy.
  for (engine::Transform* child : parent.children()) context().scene().Destroy(child->gameObject());
  for (const shop_views::SpritePtr& sprite : sprites)
    if (engine::GameObject* item = context().scene().Instantiate(m_itemsPrefab, &parent))
      if (auto* image = item->GetComponent<engine::ui::Image>()) image->SetSprite(sprite);
}

std::vector<const engine::ui::Image*> ShopPurchaseFbk::specialImages() const {
  std::vector<const engine::ui::Image*> images;
  if (!m_roots[1]) return images;
  for (const engine::Transform* child : m_roots[1]->transform().children())
    if (!child->gameObject().IsPendingDestroy())
      if (const auto* image = child->gameObject().GetComponent<engine::ui::Image>()) images.push_back(image);
  return images;
}

// The object is switched on before the restart, and the restart makes a second purchase play in
// full even if the first is still showing.
void ShopPurchaseFbk::Enable() {
  gameObject().SetActive(true);
  if (m_animator) m_animator->Restart();
}

void ShopPurchaseFbk::Disable() { gameObject().SetActive(false); }

std::vector<std::string> ShopPurchaseFbk::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_purchaseImage", m_purchaseImage);
  // Both roots are reported under the same name.
  for (const auto& root : m_roots) RequireField(missing, "m_roots", root);
  RequireField(missing, "m_simplePurchaseImage", m_simplePurchaseImage);
  RequireField(missing, "m_animator", m_animator);
  return missing;
}

void ShopPurchaseFbk::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of(shop_views::kScreensData);
  const float fImage = data.Float("ShopPurchaseFbk.ImageSize", 260);
  hud_widgets::Stretch(root);
  auto& feedback = root.AddComponent<ShopPurchaseFbk>();
  feedback.m_purchaseImage = &hud_widgets::AddImage(hud_widgets::StretchedChild(root, "Glow"));
  engine::GameObject& single = hud_widgets::Child(root, "Single", {0, 0}, {fImage, fImage});
  feedback.m_simplePurchaseImage = &hud_widgets::AddImage(single);
  // By default the row is 780 wide, enough for four 160 pictures with three gaps of 20 (700).
  engine::GameObject& special = hud_widgets::Child(root, "Special", {0, 0}, {3 * fImage, fImage});
  auto& layout = special.AddComponent<engine::ui::HorizontalLayoutGroup>();
  layout.SetChildAlignment(engine::ui::TextAnchor::MiddleCenter);
  layout.SetChildForceExpand(false, false);
  layout.SetSpacing(data.Float("ShopPurchaseFbk.Spacing", 20));
  feedback.m_roots = {&single, &special};
  auto controller = std::make_shared<engine::AnimatorController>();
  // The event time and the state length read the same key with the same default, so the object
  // switches off just as the animation ends. Changing one without the other would cut it short or
  // leave it on view.
  controller->AddState(kPlayState, data.Duration("ShopPurchaseFbk.Length", 1.2f))
      .AddEvent(data.Duration("ShopPurchaseFbk.Length", 1.2f), kEndEvent);
  feedback.m_animator = &hud_widgets::AddAnimator(root, controller);
  // Bound here: the feedback waits switched off, so it does not wake before its first showing.
  feedback.m_animator->AddEventHandler(kEndEvent, feedback, [&feedback] { feedback.Disable(); });
}

void ShopPurchaseFbk::BuildItem(engine::GameObject& root) {
  const float fImage = SceneData::Of(shop_views::kScreensData).Float("ShopPurchaseFbk.ItemSize", 160);
  shop_views::Sized(root, {fImage, fImage});
  hud_widgets::AddImage(root);
}
