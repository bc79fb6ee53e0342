/*
 * Lays out a player's panel and keeps its children in step with the values set on it. Build
 * creates the children by name, and the setters find them again by the same names, so a renamed
 * child must be changed in both places. Setters store their values first, so the getters answer
 * even when a child is missing.
 */
#include "minigames/framework/MiniGamePlayerPanel.h"

#include "engine/GameObject.h"
#include "flow/hud/HudWidgets.h"

void MiniGamePlayerPanel::Build(engine::GameObject& root) {
  auto& rect = root.AddComponent<engine::ui::RectTransform>();
  rect.SetSizeDelta({480, 160});
  hud_widgets::AddImage(hud_widgets::StretchedChild(root, "Banner"));
  hud_widgets::AddLabel(root, "Name", {0, 40}, {440, 60});
  hud_widgets::AddLabel(root, "Level", {-180, -30}, {80, 60});
  hud_widgets::AddLabel(root, "Score", {60, -30}, {300, 60});
  // Starts hidden, in agreement with m_bWinning, which starts false.
  hud_widgets::AddImage(hud_widgets::Child(root, "Leader", {210, 60}, {60, 60})).gameObject().SetActive(false);
  root.AddComponent<MiniGamePlayerPanel>();
}

// Does nothing when the child or its text component is missing.
void MiniGamePlayerPanel::Show(const char* sChild, const std::string& sText) {
  if (engine::Transform* child = transform().Find(sChild))
    if (auto* text = child->gameObject().GetComponent<engine::ui::Text>()) text->SetText(sText);
}

// The title and blason are only stored; no child made by Build shows them.
void MiniGamePlayerPanel::SetInfos(const std::string& sName, const std::string& sTitleId, const std::string& sBlasonId,
                                   int nLevel) {
  m_sName = sName;
  m_sTitleId = sTitleId;
  m_sBlasonId = sBlasonId;
  m_nLevel = nLevel;
  Show("Name", sName);
  // Levels count from 0 and show from 1.
  Show("Level", std::to_string(nLevel + 1));
}

void MiniGamePlayerPanel::SetBanner(int nBannerId, const std::string& sBanName, Customisation::BannerType banType) {
  m_nBannerId = nBannerId;
  m_sBanName = sBanName;
  m_banType = banType;
  // The name is completed to a sprite path: "default0" becomes "Banners/BAN_default0".
  if (engine::Transform* banner = transform().Find("Banner"))
    if (auto* image = banner->gameObject().GetComponent<engine::ui::Image>())
      image->SetSprite("Banners/BAN_" + sBanName);
}

// nScore is the new total and replaces the old one; the second argument has no effect here.
void MiniGamePlayerPanel::SetScore(int nScore, bool) {
  m_nScore = nScore;
  Show("Score", std::to_string(nScore));
}

void MiniGamePlayerPanel::SetWinning(bool bWinning) {
  m_bWinning = bWinning;
  if (engine::Transform* leader = transform().Find("Leader")) leader->gameObject().SetActive(bWinning);
}
