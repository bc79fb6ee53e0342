/*
 * Builds and updates the profile's grids of collectable pieces. ProfilTab holds the shared work:
 * it compares the ids of a design table with the ids PlayerData lists as owned, creates the cells
 * and fills the collection block. The blason, title and emote tabs supply the lists, the cell
 * set-up and the reaction to a tap through virtual methods. A tap goes from the cell to OnSelect,
 * which changes the customisation held by PlayerData and then moves the marks on the cells.
 * BuildPage must have set the container and the item template before Init creates cells, and
 * AddElement relies on the cell order and owned count that Init leaves behind.
 */
#include "screens/profile/ProfilTab.h"

#include <algorithm>

#include "account/design/Customisation.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "flow/hud/IPopups.h"
#include "screens/profile/ProfilTabItem.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvTools.h"

namespace {

constexpr std::string_view kScreensData = "SceneData/Screens";
constexpr int kRewardSpriteCount = 8;

template <class List>
bool Contains(const List& list, const std::string& sId) {
  return std::find(list.begin(), list.end(), sId) != list.end();
}

// Copies the keys in the table's own iteration order. That order becomes the order of the owned
// cells in Init.
template <class Dictionary>
std::vector<std::string> IdsOf(const Dictionary& table) {
  std::vector<std::string> ids;
  ids.reserve(table.Count());
  for (const auto& [sId, row] : table) ids.push_back(sId);
  return ids;
}

}  // namespace

// --- Grid ----------------------------------------------------------------------------------------

engine::Transform* ProfilTab::itemContainer() const {
  return m_itemContainer ? &m_itemContainer->transform() : nullptr;
}

// References that no longer point to a cell are skipped, so a position in this list can differ
// from the position in m_items. Callers use it to visit cells, not to index the grid.
std::vector<ProfilTabItem*> ProfilTab::Items() const {
  std::vector<ProfilTabItem*> items;
  for (const auto& item : m_items)
    if (item) items.push_back(item.Get());
  return items;
}

// Returns null when the container is missing, when instantiation gives no object, or when the
// template has no ProfilTabItem. Init and AddElement then go on without that cell, and AddElement
// leaves the grid as it was.
ProfilTabItem* ProfilTab::NewCell() {
  engine::Transform* container = itemContainer();
  if (container == nullptr) return nullptr;
  engine::GameObject* object = context().scene().Instantiate(m_itemPrefab, container);
  return object != nullptr ? object->GetComponent<ProfilTabItem>() : nullptr;
}

// Walks the table once: owned pieces get their cell at once, while places for the others are only
// counted and created after the loop. With a table of a, b, c, d, owned pieces b and d, and two
// places per missing piece, the grid reads b, d, then four empty cells. Clearing m_items drops the
// references without destroying cell objects, so this is meant to run once per page.
void ProfilTab::Init() {
  const std::vector<std::string> owned = OwnedIds();
  m_items.clear();
  m_nOwnItemsCount = 0;
  int nEmptyCells = 0;
  // The tap callback holds this reference rather than a bare this, and tests it before calling
  // OnSelect.
  const engine::Ref<ProfilTab> self(this);
  for (const std::string& sId : TableIds()) {
    if (!Contains(owned, sId)) {
      nEmptyCells += EmptyCellsFor(sId);
      continue;
    }
    ProfilTabItem* cell = NewCell();
    if (cell == nullptr) continue;
    InitOwnedCell(*cell, sId);
    cell->onButtonClick([self](const std::string& sKey) {
      if (self) self->OnSelect(sKey);
    });
    m_items.emplace_back(cell);
    // Counts cells really created, not ids owned. An owned id absent from the table, or a cell
    // that could not be created, is left out, which keeps this number usable as an insertion index
    // in m_items.
    ++m_nOwnItemsCount;
  }
  for (int n = 0; n < nEmptyCells; ++n)
    if (ProfilTabItem* cell = NewCell()) {
      InitEmptyCell(*cell);
      m_items.emplace_back(cell);
    }
  // The marks can only be set once the cells exist, so MarkEquipped comes after both loops.
  Reset();
  MarkEquipped();
  RefreshCollectionStats();
}

// A piece acquired while the profile exists takes the place after the owned cells, and the empty
// places it had leave the end of the grid, each only when the last cell is one: a piece with
// no place of its own (a title bots may not wear) must not push an owned cell out, and the grid
// reads as a fresh build would.
void ProfilTab::AddElement(GameItem::CustoType, const std::string& sCustoId) {
  // An id outside the table is ignored, and the loop below makes a second call for the same piece
  // harmless: no second cell, no change to the count.
  if (!Contains(TableIds(), sCustoId)) return;
  for (const auto& item : m_items)
    if (item && item->sKey() == sCustoId) return;
  ProfilTabItem* cell = NewCell();
  if (cell == nullptr) return;
  // The sibling index and the position in m_items must stay equal, since one decides what the
  // player sees and the other what the code treats as owned. The old owned count is the right
  // index for both because owned cells fill 0 to count - 1; it is raised only after the insertion.
  cell->gameObject().transform().SetSiblingIndex(m_nOwnItemsCount);
  m_items.insert(m_items.begin() + m_nOwnItemsCount, engine::Ref<ProfilTabItem>(cell));
  ++m_nOwnItemsCount;
  InitOwnedCell(*cell, sCustoId);
  const engine::Ref<ProfilTab> self(this);
  cell->onButtonClick([self](const std::string& sKey) {
    if (self) self->OnSelect(sKey);
  });
  // With three owned cells and two empty ones, adding a blason makes six cells, four of them
  // owned; one empty cell is then removed and the grid is back to five. An emote removes up to
  // two. The size test stops the loop before it can reach the owned cells.
  for (int n = EmptyCellsFor(sCustoId); n > 0 && static_cast<int>(m_items.size()) > m_nOwnItemsCount; --n) {
    // An empty key is what tells an empty place from an owned piece here. A null reference at the
    // end also stops the removal.
    if (!m_items.back() || !m_items.back()->sKey().empty()) break;
    context().scene().Destroy(m_items.back()->gameObject());
    m_items.pop_back();
  }
  // The new cell may already be worn, so the marks are applied again after the insertion, and the
  // totals are read again last.
  OnOwnedCellsChanged();
  MarkEquipped();
  RefreshCollectionStats();
}

void ProfilTab::SetSelected(bool bSelected) {
  m_bTabSelected = bSelected;
  gameObject().SetActive(bSelected);
}

// Only the vertical offset is cleared; the container keeps its x and z.
void ProfilTab::Reset() {
  engine::Transform* container = itemContainer();
  if (container == nullptr) return;
  engine::Vector3 vPos = container->localPosition();
  vPos.y = 0;
  container->SetLocalPosition(vPos);
}

// --- Collection block ----------------------------------------------------------------------------

// The totals come from the player's lists each time, so that they read the same after an
// insertion as at the first build: owned pieces (with any the table no longer has) over owned
// plus the pieces still to collect.
void ProfilTab::RefreshCollectionStats() {
  const std::vector<std::string> owned = OwnedIds();
  int nMissing = 0;
  for (const std::string& sId : TableIds())
    if (!Contains(owned, sId) && EmptyCellsFor(sId) > 0) ++nMissing;
  const int nCount = static_cast<int>(owned.size());
  InitCollectionStats(PlayerData::instance()->GetCollectionStep(collectionType()),
                      CollectionData::GetSteps(collectionType()), nCount, nCount + nMissing, sItemTxtId());
}

// nCurrentStep is an index into steps, and each text or image is optional, so a page without one
// of them still fills the rest. The ratio is written first because it is shown even when the
// collection is complete and the method returns early.
void ProfilTab::InitCollectionStats(int nCurrentStep, const CollectionData::StepList& steps, int nCount, int nTotal,
                                    const std::string& sItemTxtId) {
  if (m_ratioTextDesc) m_ratioTextDesc->SetText(std::to_string(nCount) + "/" + std::to_string(nTotal));
  const auto languages = qvLanguageManager::instance();
  // Past the last step there is nothing left to win.
  if (nCurrentStep < 0 || static_cast<std::size_t>(nCurrentStep) >= steps.size()) {
    if (m_rewardImage) m_rewardImage->gameObject().SetActive(false);
    if (m_rewardValue) m_rewardValue->SetText("");
    if (m_rewardDesc) m_rewardDesc->SetText(languages->GetString("str_collectionComplete"));
    return;
  }
  const CollectionData::StepModel& step = steps[static_cast<std::size_t>(nCurrentStep)];
  // A step may carry no reward; the image and value are then cleared, but the text on what is left
  // to collect is still written. When there are several rewards, only the first is shown.
  if (step.m_itemRewards.empty()) {
    if (m_rewardImage) m_rewardImage->gameObject().SetActive(false);
    if (m_rewardValue) m_rewardValue->SetText("");
  } else {
    const GameItem& reward = step.m_itemRewards.front();
    const int nSprite = reward.nSpriteId();
    // The sprite id indexes m_rewardSprites directly, so it is checked at both ends. An id out of
    // range hides the image, while the amount is still displayed.
    const bool bHasSprite = nSprite >= 0 && static_cast<std::size_t>(nSprite) < m_rewardSprites.size();
    if (m_rewardImage) {
      m_rewardImage->gameObject().SetActive(bHasSprite);
      if (bHasSprite) m_rewardImage->SetSprite(m_rewardSprites[static_cast<std::size_t>(nSprite)]);
    }
    if (m_rewardValue) m_rewardValue->SetText("x" + std::to_string(reward.nValue()));
  }
  // The step's value is a total to reach, not an increment. A value of 10 with 9 pieces owned
  // leaves 1 and picks the "_single" key; with 7 owned it leaves 3 and uses the plain key.
  const int nLeft = step.m_nScoreValue - nCount;
  const std::string sKey = nLeft == 1 ? sItemTxtId + "_single" : sItemTxtId;
  std::string sDesc = languages->GetString("str_collectionNextStepDesc");
  qvTools::ReplaceAll(sDesc, "%VALUE%", std::to_string(nLeft));
  qvTools::ReplaceAll(sDesc, "%ITEM%", languages->GetString(sKey));
  if (m_rewardDesc) m_rewardDesc->SetText(std::move(sDesc));
}

void ProfilTab::OpenCollectionInfos() {
  HudManager* hud = HudManager::instance();
  engine::GameObject* popup = hud->ShowNoMainPlacePopup(NoMainPlacePopup::InfoPopup, false);
  if (popup == nullptr) return;
  if (auto* info = popup->GetComponent<IInfoPopup>())
    info->SetupWithTxt(qvLanguageManager::instance()->GetString("str_collectionInfoText"));
}

// The subclass list in EmoticoneTab starts from this one and adds its own field.
std::vector<std::string> ProfilTab::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_itemContainer", m_itemContainer);
  RequireField(missing, "m_itemPrefab", !m_itemPrefab.empty());
  RequireField(missing, "m_rewardImage", m_rewardImage);
  RequireField(missing, "m_rewardSprites", !m_rewardSprites.empty());
  RequireField(missing, "m_rewardValue", m_rewardValue);
  RequireField(missing, "m_rewardDesc", m_rewardDesc);
  return missing;
}

// Coordinates are offsets from the page's centre. With the default sizes, the page is 860 high and
// the block 180, so the grid is 680 high, centred at 90, and spans -250 to 430. The block is
// centred at -340 and spans -430 to -250, so the two meet without a gap. Changing one of the
// offsets alone would break that.
void ProfilTab::BuildPage(engine::GameObject& root, ProfilTab& tab, const char* sItemTemplate, engine::Vector2 vCell) {
  const SceneData& data = SceneData::Of(kScreensData);
  const engine::Vector2 vPage{data.Float("ProfilTab.Width", 920), data.Float("ProfilTab.Height", 860)};
  const float fBlock = data.Float("ProfilTab.BlockHeight", 180);
  tab.m_itemPrefab = sItemTemplate;
  // The grid scrolls vertically inside the page's upper part.
  const engine::Vector2 vGrid{vPage.x, vPage.y - fBlock};
  engine::GameObject& viewport = hud_widgets::Child(root, "Viewport", {0, fBlock / 2}, vGrid);
  hud_widgets::AddImage(viewport, engine::Color::Clear());
  viewport.AddComponent<engine::ui::Mask>();
  engine::GameObject& content = hud_widgets::Child(viewport, "Content", {0, 0}, vGrid);
  auto* contentRect = engine::ui::RectTransform::Of(content);
  // The content is stretched across the viewport's width and hangs from its top edge, so that
  // added rows make it grow downwards.
  contentRect->SetAnchors({0, 1}, {1, 1});
  contentRect->SetPivot({0.5f, 1});
  contentRect->SetSizeDelta({0, vGrid.y});
  contentRect->SetAnchoredPosition({0, 0});
  auto& grid = content.AddComponent<engine::ui::GridLayoutGroup>();
  grid.SetCellSize(vCell);
  grid.SetSpacing({data.Float("ProfilTab.GridSpacing", 20), data.Float("ProfilTab.GridSpacing", 20)});
  // The height given above is only a starting value; the fitter then makes the content as tall as
  // the grid needs, which gives the scroll its range.
  content.AddComponent<engine::ui::ContentSizeFitter>().SetVerticalFit(
      engine::ui::ContentSizeFitter::FitMode::PreferredSize);
  auto& scroll = viewport.AddComponent<engine::ui::ScrollRect>();
  scroll.SetHorizontal(false);
  scroll.SetViewport(engine::ui::RectTransform::Of(viewport));
  scroll.SetContent(contentRect);
  // NewCell creates cells under this object, so Init has nothing to fill until this is set.
  tab.m_itemContainer = &content;

  // The collection block under the grid: the reward of the next step, what is left to win, the
  // owned count over the total and the information button.
  const float fBlockY = -vPage.y / 2 + fBlock / 2;
  engine::GameObject& block = hud_widgets::Child(root, "Collection", {0, fBlockY}, {vPage.x, fBlock});
  hud_widgets::AddImage(block, engine::Color{1, 1, 1, 0.4f});
  engine::GameObject& reward = hud_widgets::Child(block, "Reward", {-vPage.x / 2 + 90, 0}, {120, 120});
  tab.m_rewardImage = &hud_widgets::AddImage(reward);
  tab.m_rewardValue = &hud_widgets::AddLabel(block, "RewardValue", {-vPage.x / 2 + 220, 0}, {120, 100});
  tab.m_rewardDesc = &hud_widgets::AddRichLabel(block, "RewardDesc", {40, 0}, {vPage.x - 460, fBlock - 20});
  tab.m_ratioTextDesc = &hud_widgets::AddLabel(block, "Ratio", {vPage.x / 2 - 190, 0}, {140, 100});
  hud_widgets::AddButton(block, "InfoButton", {vPage.x / 2 - 60, 0}, {90, 90});
  const int nIcon = static_cast<int>(data.Float("ProfilTab.RewardIconSize", 120));
  for (int n = 0; n < kRewardSpriteCount; ++n) {
    const std::string sPath = "UI/Collection/Reward" + std::to_string(n);
    std::shared_ptr<const engine::ui::Sprite> loaded = engine::ui::Sprite::Load(sPath);
    // A sprite that fails to load is replaced by a created one instead of being skipped. Each
    // entry must stay at the index equal to its sprite id, or later rewards would show the wrong
    // icon.
    tab.m_rewardSprites.push_back(
        loaded ? loaded : std::shared_ptr<const engine::ui::Sprite>(engine::ui::Sprite::Create(sPath, nIcon, nIcon)));
  }
}

// --- Blasons -------------------------------------------------------------------------------------

std::vector<std::string> BlasonTab::TableIds() const { return IdsOf(Customisation::BLASONS_DICTIONARY()); }
std::vector<std::string> BlasonTab::OwnedIds() const { return PlayerData::instance()->blasonList(); }

void BlasonTab::InitOwnedCell(ProfilTabItem& item, const std::string& sId) {
  if (auto* cell = dynamic_cast<BlasonTabItem*>(&item)) cell->Init(sId);
}

void BlasonTab::InitEmptyCell(ProfilTabItem& item) {
  if (auto* cell = dynamic_cast<BlasonTabItem*>(&item)) cell->InitNotOwned();
}

// Changes the player's data first, then moves the mark without rebuilding the grid. The same order
// is used for titles.
void BlasonTab::OnBlasonSelect(const std::string& sBlasonId) {
  PlayerData::instance()->customisation().ChangeBlason(sBlasonId);
  UpdateSelectedBlason(sBlasonId);
}

// Sets the state of each blason cell, not just the chosen one, so the previous mark goes away in
// the same pass.
void BlasonTab::UpdateSelectedBlason(const std::string& sBlasonId) {
  for (ProfilTabItem* item : Items())
    if (auto* cell = dynamic_cast<BlasonTabItem*>(item)) cell->SetSelected(cell->sKey() == sBlasonId);
}

void BlasonTab::MarkEquipped() { UpdateSelectedBlason(PlayerData::instance()->blasonId()); }

void BlasonTab::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of(kScreensData);
  BuildPage(root, root.AddComponent<BlasonTab>(), BlasonTabItem::kTemplateName,
            {data.Float("ProfilTab.BlasonCellWidth", 200), data.Float("ProfilTab.BlasonCellHeight", 200)});
}

// --- Titles --------------------------------------------------------------------------------------

std::vector<std::string> TitleTab::TableIds() const { return IdsOf(Customisation::TITLES_DICTIONARY()); }
std::vector<std::string> TitleTab::OwnedIds() const { return PlayerData::instance()->titleList(); }

// A title that is not found gives 0, as does one whose bCanBeIA is false. Both the number of empty
// cells and the collection total depend on this answer.
int TitleTab::EmptyCellsFor(const std::string& sId) const {
  const auto title = Customisation::TITLES_DICTIONARY().Find(sId);
  return title && title->bCanBeIA ? 1 : 0;
}

void TitleTab::InitOwnedCell(ProfilTabItem& item, const std::string& sId) {
  if (auto* cell = dynamic_cast<TitleTabItem*>(&item)) cell->Init(sId);
}

void TitleTab::InitEmptyCell(ProfilTabItem& item) {
  if (auto* cell = dynamic_cast<TitleTabItem*>(&item)) cell->InitNotOwned("");
}

void TitleTab::OnTitleSelect(const std::string& sTitleId) {
  PlayerData::instance()->customisation().ChangeTitle(sTitleId);
  UpdateSelectedTitle(sTitleId);
}

void TitleTab::UpdateSelectedTitle(const std::string& sTitleId) {
  for (ProfilTabItem* item : Items())
    if (auto* cell = dynamic_cast<TitleTabItem*>(item)) cell->SetSelected(cell->sKey() == sTitleId);
}

void TitleTab::MarkEquipped() { UpdateSelectedTitle(PlayerData::instance()->titleId()); }

void TitleTab::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of(kScreensData);
  BuildPage(root, root.AddComponent<TitleTab>(), TitleTabItem::kTemplateName,
            {data.Float("ProfilTab.TitleCellWidth", 420), data.Float("ProfilTab.TitleCellHeight", 110)});
}

// --- Emotes --------------------------------------------------------------------------------------

std::vector<std::string> EmoticoneTab::TableIds() const { return IdsOf(Customisation::EMOTICONES_DICTIONARY()); }
std::vector<std::string> EmoticoneTab::OwnedIds() const { return PlayerData::instance()->emoticonesList(); }

// The "no emote" message is set before the grid is built, and the listener is added after it, so
// that a change of emotes finds cells to mark. Each call adds a listener, one more reason to run
// this once.
void EmoticoneTab::Init() {
  OnOwnedCellsChanged();
  ProfilTab::Init();
  PlayerData::instance()->customisation().m_onEmotesChange.Add(
      *this, [this](const std::vector<std::string>& emotes) { OnEmotesAdded(emotes); });
}

void EmoticoneTab::OnOwnedCellsChanged() {
  if (m_noEmoticoneRoot) m_noEmoticoneRoot->SetActive(PlayerData::instance()->emoticonesList().empty());
}

void EmoticoneTab::InitOwnedCell(ProfilTabItem& item, const std::string& sId) {
  if (auto* cell = dynamic_cast<EmoticoneTabItem*>(&item)) cell->Init(sId);
}

void EmoticoneTab::InitEmptyCell(ProfilTabItem& item) {
  if (auto* cell = dynamic_cast<EmoticoneTabItem*>(&item)) cell->InitNotOwned("");
}

// A tap on a worn emote takes it off; another goes to the first empty slot, or replaces the last.
void EmoticoneTab::OnEmoticoneSelect(const std::string& sEmoticoneId) {
  const std::shared_ptr<PlayerData> player = PlayerData::instance();
  const auto slots = player->emoticonesId();
  int nEmpty = -1;
  // The loop notes the first empty slot but keeps looking, because the tapped emote may be worn in
  // a later one. Stopping at the empty slot in {"", a} would put a in both slots when a is tapped.
  for (int n = 0; n < PlayerData::EMOTE_SLOT_COUNT; ++n) {
    const std::string& sSlot = slots[static_cast<std::size_t>(n)];
    if (sSlot == sEmoticoneId) {
      SetEmoteSelected(sEmoticoneId, false);
      player->customisation().ChangeEmoticone(n, "");
      return;
    }
    if (nEmpty < 0 && sSlot.empty()) nEmpty = n;
  }
  // With three slots holding {a, "", b}, tapping c fills index 1. With {a, b, c}, tapping d takes
  // index 2, so c loses its mark and d gets one.
  const int nTarget = nEmpty >= 0 ? nEmpty : PlayerData::EMOTE_SLOT_COUNT - 1;
  SetEmoteSelected(slots[static_cast<std::size_t>(nTarget)], false);
  player->customisation().ChangeEmoticone(nTarget, sEmoticoneId);
  SetEmoteSelected(sEmoticoneId, true);
}

void EmoticoneTab::SetEmoteSelected(const std::string& sEmoteId, bool bSelect) {
  // Empty slots are passed in as they are by the callers. Without this return, an empty id would
  // match the empty cells, whose key is empty too, and mark them.
  if (sEmoteId.empty()) return;
  for (ProfilTabItem* item : Items())
    if (auto* cell = dynamic_cast<EmoticoneTabItem*>(item); cell != nullptr && cell->sKey() == sEmoteId)
      cell->SetSelected(bSelect);
}

// Only turns marks on. Taking a mark off is left to OnEmoticoneSelect, which knows which emote
// leaves its slot.
void EmoticoneTab::InitPlayerEmoticones(const PlayerData& player) {
  for (const std::string& sId : player.emoticonesId()) SetEmoteSelected(sId, true);
}

void EmoticoneTab::OnEmotesAdded(const std::vector<std::string>& emotesAdded) {
  for (const std::string& sId : emotesAdded) SetEmoteSelected(sId, true);
}

void EmoticoneTab::MarkEquipped() { InitPlayerEmoticones(*PlayerData::instance()); }

std::vector<std::string> EmoticoneTab::MissingFields() const {
  std::vector<std::string> missing = ProfilTab::MissingFields();
  RequireField(missing, "m_noEmoticoneRoot", m_noEmoticoneRoot);
  return missing;
}

void EmoticoneTab::Build(engine::GameObject& root) {
  auto& tab = root.AddComponent<EmoticoneTab>();
  const SceneData& data = SceneData::Of(kScreensData);
  BuildPage(root, tab, EmoticoneTabItem::kTemplateName,
            {data.Float("ProfilTab.EmoteCellWidth", 160), data.Float("ProfilTab.EmoteCellHeight", 160)});
  auto& none = hud_widgets::AddRichLabel(root, "NoEmoticone", {0, 200}, {800, 200});
  none.SetText(qvLanguageManager::instance()->GetString("str_profil_noEmoticone"));
  // The label's visibility is decided later, by OnOwnedCellsChanged, when Init runs and after each
  // insertion.
  tab.m_noEmoticoneRoot = &none.gameObject();
}
