/*
 * Declares the popup that presents a party over three tabs, together with the tables it draws on.
 * Objects, sprites and colours sit in tables keyed by party type, special event or tab, so the
 * look for a given party is found by indexing with its enums. Handlers without parameters turn a
 * button press into a tab value for OnTab or OnRankingTab, while m_currentTabs and
 * m_currentRankingTabs hold the selection that the accessors report. The accessors are const and
 * read this shared state, and Cells collects the live cells of one component type from a tab's
 * container.
 */
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "account/party/PartyManager.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "screens/popups/MainPlacePopup.h"
#include "screens/special_event/SpecialEventTypes.h"
#include "toolkit/json/qvJsonValue.h"
#include "toolkit/qvEnumArray.h"

class SpecialEventRankedPlayer;
class SpecialEventStepsList;
namespace engine {
class GameObject;
class Transform;
namespace ui {
class Button;
class GridLayoutGroup;
class Image;
class RichTextLabel;
class Sprite;
}  // namespace ui
}  // namespace engine

// The castle's popup: the party the backend runs (its kind, the player's score, the time left,
// the last and the next score step, the champion of a champion party) or, without one, the time
// until the next party and the player's result in the last one; a leaderboard tab (top 10, the
// world or friends) and the rewards by rank. Created once and kept, subscribed to the party data
// for the whole run.
class SpecialEventPopup : public MainPlacePopup {
 public:
  using bkgState = SpecialEventBkgState;
  using specialEventTabs = SpecialEventTabs;
  using rankingTabs = SpecialEventRankingTabs;
  using PartyType = PartyTypes::PartyType;
  using partySpecialEvent = PartyTypes::partySpecialEvent;
  // These tables are indexed with the enum value itself, as in m_bannerSprite[e], with no cast.
  // Deriving a class from each instantiation gives a key and value pair a short name of its own.
  class BkgColor : public qvEnumArray<bkgState, engine::Color> {};
  class PartyTypeColor : public qvEnumArray<PartyType, engine::Color> {};
  class PartyTypeObject : public qvEnumArray<PartyType, engine::Ref<engine::GameObject>> {};
  // Sprites are held through shared_ptr to const: the table shares ownership and cannot alter a
  // sprite, whereas the scene objects in the table above are held through engine::Ref.
  class PartyTypeSprite : public qvEnumArray<PartyType, std::shared_ptr<const engine::ui::Sprite>> {};
  class SpecialEventSprite : public qvEnumArray<partySpecialEvent, std::shared_ptr<const engine::ui::Sprite>> {};
  // Holds game objects, not transforms. Two members use this type with the same keys, one for the
  // pages and one for the cell containers, so mixing them up compiles without complaint.
  class TabTransform : public qvEnumArray<specialEventTabs, engine::Ref<engine::GameObject>> {};

  static constexpr const char* kCloseSound = "event:/MainPlace/CastleClose";
  static constexpr const char* kSwitchTabSound = "event:/Menu/SwitchTab";
  static constexpr float kTimeRefreshPeriod = 60;

  void SelectTab(specialEventTabs eTab, bool bFirst);
  // The three tab handlers take no argument, so the tab is fixed by which one is called. They go
  // through the private OnTab and not straight to SelectTab, which also wants to be told whether
  // this is the first selection.
  void OnInfo() { OnTab(specialEventTabs::infos); }
  void OnRanking() { OnTab(specialEventTabs::ranking); }
  void OnRewards() { OnTab(specialEventTabs::rewards); }
  void SelectRankingTab(rankingTabs eTab, bool bFirst);
  // Same pattern as the tab handlers, for the choice of ranking inside the leaderboard tab: each
  // one passes its own constant to OnRankingTab.
  void OnRankingTop10() { OnRankingTab(rankingTabs::top10); }
  void OnRankingWorld() { OnRankingTab(rankingTabs::world); }
  void OnRankingFriends() { OnRankingTab(rankingTabs::friends); }
  void OnStepList();
  void OnLeaderBoardCbk(const qvJsonListPtr& leaderBoard, int nTargetPlayer);
  void OnUpdateParty();
  void CleanTabs();
  void SetCurrentScore(int nScore);
  void ReloadStepTab(int nPlayerStep);
  void ReloadRewardTab(int nPlayerRank);
  void UpdateRemainTime();
  void SetCurrentPartyInfos();

  specialEventTabs currentTab() const { return m_currentTabs; }
  rankingTabs currentRankingTab() const { return m_currentRankingTabs; }
  // Gives the page from m_tabTransform. The parent of the tab's cells is a different object, kept
  // in m_tabContainer, and that is the one Cells walks.
  engine::GameObject* tabPage(specialEventTabs eTab) const { return m_tabTransform[eTab].Get(); }
  engine::Transform* tabContainer(specialEventTabs eTab) const;
  engine::GameObject* partyRoot() const { return m_partyRoot.Get(); }
  engine::GameObject* noPartyRoot() const { return m_noPartyRoot.Get(); }
  engine::GameObject* partyTabRoot() const { return m_partyTabRoot.Get(); }
  engine::GameObject* noPartyTabRoot() const { return m_noPartyTabRoot.Get(); }
  engine::GameObject* rankingWaitIcon() const { return m_rankingWaitIcon.Get(); }
  engine::GameObject* lastPartyResultRoot() const { return m_lastPartyResultRoot.Get(); }
  engine::GameObject* partyInfoCastleImage(PartyType e) const { return m_partyInfoCastleImage[e].Get(); }
  engine::GameObject* infoPartyTabGameObject(PartyType e) const { return m_infoPartyTabGameObject[e].Get(); }
  // Labels and images are handed out as pointers to const, so callers can inspect what is
  // displayed but changes have to go through the popup's own methods. Buttons further down are not
  // const, which lets a caller operate them.
  const engine::ui::RichTextLabel* nextPartyRemainTimeTxt() const { return m_nextPartyRemainTimeTxt.Get(); }
  const engine::ui::RichTextLabel* partyDescTxt() const { return m_partyDescTxt.Get(); }
  const engine::ui::RichTextLabel* remainTimeTxt() const { return m_remainTimeTxt.Get(); }
  const engine::ui::RichTextLabel* currentScoreTxt() const { return m_currentScoreTxt.Get(); }
  const engine::ui::RichTextLabel* partyLongDescTxt() const { return m_partyLongDescTxt.Get(); }
  const engine::ui::RichTextLabel* championName() const { return m_championName.Get(); }
  const engine::ui::RichTextLabel* championTitle() const { return m_championTitle.Get(); }
  const engine::ui::RichTextLabel* goalLastParty() const { return m_goalLastParty.Get(); }
  const engine::ui::RichTextLabel* lastPartyResult() const { return m_lastPartyResult.Get(); }
  const engine::ui::Image* bannerImg() const { return m_bannerImg.Get(); }
  const engine::ui::Image* championEmoLastParty() const { return m_championEmoLastParty.Get(); }
  const std::vector<engine::Ref<engine::ui::Image>>& championSwords() const { return m_championSwords; }
  // Returned by value, so the caller shares ownership and the sprite stays alive even if the
  // popup's table is changed later. The key is the special event, while partyTypeSprite below
  // takes the party type.
  std::shared_ptr<const engine::ui::Sprite> bannerSprite(partySpecialEvent e) const { return m_bannerSprite[e]; }
  std::shared_ptr<const engine::ui::Sprite> partyTypeSprite(PartyType e) const { return m_partyTypeSprites[e]; }
  engine::Color remainTimeFontColor(PartyType e) const { return m_remainTimeFontColors[e]; }
  // The enum's number is used directly as the array index and operator[] does no range check. The
  // tab values must therefore stay within 0 to 2, and m_tabButtons must be filled in the order of
  // the enum.
  engine::ui::Button* tabButton(specialEventTabs e) const { return m_tabButtons[static_cast<std::size_t>(e)].Get(); }
  engine::ui::Button* rankingButton(rankingTabs e) const { return m_rankingButtons[static_cast<std::size_t>(e)].Get(); }
  engine::ui::Button* stepListButton() const { return m_stepListButton.Get(); }
  const engine::ui::GridLayoutGroup* rankingGrid() const { return m_rankingGridLayoutGroup.Get(); }
  // Builds a new vector of plain pointers from the references in m_leaderBoard. It is a snapshot
  // that owns no player cell, so take it again after the leaderboard changes instead of keeping
  // it.
  std::vector<SpecialEventRankedPlayer*> leaderBoard() const;
  SpecialEventStepsList* stepListPopup() const { return m_stepListPopup.Get(); }
  // The cells of a tab's container, in order.
  template <class T>
  std::vector<T*> Cells(specialEventTabs eTab) const;

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;
  void Update() override;

 private:
  void OnTab(specialEventTabs eTab);
  void OnRankingTab(rankingTabs eTab);
  void ShowPartyState(bool bParty);
  // Takes the party by non-const reference, unlike the tab methods that follow, so it is able to
  // change the PartyInfo its caller goes on to use. Bear that in mind before moving the call
  // relative to the others.
  void InitInfoHeader(const PartyData* model, PartyInfo& party);
  void InitInfosTab(const PartyData* model, const PartyInfo& party, engine::Color color);
  void InitInfosPartyEndedTab(const PartyData* model, const PartyInfo& party, engine::Color color);
  void InitRewardTab(const PartyInfo& party);
  void AddStepCells(const PartyInfo& party, int nPlayerStep, PartyType eType);
  void DestroyChildren(specialEventTabs eTab);
  void AskRanking(rankingTabs eTab);

  engine::Ref<engine::GameObject> m_noPartyRoot;
  engine::Ref<engine::GameObject> m_partyRoot;
  engine::Ref<engine::ui::RichTextLabel> m_nextPartyRemainTimeTxt;
  engine::Ref<engine::ui::Image> m_championImg;
  engine::Ref<engine::ui::RichTextLabel> m_partyDescTxt;
  engine::Ref<engine::ui::RichTextLabel> m_remainTimeTxt;
  engine::Ref<engine::ui::RichTextLabel> m_currentScoreTxt;
  PartyTypeObject m_partyInfoCastleImage;
  PartyTypeColor m_remainTimeFontColors;
  // Keyed by special event, whereas m_partyTypeSprites and m_remainTimeFontColors are keyed by
  // party type. Looking up everything for one party takes both of its enums.
  SpecialEventSprite m_bannerSprite;
  SpecialEventSprite m_decoSprites;
  engine::Ref<engine::ui::Image> m_bannerImg;
  std::vector<engine::Ref<engine::ui::Image>> m_decoImage;
  // The page of each tab, as returned by tabPage.
  TabTransform m_tabTransform;
  // The parent object of each tab's cells. Its children are what Cells reads; an entry that is not
  // set makes Cells return an empty list.
  TabTransform m_tabContainer;
  // The cell prefabs are stored as names, not as references to objects, so nothing in the type
  // system ties a name to the component expected on the created object.
  std::string m_eventInfoItemPrefab;
  std::string m_eventRankLinePrefab;
  std::string m_rankedPlayerPrefab;
  engine::Ref<engine::GameObject> m_rankingWaitIcon;
  engine::Ref<engine::ui::GridLayoutGroup> m_rankingGridLayoutGroup;
  PartyTypeObject m_infoPartyTabGameObject;
  engine::Ref<engine::ui::RichTextLabel> m_partyLongDescTxt;
  // A second pair of party and no-party roots, separate from m_partyRoot and m_noPartyRoot. Code
  // that switches between the two states has both pairs to deal with.
  engine::Ref<engine::GameObject> m_partyTabRoot;
  engine::Ref<engine::GameObject> m_noPartyTabRoot;
  engine::Ref<engine::ui::Image> m_championEmo;
  engine::Ref<engine::ui::RichTextLabel> m_championName;
  engine::Ref<engine::ui::RichTextLabel> m_championTitle;
  std::string m_stepListPopupPrefab;
  std::vector<engine::Ref<engine::ui::Image>> m_championSwords;
  engine::Ref<engine::ui::Image> m_championEmoLastParty;
  engine::Ref<engine::ui::RichTextLabel> m_goalLastParty;
  engine::Ref<engine::ui::RichTextLabel> m_lastPartyResult;
  engine::Ref<engine::GameObject> m_lastPartyResultRoot;
  PartyTypeSprite m_partyTypeSprites;
  // Both button arrays are plain arrays of three, indexed by the number of their enum. Adding a
  // tab or a ranking means enlarging the array as well as the enum.
  std::array<engine::Ref<engine::ui::Button>, 3> m_tabButtons;
  std::array<engine::Ref<engine::ui::Button>, 3> m_rankingButtons;
  engine::Ref<engine::ui::Button> m_stepListButton;
  // These defaults are what currentTab and currentRankingTab report until a selection is made, so
  // reading them early gives infos and top10 and not an undefined value.
  specialEventTabs m_currentTabs = specialEventTabs::infos;
  rankingTabs m_currentRankingTabs = rankingTabs::top10;
  // The starting value of -1 lies outside the range from 0 to kTimeRefreshPeriod.
  double m_fTimeRefreshTimer = -1;
  // References to the ranked player cells; leaderBoard turns them into plain pointers for callers.
  std::vector<engine::Ref<SpecialEventRankedPlayer>> m_leaderBoard;
  engine::Ref<SpecialEventStepsList> m_stepListPopup;
};

// Defined in the header because callers choose T. The result follows the order of the container's
// children, but a position in it need not equal the child index: with four children of which the
// second is being destroyed and the third has no T, the result holds the first and the fourth.
template <class T>
std::vector<T*> SpecialEventPopup::Cells(specialEventTabs eTab) const {
  std::vector<T*> cells;
  // A tab without a container counts as having no cells, so callers can loop over the result
  // without a check.
  if (!m_tabContainer[eTab]) return cells;
  // Only direct children are examined, not deeper descendants. A child marked for destruction can
  // still be listed under its parent, so without this test a tab that has just been cleared and
  // refilled would return old cells mixed with new ones.
  for (engine::Transform* child : m_tabContainer[eTab]->transform().children())
    if (!child->gameObject().IsPendingDestroyInHierarchy())
      if (T* cell = child->gameObject().template GetComponent<T>()) cells.push_back(cell);
  return cells;
}
