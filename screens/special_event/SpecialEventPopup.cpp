/*
 * Runs the special event popup: a header with the running party or the time until the next, and
 * pages for steps, ranking and rank rewards. SetCurrentPartyInfos fills them from two parties that
 * may differ: the current one feeds the header and the steps, the result one the ranking, the
 * rewards and the last result. A party update rebuilds everything, while a rank or step change
 * rebuilds one page; ranking rows arrive later, through OnLeaderBoardCbk. The fill methods append,
 * so a page's container has to be emptied before it is filled again.
 */
#include "screens/special_event/SpecialEventPopup.h"

#include <charconv>

#include "account/backend/NetworkBDDManager.h"
#include "account/design/Customisation.h"
#include "account/game/GameConstants.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/sound/SoundSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"
#include "flow/network/MV_Tools.h"
#include "screens/quests/QuestScreens.h"
#include "screens/shop/ShopViews.h"
#include "screens/special_event/SpecialEventInfoItem.h"
#include "screens/special_event/SpecialEventRankLine.h"
#include "screens/special_event/SpecialEventRankedPlayer.h"
#include "screens/special_event/SpecialEventStepsList.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvTools.h"

namespace {

using Tab = SpecialEventPopup::specialEventTabs;
using RankingTab = SpecialEventPopup::rankingTabs;
using PartyType = SpecialEventPopup::PartyType;
using Skin = SpecialEventPopup::partySpecialEvent;

std::uint32_t UtcNow() { return qvTools::GetTimeSinceUnixEpoch(false); }

std::string Localised(const std::string& sId) { return qvLanguageManager::instance()->GetString(sId); }
std::string TypeName(PartyType e) { return std::string(qvEnumName(e)); }
// A missing model counts as type none, so callers can build text keys and look up tables without
// testing for null themselves.
PartyType TypeOf(const PartyData* model) { return model != nullptr ? model->m_type : PartyType::none; }

// The party's "color" parameter, a hexadecimal number; empty, missing or unreadable reads as 0.
engine::Color PartyColor(const PartyInfo* party) {
  const std::optional<std::string> sColor = party != nullptr ? party->GetParam("color") : std::nullopt;
  int nColor = 0;
  if (sColor && !sColor->empty()) {
    const char* pBegin = sColor->data();
    // Base 16 here takes bare digits only: "E2021A" gives 14811674, while a leading "#" fails at
    // once and "0xE2" stops at the x after reading 0.
    const auto [pEnd, ec] = std::from_chars(pBegin, pBegin + sColor->size(), nColor, 16);
    // The whole text must be used up. "12G4" would otherwise leave 18 from its first two digits,
    // so a partial read is put back to 0, as is a number too large for an int.
    if (ec != std::errc() || pEnd != pBegin + sColor->size()) nColor = 0;
  }
  return MV_Tools::ConvertHexaToColor(nColor);
}

struct TabInfo {
  Tab eTab;
  const char* sName;
  const char* sTitleKey;
};
// The order here sets the buttons' order from left to right, and Build also stores each button
// under its position in this table, whereas the pages are keyed by the enum value.
constexpr TabInfo kTabs[] = {{Tab::infos, "Infos", "str_specialEvent_tab_infos"},
                             {Tab::ranking, "Ranking", "str_specialEvent_tab_ranking"},
                             {Tab::rewards, "Rewards", "str_specialEvent_tab_rewards"}};
struct RankingTabInfo {
  RankingTab eTab;
  const char* sName;
  const char* sTitleKey;
};
// Position in this table decides both where a ranking button stands and its index in
// m_rankingButtons.
constexpr RankingTabInfo kRankingTabs[] = {{RankingTab::top10, "Top10", "str_specialEvent_ranking_top10"},
                                           {RankingTab::world, "World", "str_specialEvent_ranking_world"},
                                           {RankingTab::friends, "Friends", "str_specialEvent_ranking_friends"}};

}  // namespace

// --- Lifecycle -----------------------------------------------------------------------------------

void SpecialEventPopup::Awake() {
  MainPlacePopup::Awake();
  m_placeBatimentPopup = IMainPlaceMenu::placeBatiment::castle;
  m_sCloseSound = kCloseSound;
  // The callbacks below are held by objects outside this popup, so they capture a reference that
  // they test first: once the popup is gone, a late call does nothing.
  const engine::Ref<SpecialEventPopup> self(this);
  if (auto* backend = context().scene().FindObjectOfType<NetworkBDDManager>())
    backend->onLeaderBoard([self](const qvJsonListPtr& leaderBoard, int nTargetPlayer) {
      if (self) self->OnLeaderBoardCbk(leaderBoard, nTargetPlayer);
    });
  PartyManager::instance()->onUpdateParty([self] {
    if (self) self->OnUpdateParty();
  });
  using Handler = void (SpecialEventPopup::*)();
  const std::pair<Tab, Handler> tabs[] = {{Tab::infos, &SpecialEventPopup::OnInfo},
                                          {Tab::ranking, &SpecialEventPopup::OnRanking},
                                          {Tab::rewards, &SpecialEventPopup::OnRewards}};
  // The handlers are member pointers, so one loop can bind them all; a button that is missing from
  // the template is simply not bound.
  for (const auto& [eTab, handler] : tabs)
    if (engine::ui::Button* button = tabButton(eTab))
      button->onClick().Add(*this, [this, h = handler] { (this->*h)(); });
  const std::pair<RankingTab, Handler> rankings[] = {{RankingTab::top10, &SpecialEventPopup::OnRankingTop10},
                                                     {RankingTab::world, &SpecialEventPopup::OnRankingWorld},
                                                     {RankingTab::friends, &SpecialEventPopup::OnRankingFriends}};
  for (const auto& [eTab, handler] : rankings)
    if (engine::ui::Button* button = rankingButton(eTab))
      button->onClick().Add(*this, [this, h = handler] { (this->*h)(); });
  if (m_stepListButton) m_stepListButton->onClick().Add(*this, [this] { OnStepList(); });
  // The content is filled before the first page is shown. This also asks for the top 10 when there
  // is a result party, so rows can arrive without the ranking page having been opened.
  SetCurrentPartyInfos();
  // SelectTab is called directly because OnTab ignores a request for the tab that is already
  // current; true keeps the switch sound from playing on opening.
  SelectTab(Tab::infos, true);
  // Build leaves the icon active, so it is hidden here until a ranking button is pressed.
  if (m_rankingWaitIcon) m_rankingWaitIcon->SetActive(false);
}

void SpecialEventPopup::Update() {
  const double fNow = context().time().realtimeSinceStartup();
  // The texts are refreshed once per kTimeRefreshPeriod rather than on each frame, since every
  // refresh looks up the party and formats a string.
  if (fNow < m_fTimeRefreshTimer) return;
  UpdateRemainTime();
  m_fTimeRefreshTimer = fNow + kTimeRefreshPeriod;
}

// --- Tabs ----------------------------------------------------------------------------------------

void SpecialEventPopup::SelectTab(specialEventTabs eTab, bool bFirst) {
  if (!bFirst) engine::CurrentSoundSystem().PlayOneShot(kSwitchTabSound);
  m_currentTabs = eTab;
  // Only the pages' active state changes. Their content stays in place, so coming back to a tab
  // needs no refill.
  for (const TabInfo& tab : kTabs)
    if (m_tabTransform[tab.eTab]) m_tabTransform[tab.eTab]->SetActive(tab.eTab == eTab);
}

void SpecialEventPopup::OnTab(specialEventTabs eTab) {
  // Pressing the tab that is already open does nothing, not even the sound.
  if (eTab != m_currentTabs) SelectTab(eTab, false);
}

void SpecialEventPopup::SelectRankingTab(rankingTabs eTab, bool bFirst) {
  if (!bFirst) engine::CurrentSoundSystem().PlayOneShot(kSwitchTabSound);
  // Shown before the request goes out, so that even an answer delivered during the call would find
  // the icon on and turn it off in OnLeaderBoardCbk.
  if (m_rankingWaitIcon) m_rankingWaitIcon->SetActive(true);
  m_currentRankingTabs = eTab;
  AskRanking(eTab);
}

void SpecialEventPopup::OnRankingTab(rankingTabs eTab) {
  if (eTab != m_currentRankingTabs) SelectRankingTab(eTab, false);
}

// Sends the request and returns; the rows come through OnLeaderBoardCbk. Without a result party or
// a backend object nothing is sent.
void SpecialEventPopup::AskRanking(rankingTabs eTab) {
  const PartyManager::PartyInfoPtr result = PartyManager::instance()->GetResultAciveParty();
  if (!result) return;
  // The tab's numeric value is part of the request, so renumbering rankingTabs would change which
  // ranking the backend is asked for.
  if (auto* backend = context().scene().FindObjectOfType<NetworkBDDManager>())
    backend->GetPartyRanking(result->m_nPartyId, static_cast<int>(eTab));
}

engine::Transform* SpecialEventPopup::tabContainer(specialEventTabs eTab) const {
  return m_tabContainer[eTab] ? &m_tabContainer[eTab]->transform() : nullptr;
}

void SpecialEventPopup::DestroyChildren(specialEventTabs eTab) {
  engine::Transform* container = tabContainer(eTab);
  if (container == nullptr) return;
  engine::Scene& scene = context().scene();
  for (engine::Transform* child : container->children()) scene.Destroy(child->gameObject());
}

// Empties the containers of all the tabs, the ranking rows included. m_leaderBoard still holds its
// references afterwards, which is why its readers test each row.
void SpecialEventPopup::CleanTabs() {
  for (Tab eTab : qvEnumValueList<Tab>) DestroyChildren(eTab);
}

// --- Steps panel and leaderboard -----------------------------------------------------------------

void SpecialEventPopup::OnStepList() {
  const PartyManager::PartyInfoPtr party = PartyManager::instance()->GetCurrentParty();
  if (!party) return;
  // The panel is created on first use and then kept. The reference is tested again each time, so a
  // panel that has been destroyed is made anew.
  if (!m_stepListPopup) {
    engine::GameObject* object = context().scene().Instantiate(m_stepListPopupPrefab, &transform());
    m_stepListPopup = object != nullptr ? object->GetComponent<SpecialEventStepsList>() : nullptr;
    if (!m_stepListPopup) return;
  }
  // Filled before it is activated, so it never appears with the steps of an earlier opening.
  m_stepListPopup->Setup(*party, m_eventInfoItemPrefab);
  m_stepListPopup->gameObject().SetActive(true);
  // Last among its siblings, it is drawn over the popup's other content.
  m_stepListPopup->transform().SetAsLastSibling();
}

// Replaces the ranking rows with those received. The old rows go even when the list is null, so a
// failed or empty answer leaves an empty ranking and not the previous tab's rows.
void SpecialEventPopup::OnLeaderBoardCbk(const qvJsonListPtr& leaderBoard, int nTargetPlayer) {
  if (m_rankingWaitIcon) m_rankingWaitIcon->SetActive(false);
  engine::Scene& scene = context().scene();
  for (const auto& row : m_leaderBoard)
    if (row) scene.Destroy(row->gameObject());
  m_leaderBoard.clear();
  engine::Transform* container = tabContainer(Tab::ranking);
  if (leaderBoard && container != nullptr) {
    for (const qvJsonValue& entry : *leaderBoard) {
      engine::GameObject* object = scene.Instantiate(m_rankedPlayerPrefab, container);
      auto* row = object != nullptr ? object->GetComponent<SpecialEventRankedPlayer>() : nullptr;
      if (row == nullptr) continue;
      // A malformed entry is left out; the others still show.
      try {
        row->Setup(entry.AsObject());
        // Recorded only once Setup has succeeded, so m_leaderBoard holds no half-filled row; when
        // Setup throws, the object is destroyed below.
        m_leaderBoard.emplace_back(row);
      } catch (const std::exception& e) {
        engine::LogWarning(std::string("Leaderboard: an entry is left out: ") + e.what());
        scene.Destroy(*object);
      }
    }
  }
  if (m_rankingGridLayoutGroup) {
    engine::Transform& grid = m_rankingGridLayoutGroup->transform();
    // Only y is changed, to bring the target player's row into view; x and z keep the values the
    // layout gave them. The cell height and spacing come from the grid itself, so the offset
    // follows a change of row size.
    engine::Vector3 vPos = grid.localPosition();
    vPos.y = special_event::LeaderboardGridHeight(m_rankingGridLayoutGroup->cellSize().y,
                                                  m_rankingGridLayoutGroup->spacing().y, nTargetPlayer);
    grid.SetLocalPosition(vPos);
  }
}

// Leaves out rows destroyed since the last answer, so the pointers returned are valid at the time
// of the call.
std::vector<SpecialEventRankedPlayer*> SpecialEventPopup::leaderBoard() const {
  std::vector<SpecialEventRankedPlayer*> rows;
  for (const auto& row : m_leaderBoard)
    if (row) rows.push_back(row.Get());
  return rows;
}

// --- Party ---------------------------------------------------------------------------------------

void SpecialEventPopup::OnUpdateParty() {
  // Must come first: the methods that fill the pages only add cells, so the old steps and rank
  // lines would otherwise stay beside the new ones.
  CleanTabs();
  SetCurrentPartyInfos();
}

// Switches the header pair and the pair inside the infos page together, so the two always show the
// same state.
void SpecialEventPopup::ShowPartyState(bool bParty) {
  if (m_partyRoot) m_partyRoot->SetActive(bParty);
  if (m_noPartyRoot) m_noPartyRoot->SetActive(!bParty);
  if (m_noPartyTabRoot) m_noPartyTabRoot->SetActive(!bParty);
  if (m_partyTabRoot) m_partyTabRoot->SetActive(bParty);
}

// Refreshes the whole popup in one of three ways: no current party, a current party that is
// running, or one that is outside its running time. It adds cells without removing any, so on a
// refresh the tabs have to be cleaned beforehand.
void SpecialEventPopup::SetCurrentPartyInfos() {
  PartyManager& parties = *PartyManager::instance();
  const PartyManager::PartyInfoPtr current = parties.GetCurrentParty();
  // Without a current party only the no-party blocks are switched on; the banner, rewards,
  // callbacks and ranking below are left untouched.
  if (!current) {
    ShowPartyState(false);
    return;
  }
  const PartyManager::PartyDataPtr model = PartyManager::GetPartyData(current->m_sPartyModelId);
  const PartyManager::PartyInfoPtr result = parties.GetResultAciveParty();
  const PartyManager::PartyDataPtr resultModel = result ? PartyManager::GetPartyData(result->m_sPartyModelId) : nullptr;
  // Read from the result party in both branches, and from 0 when there is none. It tints the
  // champion's swords, the champion's name and the last party's goal.
  const engine::Color color = PartyColor(result.get());
  Skin eSkin = Skin::none;
  if (current->IsPartyRunning(UtcNow())) {
    ShowPartyState(true);
    // The skin is taken only while the party runs; in the other branch it stays none, so the
    // neutral banner and decorations return.
    eSkin = model ? model->m_partySpecialEvent : Skin::none;
    InitInfoHeader(model.get(), *current);
    InitInfosTab(model.get(), *current, color);
  } else {
    ShowPartyState(false);
    UpdateRemainTime();
    // A first party that has not begun and no previous one: only the time until it begins.
    if (result) {
      // The last result is described with the result party and its own model, not with the current
      // party, which has yet to begin or is already over.
      InitInfosPartyEndedTab(resultModel.get(), *result, color);
    } else {
      if (m_lastPartyResultRoot) m_lastPartyResultRoot->SetActive(false);
      if (m_goalLastParty) m_goalLastParty->SetText("");
      if (m_championEmoLastParty) m_championEmoLastParty->gameObject().SetActive(false);
    }
  }
  for (const auto& sword : m_championSwords)
    if (sword) sword->SetColor(color);
  // A skin without a picture of its own falls back to the one for none; the decorations follow the
  // same rule.
  if (m_bannerImg) m_bannerImg->SetSprite(m_bannerSprite[eSkin] ? m_bannerSprite[eSkin] : m_bannerSprite[Skin::none]);
  for (const auto& deco : m_decoImage)
    if (deco) deco->SetSprite(m_decoSprites[eSkin] ? m_decoSprites[eSkin] : m_decoSprites[Skin::none]);
  // The rewards, the change handlers and the ranking all belong to the result party, so without
  // one there is nothing more to do.
  if (!result) return;
  InitRewardTab(*result);
  const engine::Ref<SpecialEventPopup> self(this);
  // Assigned, not added: calling this again replaces the handler instead of stacking a second one,
  // so a change rebuilds its page once.
  result->m_onRankChangeDlg = [self](int nRank) {
    if (self) self->ReloadRewardTab(nRank);
  };
  result->m_onStepChangeDlg = [self](int nStep) {
    if (self) self->ReloadStepTab(nStep);
  };
  AskRanking(RankingTab::top10);
}

// Writes the header's time text: the time left while the party runs, otherwise the time until it
// starts. It runs on the timer in Update and also right after a refill, so a new party's time
// shows without waiting for the next tick. It changes texts only; which header is visible is
// decided in SetCurrentPartyInfos.
void SpecialEventPopup::UpdateRemainTime() {
  const PartyManager::PartyInfoPtr current = PartyManager::instance()->GetCurrentParty();
  const std::uint32_t nNow = UtcNow();
  if (current && current->IsPartyRunning(nNow)) {
    if (!m_remainTimeTxt) return;
    m_remainTimeTxt->SetText(quest_screens::LocalisedWith(
        "str_specialEvent_RemainTime", "%VALUE%", MV_Tools::GetTimeString(current->GetRemainTime(nNow), false)));
    const PartyManager::PartyDataPtr model = PartyManager::GetPartyData(current->m_sPartyModelId);
    const engine::Color color = m_remainTimeFontColors[TypeOf(model.get())];
    // An alpha of 0 stands for a type with no colour set, which then uses the label's own colour
    // that Build stored under none.
    m_remainTimeTxt->SetColor(color.a > 0 ? color : m_remainTimeFontColors[PartyType::none]);
    return;
  }
  if (!m_nextPartyRemainTimeTxt) return;
  // With no current party the text is cleared, so an old countdown does not remain on screen.
  m_nextPartyRemainTimeTxt->SetText(current ? quest_screens::LocalisedWith("str_specialEvent_NextTime", "%VALUE%",
                                                                           GameConstants::TimeToStringWithDay(
                                                                               current->GetTimeUntilStart(nNow), false))
                                            : "");
}

// Looks the party up again because the score handler passes only the number, while the text key
// also depends on the party's type.
void SpecialEventPopup::SetCurrentScore(int nScore) {
  const PartyManager::PartyInfoPtr current = PartyManager::instance()->GetCurrentParty();
  const PartyManager::PartyDataPtr model = current ? PartyManager::GetPartyData(current->m_sPartyModelId) : nullptr;
  if (m_currentScoreTxt)
    m_currentScoreTxt->SetText(quest_screens::LocalisedWith(
        "str_specialEvent_currentVictory_" + TypeName(TypeOf(model.get())), "%VALUE%", std::to_string(nScore)));
}

void SpecialEventPopup::InitInfoHeader(const PartyData* model, PartyInfo& party) {
  const PartyType eType = TypeOf(model);
  if (m_partyDescTxt) m_partyDescTxt->SetText(Localised("str_specialEvent_PartyType_" + TypeName(eType)));
  if (eType == PartyType::champion && m_championImg)
    m_championImg->SetSprite(Customisation::GetEmoticone(party.GetParam("sEmoticoneId").value_or("")));
  // Exactly the castle of this type is left active; the loop also turns off the one shown for an
  // earlier party.
  for (PartyType e : qvEnumValueList<PartyType>)
    if (m_partyInfoCastleImage[e]) m_partyInfoCastleImage[e]->SetActive(e == eType);
  SetCurrentScore(party.m_nPlayerScore);
  const engine::Ref<SpecialEventPopup> self(this);
  // The handler replaces any earlier one on this party and updates the score text alone, without
  // rebuilding a page.
  party.m_onScoreChangeDlg = [self](int nScore) {
    if (self) self->SetCurrentScore(nScore);
  };
  UpdateRemainTime();
}

// Fills the infos page for a running party. The champion's emote, name and title are written only
// for that type, from the party's parameters; a missing parameter is read as an empty string.
void SpecialEventPopup::InitInfosTab(const PartyData* model, const PartyInfo& party, engine::Color color) {
  const PartyType eType = TypeOf(model);
  for (PartyType e : qvEnumValueList<PartyType>)
    if (m_infoPartyTabGameObject[e]) m_infoPartyTabGameObject[e]->SetActive(e == eType);
  if (m_partyLongDescTxt) m_partyLongDescTxt->SetText(Localised("str_events_" + TypeName(eType) + "Desc"));
  if (eType == PartyType::champion) {
    if (m_championEmo)
      m_championEmo->SetSprite(Customisation::GetEmoticone(party.GetParam("sEmoticoneId").value_or("")));
    if (m_championName) {
      m_championName->SetText(Localised(party.GetParam("sNameTxtId").value_or("")));
      m_championName->SetColor(color);
    }
    if (m_championTitle) m_championTitle->SetText(Customisation::GetTitle(party.GetParam("sTitleId").value_or("")));
  }
  // The step comes from the party here, whereas ReloadStepTab passes the new value it was given.
  AddStepCells(party, party.m_nPlayerStep, eType);
}

// Adds at most two cells, the last step and the next one, after what the container already holds.
void SpecialEventPopup::AddStepCells(const PartyInfo& party, int nPlayerStep, PartyType eType) {
  engine::Transform* container = tabContainer(Tab::infos);
  const std::optional<PartyData::StepList>& steps = party.GetPartySteps();
  if (container == nullptr || !steps) return;
  const special_event::InfoTabSteps indices =
      special_event::InfoTabStepIndices(static_cast<int>(steps->size()), nPlayerStep);
  for (int nIndex : {indices.nLast, indices.nNext}) {
    // A negative index means there is no such step, for instance when the player has none behind
    // or none ahead.
    if (nIndex < 0) continue;
    engine::GameObject* object = context().scene().Instantiate(m_eventInfoItemPrefab, container);
    // nPlayerStep works as the number of steps reached: with 3, the cell for index 2 is coloured
    // as reached and the one for index 3 is not. Neither stands out in this list, so the highlight
    // is none.
    if (auto* cell = object != nullptr ? object->GetComponent<SpecialEventInfoItem>() : nullptr)
      cell->Setup((*steps)[static_cast<std::size_t>(nIndex)], nIndex < nPlayerStep,
                  SpecialEventInfoItem::InfoHighlightType::none, eType);
  }
}

// Fills the part of the infos page shown when no party is running, from the result party: its
// goal, a picture and, if the player was ranked, a summary.
void SpecialEventPopup::InitInfosPartyEndedTab(const PartyData* model, const PartyInfo& party, engine::Color color) {
  const PartyType eType = TypeOf(model);
  if (m_goalLastParty) {
    m_goalLastParty->SetText(Localised("str_specialEvent_PartyType_" + TypeName(eType)));
    m_goalLastParty->SetColor(color);
  }
  if (m_championEmoLastParty) {
    // Turned on again here because SetCurrentPartyInfos hides it when there is no result party.
    m_championEmoLastParty->gameObject().SetActive(true);
    // A champion party shows that champion's emote; the other types have a fixed picture of their
    // own.
    m_championEmoLastParty->SetSprite(eType == PartyType::champion
                                          ? Customisation::GetEmoticone(party.GetParam("sEmoticoneId").value_or(""))
                                          : m_partyTypeSprites[eType]);
  }
  // A rank of -1 means the player has no place in that party, so the whole result block is hidden
  // rather than filled with a meaningless position.
  const bool bRanked = party.m_nPlayerRank != -1;
  if (m_lastPartyResultRoot) m_lastPartyResultRoot->SetActive(bRanked);
  if (!bRanked || !m_lastPartyResult) return;
  // The two placeholders are filled one after the other: the rank first, then the score in the
  // text that results.
  m_lastPartyResult->SetText(
      quest_screens::Replaced(quest_screens::LocalisedWith("str_result_resume_" + TypeName(eType), "%RANK%",
                                                           MV_Tools::GetPositionText(party.m_nPlayerRank)),
                              "%VALUE%", std::to_string(party.m_nPlayerScore)));
}

// Adds one line per rank range of the party. A party without ranks, or a template without the
// container, leaves the page as it is.
void SpecialEventPopup::InitRewardTab(const PartyInfo& party) {
  engine::Transform* container = tabContainer(Tab::rewards);
  const std::optional<PartyData::RewardList>& ranks = party.GetPartyRanks();
  if (container == nullptr || !ranks) return;
  // Used in parallel with the ranges: firsts[n] is the first rank of range n, so the two lists
  // must have the same length.
  const std::vector<int> firsts = special_event::RangeFirstRanks(*ranks);
  for (std::size_t n = 0; n < ranks->size(); ++n) {
    engine::GameObject* object = context().scene().Instantiate(m_eventRankLinePrefab, container);
    if (auto* line = object != nullptr ? object->GetComponent<SpecialEventRankLine>() : nullptr)
      line->Setup((*ranks)[n], party.m_nPlayerRank, firsts[n]);
  }
}

void SpecialEventPopup::ReloadStepTab(int nPlayerStep) {
  // Emptied even if no current party is found afterwards, so the page does not keep cells that no
  // longer apply.
  DestroyChildren(Tab::infos);
  const PartyManager::PartyInfoPtr current = PartyManager::instance()->GetCurrentParty();
  if (!current) return;
  const PartyManager::PartyDataPtr model = PartyManager::GetPartyData(current->m_sPartyModelId);
  // Uses the step handed over by the change handler, so the cells do not depend on the party's own
  // field having been updated yet.
  AddStepCells(*current, nPlayerStep, TypeOf(model.get()));
}

// The rank passed in is not used: the lines are rebuilt from the party's m_nPlayerRank, which must
// therefore already hold the new value when the handler runs.
void SpecialEventPopup::ReloadRewardTab(int) {
  DestroyChildren(Tab::rewards);
  if (const PartyManager::PartyInfoPtr result = PartyManager::instance()->GetResultAciveParty()) InitRewardTab(*result);
}

// --- Template ------------------------------------------------------------------------------------

std::vector<std::string> SpecialEventPopup::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_noPartyRoot", m_noPartyRoot);
  RequireField(missing, "m_partyRoot", m_partyRoot);
  RequireField(missing, "m_nextPartyRemainTimeTxt", m_nextPartyRemainTimeTxt);
  RequireField(missing, "m_championImg", m_championImg);
  RequireField(missing, "m_partyDescTxt", m_partyDescTxt);
  RequireField(missing, "m_remainTimeTxt", m_remainTimeTxt);
  RequireField(missing, "m_currentScoreTxt", m_currentScoreTxt);
  for (const TabInfo& tab : kTabs) {
    // A missing field is reported once per tab under the same name, so the list does not tell
    // which tab lacks it.
    RequireField(missing, "m_tabTransform", m_tabTransform[tab.eTab]);
    RequireField(missing, "m_tabContainer", m_tabContainer[tab.eTab]);
    RequireField(missing, "m_tabButtons", tabButton(tab.eTab));
  }
  for (const RankingTabInfo& tab : kRankingTabs) RequireField(missing, "m_rankingButtons", rankingButton(tab.eTab));
  RequireField(missing, "m_eventInfoItemPrefab", !m_eventInfoItemPrefab.empty());
  RequireField(missing, "m_eventRankLinePrefab", !m_eventRankLinePrefab.empty());
  RequireField(missing, "m_rankedPlayerPrefab", !m_rankedPlayerPrefab.empty());
  RequireField(missing, "m_stepListPopupPrefab", !m_stepListPopupPrefab.empty());
  RequireField(missing, "m_rankingWaitIcon", m_rankingWaitIcon);
  RequireField(missing, "m_rankingGridLayoutGroup", m_rankingGridLayoutGroup);
  RequireField(missing, "m_partyLongDescTxt", m_partyLongDescTxt);
  RequireField(missing, "m_partyTabRoot", m_partyTabRoot);
  RequireField(missing, "m_noPartyTabRoot", m_noPartyTabRoot);
  RequireField(missing, "m_championEmo", m_championEmo);
  RequireField(missing, "m_championName", m_championName);
  RequireField(missing, "m_championTitle", m_championTitle);
  RequireField(missing, "m_championEmoLastParty", m_championEmoLastParty);
  RequireField(missing, "m_goalLastParty", m_goalLastParty);
  RequireField(missing, "m_lastPartyResult", m_lastPartyResult);
  RequireField(missing, "m_lastPartyResultRoot", m_lastPartyResultRoot);
  RequireField(missing, "m_stepListButton", m_stepListButton);
  for (PartyType e : qvEnumValueList<PartyType>) RequireField(missing, "m_partyTypeSprites", m_partyTypeSprites[e]);
  // Only the picture for none is required, because the other skins fall back to it.
  RequireField(missing, "m_bannerSprite", m_bannerSprite[Skin::none]);
  RequireField(missing, "m_decoSprites", m_decoSprites[Skin::none]);
  return missing;
}

void SpecialEventPopup::Build(engine::GameObject& root) {
  const SceneData& data = quest_screens::Data();
  // Must run first: it makes the panel that is looked up by name below and used without a null
  // test.
  MainPlacePopup::BuildPanel(root, IMainPlaceMenu::placeBatiment::castle);
  auto& popup = root.AddComponent<SpecialEventPopup>();
  popup.m_placeBatimentPopup = IMainPlaceMenu::placeBatiment::castle;
  popup.m_sCloseSound = kCloseSound;
  popup.m_eventInfoItemPrefab = SpecialEventInfoItem::kTemplateName;
  popup.m_eventRankLinePrefab = SpecialEventRankLine::kTemplateName;
  popup.m_rankedPlayerPrefab = SpecialEventRankedPlayer::kTemplateName;
  popup.m_stepListPopupPrefab = SpecialEventStepsList::kTemplateName;
  engine::GameObject& panel = root.transform().Find("Panel")->gameObject();
  const float fWidth = data.Float("SpecialEvent.Width", 900);

  // Banner and decorations by skin, behind the title.
  engine::GameObject& banner =
      hud_widgets::Child(panel, "Banner", {0, data.Float("SpecialEvent.BannerY", 620)}, {fWidth, 160});
  popup.m_bannerImg = &hud_widgets::AddImage(banner);
  // Moved to the front of the child list so that it is drawn behind the title that the panel
  // already holds.
  banner.transform().SetSiblingIndex(0);
  for (int n = 0; n < 2; ++n) {
    engine::GameObject& deco =
        hud_widgets::Child(panel, "Deco" + std::to_string(n), {(n == 0 ? -1.f : 1.f) * 420, 560}, {120, 160});
    popup.m_decoImage.emplace_back(&hud_widgets::AddImage(deco));
  }
  for (Skin e : qvEnumValueList<Skin>) {
    popup.m_bannerSprite[e] = shop_views::LoadSprite("UI/SpecialEvent/Banner_" + std::string(qvEnumName(e)), 160);
    popup.m_decoSprites[e] = shop_views::LoadSprite("UI/SpecialEvent/Deco_" + std::string(qvEnumName(e)), 160);
  }

  // The header: the running party, or the time until the next one.
  const float fHeaderY = data.Float("SpecialEvent.HeaderY", 430);
  engine::GameObject& header = hud_widgets::Child(panel, "PartyHeader", {0, fHeaderY}, {fWidth, 200});
  popup.m_partyRoot = &header;
  for (PartyType e : qvEnumValueList<PartyType>) {
    // All the castles share one place on the left; InitInfoHeader leaves a single one active. With
    // a width of 900 they cover -440 to -260, clear of the texts, which start at -240.
    engine::GameObject& castle =
        hud_widgets::Child(header, "Castle_" + TypeName(e), {-fWidth / 2 + 100, 0}, {180, 180});
    hud_widgets::AddImage(castle).SetSprite(shop_views::LoadSprite("UI/SpecialEvent/Castle_" + TypeName(e), 180));
    popup.m_partyInfoCastleImage[e] = &castle;
  }
  popup.m_championImg =
      &hud_widgets::AddImage(hud_widgets::Child(header, "Champion", {-fWidth / 2 + 100, 0}, {120, 120}));
  popup.m_partyDescTxt = &hud_widgets::AddRichLabel(header, "PartyDesc", {100, 60}, {fWidth - 220, 60});
  popup.m_remainTimeTxt = &hud_widgets::AddRichLabel(header, "RemainTime", {100, 0}, {fWidth - 220, 60});
  popup.m_currentScoreTxt = &hud_widgets::AddRichLabel(header, "Score", {100, -60}, {fWidth - 220, 60});
  engine::GameObject& noHeader = hud_widgets::Child(panel, "NoPartyHeader", {0, fHeaderY}, {fWidth, 200});
  popup.m_noPartyRoot = &noHeader;
  hud_widgets::AddRichLabel(noHeader, "NoParty", {0, 40}, {fWidth, 70}).SetText(Localised("str_specialEvent_noParty"));
  popup.m_nextPartyRemainTimeTxt = &hud_widgets::AddRichLabel(noHeader, "NextTime", {0, -40}, {fWidth, 70});
  // Has to follow the creation of the label, whose starting colour is kept here as the default for
  // types without one.
  popup.m_remainTimeFontColors[PartyType::none] = popup.m_remainTimeTxt->color();
  popup.m_remainTimeFontColors[PartyType::champion] = engine::Color::FromBytes(226, 2, 26);
  popup.m_remainTimeFontColors[PartyType::gold] = engine::Color::FromBytes(241, 147, 0);
  popup.m_remainTimeFontColors[PartyType::maxPoints] = engine::Color::FromBytes(141, 4, 105);

  // The tab buttons and their pages.
  const float fTabsY = data.Float("SpecialEvent.TabsY", 270);
  const engine::Vector2 vTab{data.Float("SpecialEvent.TabWidth", 280), data.Float("SpecialEvent.TabHeight", 110)};
  const engine::Vector2 vPage{fWidth, data.Float("SpecialEvent.PageHeight", 1000)};
  const float fPageY = data.Float("SpecialEvent.PageY", -280);
  for (std::size_t n = 0; n < std::size(kTabs); ++n) {
    const TabInfo& tab = kTabs[n];
    // The middle tab sits at 0. With a tab width of 280 the centres are -300, 0 and 300, so the
    // row takes 880 of the default 900.
    auto& button = hud_widgets::AddButton(panel, std::string(tab.sName) + "Tab",
                                          {(static_cast<float>(n) - 1) * (vTab.x + 20), fTabsY}, vTab);
    hud_widgets::AddLabel(button.gameObject(), "Label", {0, 0}, vTab).SetText(Localised(tab.sTitleKey));
    popup.m_tabButtons[n] = &button;
    // The pages share one position and size, so only one may be active at a time; SelectTab sees
    // to that.
    popup.m_tabTransform[tab.eTab] = &hud_widgets::Child(panel, std::string(tab.sName) + "Page", {0, fPageY}, vPage);
  }
  // The column layout shared by the steps and the rank lines. Children are not stretched, so each
  // cell keeps the size its own template gives it.
  const auto vertical = [&data](engine::GameObject& object) {
    auto& layout = object.AddComponent<engine::ui::VerticalLayoutGroup>();
    layout.SetChildAlignment(engine::ui::TextAnchor::UpperCenter);
    layout.SetChildForceExpand(false, false);
    layout.SetSpacing(data.Float("SpecialEvent.CellSpacing", 16));
  };

  // Infos: the running party's kind, champion and steps; or the last party's result.
  engine::GameObject& infos = *popup.m_tabTransform[Tab::infos];
  engine::GameObject& partyTab = hud_widgets::StretchedChild(infos, "PartyTab");
  popup.m_partyTabRoot = &partyTab;
  for (PartyType e : qvEnumValueList<PartyType>) {
    engine::GameObject& object =
        hud_widgets::Child(partyTab, "Type_" + TypeName(e), {0, vPage.y / 2 - 60}, {fWidth, 100});
    hud_widgets::AddImage(object, engine::Color::Clear());
    popup.m_infoPartyTabGameObject[e] = &object;
  }
  // On a page 1000 high the blocks follow downwards without overlap: the description covers 490 to
  // 350, the champion 340 to 160, the steps 110 to -310 and the button -375 to -485.
  popup.m_partyLongDescTxt = &hud_widgets::AddRichLabel(partyTab, "LongDesc", {0, vPage.y / 2 - 80}, {fWidth, 140});
  engine::GameObject& champion = hud_widgets::Child(partyTab, "ChampionBlock", {0, vPage.y / 2 - 250}, {fWidth, 180});
  popup.m_championEmo =
      &hud_widgets::AddImage(hud_widgets::Child(champion, "Emote", {-fWidth / 2 + 100, 0}, {150, 150}));
  popup.m_championName = &hud_widgets::AddRichLabel(champion, "Name", {80, 40}, {fWidth - 300, 70});
  popup.m_championTitle = &hud_widgets::AddRichLabel(champion, "Title", {80, -40}, {fWidth - 300, 60});
  for (int n = 0; n < 2; ++n)
    popup.m_championSwords.emplace_back(&hud_widgets::AddImage(hud_widgets::Child(
        champion, "Sword" + std::to_string(n), {(n == 0 ? -1.f : 1.f) * (fWidth / 2 - 40), 0}, {60, 160})));
  // Room for the two cells that AddStepCells can add: two of 180 with a spacing of 16 make 376 of
  // the 420 available.
  engine::GameObject& steps = hud_widgets::Child(partyTab, "Steps", {0, -100}, {fWidth, 420});
  vertical(steps);
  popup.m_tabContainer[Tab::infos] = &steps;
  const engine::Vector2 vStepButton{400, 110};
  popup.m_stepListButton = &hud_widgets::AddButton(partyTab, "StepListButton", {0, -vPage.y / 2 + 70}, vStepButton);
  hud_widgets::AddLabel(popup.m_stepListButton->gameObject(), "Label", {0, 0}, vStepButton)
      .SetText(Localised("str_specialEvent_stepList"));
  // Covers the same area as the party tab; ShowPartyState keeps just one of the two active.
  engine::GameObject& noPartyTab = hud_widgets::StretchedChild(infos, "NoPartyTab");
  popup.m_noPartyTabRoot = &noPartyTab;
  hud_widgets::AddRichLabel(noPartyTab, "LastParty", {0, vPage.y / 2 - 80}, {fWidth, 80})
      .SetText(Localised("str_specialEvent_lastParty"));
  popup.m_championEmoLastParty = &hud_widgets::AddImage(hud_widgets::Child(noPartyTab, "Emote", {0, 220}, {200, 200}));
  popup.m_goalLastParty = &hud_widgets::AddRichLabel(noPartyTab, "Goal", {0, 60}, {fWidth, 80});
  // A separate object around the text, so the result can be hidden for an unranked player while
  // the goal and picture stay.
  engine::GameObject& result = hud_widgets::Child(noPartyTab, "Result", {0, -80}, {fWidth, 160});
  popup.m_lastPartyResultRoot = &result;
  popup.m_lastPartyResult = &hud_widgets::AddRichLabel(result, "Text", {0, 0}, {fWidth, 160});
  for (PartyType e : qvEnumValueList<PartyType>)
    popup.m_partyTypeSprites[e] = shop_views::LoadSprite("UI/SpecialEvent/PartyType_" + TypeName(e), 200);

  // Ranking: the three leaderboards, one grid that scrolls to the player's row.
  engine::GameObject& ranking = *popup.m_tabTransform[Tab::ranking];
  const engine::Vector2 vRankingTab{260, 100};
  for (std::size_t n = 0; n < std::size(kRankingTabs); ++n) {
    const RankingTabInfo& tab = kRankingTabs[n];
    auto& button =
        hud_widgets::AddButton(ranking, std::string(tab.sName) + "Button",
                               {(static_cast<float>(n) - 1) * (vRankingTab.x + 20), vPage.y / 2 - 60}, vRankingTab);
    hud_widgets::AddLabel(button.gameObject(), "Label", {0, 0}, vRankingTab).SetText(Localised(tab.sTitleKey));
    popup.m_rankingButtons[n] = &button;
  }
  // For a page 1000 high this runs from 370 down to -490, just below the ranking buttons, whose
  // lower edge is at 390.
  engine::GameObject& viewport = hud_widgets::Child(ranking, "Viewport", {0, -60}, {fWidth, vPage.y - 140});
  hud_widgets::AddImage(viewport, engine::Color::Clear());
  engine::GameObject& grid = hud_widgets::Child(viewport, "Grid", {0, 0}, {fWidth, vPage.y - 140});
  auto& gridLayout = grid.AddComponent<engine::ui::GridLayoutGroup>();
  gridLayout.SetCellSize({data.Float("RankedPlayer.Width", 860), data.Float("RankedPlayer.Height", 120)});
  gridLayout.SetSpacing({0, data.Float("SpecialEvent.RankingSpacing", 10)});
  // A single column, so each row moves the next one down by the cell height plus the spacing, 120
  // + 10 = 130 by default; OnLeaderBoardCbk hands these two values on to place the grid.
  gridLayout.SetConstraint(engine::ui::GridLayoutGroup::Constraint::FixedColumnCount, 1);
  popup.m_rankingGridLayoutGroup = &gridLayout;
  // The rows are children of the grid itself, so cleaning the ranking tab removes them without
  // touching the buttons or the wait icon.
  popup.m_tabContainer[Tab::ranking] = &grid;
  // Placed on the page beside the viewport, not in the grid, so it neither takes a row nor goes
  // away when the rows are cleared.
  engine::GameObject& wait = hud_widgets::Child(ranking, "WaitIcon", {0, 0}, {160, 160});
  hud_widgets::AddImage(wait).SetSprite(shop_views::LoadSprite("UI/SpecialEvent/Wait", 160));
  popup.m_rankingWaitIcon = &wait;

  // Rewards: one line per rank range.
  engine::GameObject& rewards = hud_widgets::StretchedChild(*popup.m_tabTransform[Tab::rewards], "Lines");
  vertical(rewards);
  popup.m_tabContainer[Tab::rewards] = &rewards;
  // The close button stays above the pages.
  panel.transform().Find("CloseButton")->SetAsLastSibling();
}
