/*
 * Turns packed texts into player fields, turns the emote slots back into text, and keeps one
 * statistics record per mini-game. The texts nest several separators: in the mini-game and
 * customisation lists '|' parts the entries and ':' ends the leading number, while
 * DeserializeDatas parts its pairs with ';'. An entry that cannot be used is skipped, so the ones
 * after it are still read.
 */
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "account/player/GameItem.h"
#include "account/player/PackedText.h"
#include "account/player/PlayerData.h"
#include "engine/Log.h"
#include "toolkit/qvParseTools.h"

namespace {

std::optional<int> ReadInt(std::string_view sText) {
  int nValue = 0;
  if (qvParseTools::ReadInteger(sText, qvParseTools::NumberStyle::Integer, nValue) != qvParseTools::NumberStatus::Ok)
    return std::nullopt;
  return nValue;
}

// Owned-piece types by list: bit n stands for GameItem::CustoType n.
constexpr int BLASON_TYPES_MASK = 0x9A17;
constexpr int EMOTE_TYPES_MASK = 0x6060;
constexpr int TITLE_TYPES_MASK = 1 << static_cast<int>(GameItem::CustoType::Title);
constexpr int CUSTO_TYPE_COUNT = 16;

}  // namespace

void PlayerData::DeserializeMiniGame(std::string_view sMiniGame) {
  for (const std::string_view entry : PackedText::Split(sMiniGame, '|')) {
    const std::size_t nColon = entry.find(':');
    // Without a colon, substr takes the whole entry; the test below then rejects it before nColon
    // + 1 is used.
    const std::optional<int> nGame = ReadInt(entry.substr(0, nColon));
    // The backend never sends a malformed entry; one that is not a mini-game is skipped.
    if (nColon == std::string_view::npos || !nGame || !MiniGameCatalogue::IsMiniGame(*nGame)) {
      engine::LogWarning("Skipped mini-game entry \"" + std::string(entry) + "\"");
      continue;
    }
    // In 3:12#7 the game is 3 and the level 12; what follows '#' is not used. An empty level keeps
    // the present one, while an unreadable one becomes 0.
    const std::string_view sLevel = PackedText::Split(entry.substr(nColon + 1), '#').front();
    if (!sLevel.empty()) m_miniGameDatas[*nGame].nLevel = ReadInt(sLevel).value_or(0);
  }
}

void PlayerData::DeserializeCustom(std::string_view sCustom) {
  std::vector<std::string> blasons, titles, emotes;
  // The list an owned-piece type goes to; null for a type that is no piece.
  const auto listFor = [&](int nType) -> std::vector<std::string>* {
    // The range check comes before the shift, because shifting by a negative count is undefined.
    if (nType < 0 || nType >= CUSTO_TYPE_COUNT) return nullptr;
    // Type 5 gives 0x20, a bit set only in EMOTE_TYPES_MASK, so its ids go to the emotes.
    const int xType = 1 << nType;
    if ((xType & BLASON_TYPES_MASK) != 0) return &blasons;
    if ((xType & EMOTE_TYPES_MASK) != 0) return &emotes;
    if ((xType & TITLE_TYPES_MASK) != 0) return &titles;
    return nullptr;
  };
  // An empty text has no entries at all, which avoids a warning for a blank one. The three empty
  // lists still reach SetOwnedLists below.
  const std::vector<std::string_view> entries =
      sCustom.empty() ? std::vector<std::string_view>{} : PackedText::Split(sCustom, '|');
  for (const std::string_view entry : entries) {
    const std::size_t nColon = entry.find(':');
    const std::optional<int> nType = ReadInt(entry.substr(0, nColon));
    if (nColon == std::string_view::npos || !nType) {
      engine::LogWarning("Skipped customisation entry \"" + std::string(entry) + "\"");
      continue;
    }
    std::vector<std::string>* list = listFor(*nType);
    // A readable type that belongs to no list is normal, so it is skipped without a warning.
    if (list == nullptr) continue;
    // Entries of different types can feed the same list: 5:a;b followed by 6:c yields the emotes
    // a, b and c.
    for (const std::string_view sId : PackedText::Split(entry.substr(nColon + 1), ';'))
      if (!sId.empty()) list->emplace_back(sId);
  }
  m_customisation.SetOwnedLists(std::move(blasons), std::move(titles), std::move(emotes));
}

void PlayerData::DeserializeCollectionSteps(std::string_view sCollectionStep) {
  if (sCollectionStep.empty()) return;
  const std::vector<std::string_view> pieces = PackedText::Split(sCollectionStep, '|');
  // Pieces beyond the known collections are ignored, and collections without a piece keep their
  // step.
  for (std::size_t n = 0; n < pieces.size() && n < collectionsSteps().size(); ++n) {
    const auto eType = static_cast<CollectionData::CollectionType>(n);
    // The present step is the fallback, so an unreadable piece changes nothing: 2|x sets the first
    // collection to 2 and leaves the second.
    m_customisation.SetCollectionStep(eType, qvParseTools::ParseIntSafe(pieces[n], collectionsSteps()[n]));
  }
}

void PlayerData::SetEmoteSlots(const std::vector<std::string_view>& pieces) {
  OwnedCustomisation::EmoticoneSlots sSlots;
  // Every slot is overwritten: a missing piece empties its slot, and surplus pieces are dropped.
  for (std::size_t n = 0; n < sSlots.size(); ++n)
    sSlots[n] = n < pieces.size() ? std::string(pieces[n]) : std::string();
  m_customisation.SetEmoticoneSlots(std::move(sSlots));
}

// Unknown keys are ignored. Numbers are parsed with the present value as fallback, so an
// unreadable one keeps what the player had.
void PlayerData::ApplyDataPair(std::string_view sKey, std::string_view sValue) {
  if (sKey == "xMiniGameTuto")
    m_xMiniGameTutoDone = qvParseTools::ParseIntSafe(sValue, m_xMiniGameTutoDone);
  else if (sKey == "nEnergyMax")
    m_maxEnergy = qvParseTools::ParseIntSafe(sValue, m_maxEnergy);
  else if (sKey == "sEmoticones")
    SetEmoteSlots(PackedText::Split(sValue, '|'));
  else if (sKey == "sTitleId")
    m_customisation.SetTitleId(std::string(sValue));
  else if (sKey == "xTutoMask")
    m_xTutoDoneFlag = qvParseTools::ParseIntSafe(sValue, m_xTutoDoneFlag);
  else if (sKey == "sTutoId")
    m_sCurrentTutorial = sValue;
  else if (sKey == "xAvailableGame")
    m_xMiniGameAvailable = qvParseTools::ParseIntSafe(sValue, m_xMiniGameAvailable);
  else if (sKey == "sBlasonId")
    m_customisation.SetBlasonId(std::string(sValue));
}

void PlayerData::DeserializeDatas(std::string_view sData) {
  for (const std::string_view pair : PackedText::Split(sData, ';')) {
    const std::vector<std::string_view> parts = PackedText::Split(pair, ':');
    // Skips a piece without ':', such as the blank one after a closing ';'. Only the second part
    // is used as the value, so a value cannot itself contain ':'.
    if (parts.size() < 2) continue;
    ApplyDataPair(parts[0], parts[1]);
  }
  // Old accounts start on the first tutorial; the stored name tells a new player, not the
  // displayed one with its localised fallback.
  if (m_sCurrentTutorial == "TUTO_000" && IsNameEmpty()) {
    m_xMiniGameAvailable = MiniGameCatalogue::GetMiniGameFlag(MiniGames::BalloonDrill);
    m_sCurrentTutorial = "TUTO2_000";
  }
  engine::LogInfo("tuto : " + m_sCurrentTutorial);
}

void PlayerData::SetupMiniGameStats(const qvJsonListPtr& statsList) {
  // A null or short list still gives each mini-game a record: those past its end start from a null
  // dictionary.
  const std::size_t nCount = statsList ? statsList->size() : 0;
  for (std::size_t n = 0; n < m_miniGameStats.size(); ++n)
    m_miniGameStats[n].emplace(n < nCount ? (*statsList)[n].AsObject() : qvJsonObjectPtr());
}

MiniGameStats PlayerData::GetMiniGameStats(MiniGames miniGame) {
  const int nMiniGame = static_cast<int>(miniGame);
  // A number that is no mini-game gets a detached record, which keeps the index below within the
  // array.
  if (!MiniGameCatalogue::IsMiniGame(nMiniGame)) return MiniGameStats(nullptr);
  std::optional<MiniGameStats>& stats = m_miniGameStats[static_cast<std::size_t>(nMiniGame)];
  // Created in the array itself, so later calls return a copy of the same stored record.
  if (!stats) stats.emplace(nullptr);
  return *stats;
}

void PlayerData::UpdateStats(MiniGames miniGame, int nScore, bool bWin, const std::map<int, int>& dic) {
  // Without this check the update would go to the detached record and be lost.
  if (!MiniGameCatalogue::IsMiniGame(static_cast<int>(miniGame))) return;
  // The record wraps the mirror's own dictionary: the update lands in the mirror.
  GetMiniGameStats(miniGame).UpdateStats(nScore, bWin, dic);
}

std::string PlayerData::SerializeEmoticones() const {
  const std::array<std::string, EMOTE_SLOT_COUNT> sSlots = emoticonesId();
  // Uses the '|' that ApplyDataPair splits on. Empty slots keep their place, as in a||c. The three
  // slots are written out by hand, so this line must change along with EMOTE_SLOT_COUNT.
  return sSlots[0] + '|' + sSlots[1] + '|' + sSlots[2];
}
