/*
 * Turns each TUTORIAL element into a TutorialData, stored by id in file order, and looks steps up
 * by id or by condition. LoadXml reads into a local table and moves it into the instance last, so
 * an error keeps the previous steps. Both lookups first ask the registered ITutorialPlayer whether
 * the step may be shown, and go straight to the table when none is registered.
 */
#include "account/design/TutorialManager.h"

#include <array>

#include "account/design/DesignTable.h"
#include "account/design/ITutorialPlayer.h"
#include "toolkit/xml/qvXmlReader.h"

namespace {

using MiniGames = MiniGames;

// The hub's buildings in the order of their bits (the main-place menu's placeBatiment).
constexpr std::array<std::string_view, 9> BUILDING_NAMES = {"castle", "quests",  "post",    "home",       "collection",
                                                            "shop",   "options", "friends", "progression"};

// The index in BUILDING_NAMES is the bit number, so reordering that array changes the meaning of
// each mask.
int BuildingBit(std::string_view sName) {
  for (std::size_t i = 0; i < BUILDING_NAMES.size(); ++i)
    if (BUILDING_NAMES[i] == sName) return static_cast<int>(i);
  return 0;  // an unknown word counts as the castle
}

// "1|0|2" gives 1, 0, 2, while a piece that is no integer raises. An absent attribute stays
// distinct from a list, so callers can tell that the step sets nothing.
std::optional<std::vector<int>> ReadIntList(const qvXmlReader& xr, std::string_view sAttr) {
  const std::optional<std::string> sText = xr.GetAttribute(sAttr);
  if (!sText) return std::nullopt;
  std::vector<int> values;
  for (std::string_view sPiece : DesignTable::Split(*sText, "|")) values.push_back(DesignTable::ParseInt(sPiece));
  return values;
}

std::optional<std::vector<MiniGames>> ReadMiniGameList(const qvXmlReader& xr, std::string_view sAttr) {
  const std::optional<std::string> sText = xr.GetAttribute(sAttr);
  if (!sText) return std::nullopt;
  return TutorialManager::TutorialData::GenerateMiniGameList(*sText);
}

}  // namespace

// "castle|quests|shop" sets bits 0, 1 and 5, which is 35. "none" has its meaning only as the whole
// text: in "none|shop" it is an unknown word and sets the castle's bit, giving 33.
int TutorialManager::TutorialData::GenerateMask(std::string_view sTxt) {
  // -1 has every bit set, so a test of any building's bit succeeds.
  if (sTxt.empty()) return -1;
  if (sTxt == "none") return 0;
  int xMask = 0;
  for (std::string_view sPiece : DesignTable::Split(sTxt, "|")) xMask |= 1 << BuildingBit(sPiece);
  return xMask;
}

// An empty text means no highlight here, whereas GenerateMask takes it as every building.
// "jokers|upgradeButton" sets bits 2 and 5, which is 36.
int TutorialManager::TutorialData::GenerateHighlightMask(std::string_view sTxt) {
  if (sTxt.empty() || sTxt == "none") return 0;
  int xMask = 0;
  for (std::string_view sPiece : DesignTable::Split(sTxt, "|")) {
    const tutorialHighlight eBit = qvEnumFromName<tutorialHighlight>(sPiece).value_or(tutorialHighlight::miniGameStats);
    xMask |= 1 << static_cast<int>(eBit);
  }
  return xMask;
}

// A name given twice appears twice in the list, unlike in the masks, where repeats merge.
std::vector<MiniGames> TutorialManager::TutorialData::GenerateMiniGameList(std::string_view sTxt) {
  std::vector<MiniGames> miniGames;
  for (std::string_view sPiece : DesignTable::Split(sTxt, "|"))
    miniGames.push_back(qvEnumFromName<MiniGames>(sPiece).value_or(MiniGames::BalloonDrill));
  return miniGames;
}

// The defaults come from the field initialisers of the fresh TutorialData, so an absent attribute
// leaves its field as the header declares it. The reader is const and stays on the element, which
// lets ReadTable carry on from there.
TutorialManager::TutorialData TutorialManager::TutorialData::Read(const qvXmlReader& xr) {
  TutorialData data;
  data.m_xMainPlaceButtonMask = GenerateMask(xr.GetAttribute("mainPlaceButton", ""));
  data.m_xMainPlaceButtonInteractableMask = GenerateMask(xr.GetAttribute("mainPlaceInteractableButton", ""));
  data.m_xHighlightMask = GenerateHighlightMask(xr.GetAttribute("highlight", ""));
  // An enum attribute must give a defined member or the whole table is rejected; the words of the
  // masks and mini-game lists fall back to a default instead.
  data.m_popupAnchor = DesignTable::GetAttributeEnum(xr, "mainPlacePopupAnchor", data.m_popupAnchor);
  data.m_handAnchor = DesignTable::GetAttributeEnum(xr, "handAnchor", data.m_handAnchor);
  data.m_tutoCondition = DesignTable::GetAttributeEnum(xr, "condition", data.m_tutoCondition);
  data.m_tutoEndFlag = DesignTable::GetAttributeEnum(xr, "tutoEndFlag", data.m_tutoEndFlag);
  data.m_sPopupTxt = xr.GetAttribute("mainPlacePopupText", "");
  data.m_sQuestId = xr.GetAttribute("forcedQuest", "");
  data.m_vPos = xr.GetAttributeVector3(data.m_vPos);
  data.m_bAllowMessage = xr.GetAttributeBool("bAllowMessage", data.m_bAllowMessage);
  data.m_tipPosition = DesignTable::GetAttributeEnum(xr, "popupTipPosition", data.m_tipPosition);
  data.m_nBotDifficulty = ReadIntList(xr, "botDifficulty");
  data.m_bMiniGameTuto = xr.GetAttributeBool("bMiniGameTuto", data.m_bMiniGameTuto);
  data.m_bSave = xr.GetAttributeBool("bSave", data.m_bSave);
  data.m_bHasInstructor = xr.GetAttributeBool("bHasInstructor", data.m_bHasInstructor);
  data.m_endTutorialType = DesignTable::GetAttributeEnum(xr, "endTuto", data.m_endTutorialType);
  data.m_validationAction = DesignTable::GetAttributeEnum(xr, "validationAction", data.m_validationAction);
  // Kept as plain text and not matched against the other steps, which may stand later in the file;
  // GetTutoData answers null for an id that is not there.
  data.m_sNextTutorial = xr.GetAttribute("nextTuto", "");
  data.m_bPlayButtonEnable = xr.GetAttributeBool("bEnablePlayButton", data.m_bPlayButtonEnable);
  data.m_bPlayButtonVisible = xr.GetAttributeBool("bPlayButtonVisible", data.m_bPlayButtonVisible);
  data.m_bMainPlaceFtueIntro = xr.GetAttributeBool("bMainPlaceFtueIntro", data.m_bMainPlaceFtueIntro);
  data.m_bIsInstructorBattle = xr.GetAttributeBool("bIsInstructorBattle", data.m_bIsInstructorBattle);
  data.m_bUpdateProgression = xr.GetAttributeBool("bUpdateProgression", data.m_bUpdateProgression);
  data.m_bSpecialVsIntro = xr.GetAttributeBool("specialVsIntro", data.m_bSpecialVsIntro);
  data.m_bShowObjectiveEndGame = xr.GetAttributeBool("bShowObjectiveEndGame", data.m_bShowObjectiveEndGame);
  data.m_nRoundCount = xr.GetAttributeInt("roundCount", data.m_nRoundCount);
  data.m_bPopupBlockInput = xr.GetAttributeBool("bPopupBlockInput", data.m_bPopupBlockInput);
  data.m_bForcePopupShown = xr.GetAttributeBool("bForcePopupShown", data.m_bForcePopupShown);
  data.m_bShowConfigBtn = xr.GetAttributeBool("bShowConfigBtn", data.m_bShowConfigBtn);
  data.m_nWelcomePackAlert = xr.GetAttributeInt("welcomePackAlert", data.m_nWelcomePackAlert);
  data.m_miniGames = ReadMiniGameList(xr, "miniGames");
  data.m_miniGamesUnlock = ReadMiniGameList(xr, "miniGameUnlock");
  return data;
}

void TutorialManager::Init() { LoadXml(DesignTable::LoadResourceText(RESOURCE_PATH)); }

// There is no final check as in the bot table: an empty text loads as a table without steps, and
// the lookups then find nothing. Steps handed out earlier stay valid, since their holders share
// ownership.
void TutorialManager::LoadXml(std::string_view sXml) {
  TutorialManager table;
  DesignTable::Read(RESOURCE_PATH, sXml, [&](qvXmlReader& xr) { table.ReadTable(xr); });
  *instance() = std::move(table);
}

void TutorialManager::ReadTable(qvXmlReader& xr) {
  while (xr.Read()) {
    if (!xr.IsNodeElement() || xr.Name() != "TUTORIAL") continue;
    std::string sId = xr.GetAttribute("sId", "");
    // Skipped before TutorialData::Read, so a malformed value in a step without an id raises
    // nothing.
    if (sId.empty()) continue;
    // Checked before Add, which would only answer false for a repeat, and while sId still holds
    // its text for the message.
    DesignTable::Require(!m_tutos.Contains(sId), "two steps have the sId '" + sId + "'");
    m_tutos.Add(std::move(sId), TutorialData::Read(xr));
  }
}

TutorialManager::TutoDataPtr TutorialManager::GetTutoData(std::string_view sId, bool AllowNewPlayer) {
  if (sId.empty()) return nullptr;
  // With AllowNewPlayer the player is not consulted at all.
  if (!AllowNewPlayer) {
    const std::shared_ptr<ITutorialPlayer> player = ITutorialPlayer::Current();
    if (player && player->bIsNewPlayer()) return nullptr;
  }
  return instance()->m_tutos.Find(sId);
}

std::pair<std::string, TutorialManager::TutoDataPtr> TutorialManager::GetTutoData(tutoCondition _tutocondition) {
  const std::shared_ptr<ITutorialPlayer> player = ITutorialPlayer::Current();
  // A done flag ends the lookup before the table is searched.
  if (player && player->IsTutoFlagDone(static_cast<int>(_tutocondition))) return {"", nullptr};
  // Steps without a condition attribute hold none, so asking for none finds the first of those.
  // The returned pair has its own copy of the id and a share in the step, so it outlives a reload.
  for (const auto& [sId, data] : instance()->m_tutos)
    if (data->m_tutoCondition == _tutocondition) return {sId, data};
  return {"", nullptr};
}
