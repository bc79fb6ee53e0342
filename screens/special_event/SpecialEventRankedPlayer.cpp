/*
 * Fills one leaderboard row from a JSON dictionary and builds the row's template in code. Build
 * adds the component, creates its images and labels and stores the sprites, materials, colours and
 * scale. Setup later picks among these by the player's rank and by whether the row belongs to the
 * local user. MissingFields reports the references and assets that a complete row needs.
 */
#include "screens/special_event/SpecialEventRankedPlayer.h"

#include <algorithm>

#include "account/backend/NetworkBDDManager.h"
#include "account/design/Customisation.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "screens/quests/QuestScreens.h"
#include "screens/shop/ShopViews.h"
#include "toolkit/qvDicTools.h"

void SpecialEventRankedPlayer::Setup(const qvJsonObjectPtr& dic) {
  // Another player's name is shown as written: no markup of theirs reaches the label.
  const auto nNameMax = static_cast<std::size_t>(quest_screens::Data().Float("RankedPlayer.NameMaxLength", 20));
  if (m_playerName)
    m_playerName->SetText(shop_views::ShowAsWritten(qvDicTools::GetValueString(dic, "sPlayerName", ""), nNameMax));
  // Levels count from 0 in the data and from 1 on screen: an nLevel of 4 shows as 5, and a missing
  // key shows as 1.
  if (m_playerLevel) m_playerLevel->SetText(std::to_string(qvDicTools::GetValueInt32(dic, "nLevel", 0) + 1));
  if (m_playerScore) m_playerScore->SetText(std::to_string(qvDicTools::GetValueInt32(dic, "nScore", 0)));
  if (m_playerTitle) m_playerTitle->SetText(Customisation::GetTitle(qvDicTools::GetValueString(dic, "sTitleId", "")));

  const std::string sBlasonId = qvDicTools::GetValueString(dic, "sBlasonId", "");
  if (m_blasonImg) {
    m_blasonImg->SetSprite(Customisation::GetBlason(sBlasonId));
    if (const auto blason = Customisation::BLASONS_DICTIONARY().Find(sBlasonId))
      blason->CheckIfSparkles(m_blasonfxSparkles, m_blasonImg->gameObject().transform(),
                              HudManager::SparklesTemplateName(HudSparklesSize::small));
  }

  // The rank is 0-based too: 0 to 2 are the podium and show as 1 to 3. The lower bound of the test
  // also keeps a negative rank from indexing the three podium materials.
  const int nRank = qvDicTools::GetValueInt32(dic, "rank", 0);
  const bool bPodium = nRank >= 0 && nRank <= 2;
  if (m_rankText) {
    m_rankText->SetText(std::to_string(nRank + 1));
    m_rankText->SetMaterial(bPodium ? m_podiumTextMaterial[static_cast<std::size_t>(nRank)] : m_nopodiumTextMaterial);
  }
  // An empty array would make nLast -1, and std::clamp requires a lower bound no greater than the
  // upper one. With four sprites, ranks 0 to 2 take their own sprite and rank 9 is clamped to
  // index 3.
  if (m_rankImage && !m_rankSpritesArray.empty()) {
    const int nLast = static_cast<int>(m_rankSpritesArray.size()) - 1;
    m_rankImage->SetSprite(m_rankSpritesArray[static_cast<std::size_t>(std::clamp(nRank, 0, nLast))]);
    m_rankImage->SetColor(m_podiumAndOtherColor[bPodium ? 0 : 1]);
    m_rankImage->SetType(bPodium ? engine::ui::Image::Type::Simple : engine::ui::Image::Type::Sliced);
  }

  // With no backend in the scene the row counts as another player's. The null test must come
  // first, since the user id is read through the pointer.
  const NetworkBDDManager* backend = context().scene().FindObjectOfType<NetworkBDDManager>();
  m_bIsOwn = backend != nullptr && qvDicTools::GetValueInt32(dic, "nUserId", 0) == backend->nUserId();
  // The enum's value is the index, so Build has to store the sprites in the order normal, own.
  if (m_bkgImage)
    m_bkgImage->SetSprite(m_bkgSpriteArray[static_cast<std::size_t>(m_bIsOwn ? SpecialEventBkgState::own
                                                                             : SpecialEventBkgState::normal)]);
  // Scale and text colours are written in both cases, so a row filled again for another player
  // loses the look of the own row.
  const float fScale = m_bIsOwn ? m_ownerScale : 1.0f;
  transform().SetLocalScale({fScale, fScale, fScale});
  const std::array<engine::Color, 2>& colors = m_bIsOwn ? m_selectedTextColors : m_classicTextColors;
  if (m_playerName) m_playerName->SetColor(colors[0]);
  if (m_playerTitle) m_playerTitle->SetColor(colors[1]);
}

std::vector<std::string> SpecialEventRankedPlayer::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_rankSpritesArray", !m_rankSpritesArray.empty());
  // Each of the three materials is checked under the same field name, so a report of that name can
  // stand for any one of them.
  for (const std::string& sMaterial : m_podiumTextMaterial)
    RequireField(missing, "m_podiumTextMaterial", !sMaterial.empty());
  RequireField(missing, "m_rankImage", m_rankImage);
  RequireField(missing, "m_blasonImg", m_blasonImg);
  RequireField(missing, "m_bkgImage", m_bkgImage);
  RequireField(missing, "m_rankText", m_rankText);
  RequireField(missing, "m_playerName", m_playerName);
  RequireField(missing, "m_playerTitle", m_playerTitle);
  RequireField(missing, "m_playerLevel", m_playerLevel);
  RequireField(missing, "m_playerScore", m_playerScore);
  for (const auto& sprite : m_bkgSpriteArray) RequireField(missing, "m_bkgSpriteArray", sprite);
  return missing;
}

void SpecialEventRankedPlayer::Build(engine::GameObject& root) {
  const SceneData& data = quest_screens::Data();
  const engine::Vector2 vRow{data.Float("RankedPlayer.Width", 860), data.Float("RankedPlayer.Height", 120)};
  const int nRankSprites = static_cast<int>(data.Float("RankedPlayer.RankSpriteCount", 4));
  shop_views::Sized(root, vRow);
  auto& row = root.AddComponent<SpecialEventRankedPlayer>();
  row.m_bkgImage = &hud_widgets::AddImage(root);
  // Horizontal places are measured from the row's centre. At the default width of 860 the rank
  // stands at -430 + 60 = -370, the blason at -250, the level at 200 and the score at 340. Name
  // and title have a fixed x, so a much narrower row would push the outer cells over them.
  engine::GameObject& rank = hud_widgets::Child(root, "Rank", {-vRow.x / 2 + 60, 0}, {100, 100});
  row.m_rankImage = &hud_widgets::AddImage(rank);
  row.m_rankText = &hud_widgets::AddRichLabel(rank, "Text", {0, 0}, {100, 100});
  row.m_blasonImg = &hud_widgets::AddImage(hud_widgets::Child(root, "Blason", {-vRow.x / 2 + 180, 0}, {100, 100}));
  row.m_playerName = &hud_widgets::AddRichLabel(root, "Name", {-20, 25}, {360, 60});
  row.m_playerTitle = &hud_widgets::AddRichLabel(root, "Title", {-20, -30}, {360, 50});
  row.m_playerLevel = &hud_widgets::AddRichLabel(root, "Level", {vRow.x / 2 - 230, 0}, {100, 100});
  row.m_playerScore = &hud_widgets::AddRichLabel(root, "Score", {vRow.x / 2 - 90, 0}, {160, 100});
  row.m_rankSpritesArray = shop_views::LoadSpriteArray("UI/SpecialEvent/Rank", nRankSprites, 100);
  // Setup indexes these by the 0-based rank, so they must stay in the order first, second, third.
  row.m_podiumTextMaterial = {"Rank_1", "Rank_2", "Rank_3"};
  row.m_nopodiumTextMaterial = "Rank_other";
  row.m_podiumAndOtherColor = {engine::Color::White(), engine::Color::FromBytes(167, 167, 167)};
  row.m_bkgSpriteArray = {shop_views::LoadSprite("UI/SpecialEvent/RowNormal", 120),
                          shop_views::LoadSprite("UI/SpecialEvent/RowOwn", 120)};
  row.m_ownerScale = data.Float("RankedPlayer.OwnerScale", kDefaultOwnerScale);
  // In both colour pairs index 0 is the name's colour and index 1 the title's.
  row.m_selectedTextColors = {engine::Color::FromBytes(241, 147, 0), engine::Color::FromBytes(226, 2, 26)};
  row.m_classicTextColors = {engine::Color::FromBytes(77, 77, 79), engine::Color::FromBytes(112, 121, 121)};
}
