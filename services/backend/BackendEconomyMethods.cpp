/*
 * Serves the calls that spend or earn a player's energy, gems, coins and jokers, move the tutorial
 * on, change the name and answer the regular poll. RegisterOn ties wire names to handlers.
 * Balances are items in the store, while the BackendEconomy record is a copy that a handler loads,
 * changes and must save for its changes to last. Energy is split over both: the item total, and
 * the record's nEnergyAnchor, the time from which the next point is counted. UseEnergy leaves a
 * launch in the store, and CancelBattle takes it back to know what to refund.
 */
#include "services/backend/BackendEconomyMethods.h"

#include <algorithm>

#include "account/design/MiniGameLevels.h"
#include "account/design/TutorialManager.h"
#include "account/game/BattleType.h"
#include "account/game/GameConstants.h"
#include "account/game/MiniGames.h"
#include "services/backend/BackendBattles.h"
#include "toolkit/qvDicTools.h"
#include "toolkit/qvUtf16.h"

namespace backend {

namespace {

using Type = GameItem::ItemType;
using Source = GameItem::ItemSource;

constexpr int kEnergyIndex = 0;
// Holding at least one of this custom item makes battles free, see IsFreeOfEnergy.
constexpr int kUnlimitedPackIndex = static_cast<int>(GameItem::CustoType::KidPack);
constexpr int kGems = static_cast<int>(GameItem::Currency::Real);
constexpr int kCoins = static_cast<int>(GameItem::Currency::Virtual);
// UseJoker reads this many entries of the client's list, as kinds 0 to 2, and ignores longer
// tails.
constexpr int kJokerKinds = 3;

}  // namespace

BackendEconomyMethods::BackendEconomyMethods(BackendDatabase& database, BackendAccountStore& store,
                                             BackendProgressMethods& progress, BackendFriendMethods& friends)
    : m_database(database), m_store(store), m_progress(progress), m_friends(friends), m_view(store) {}

// The registered lambdas hold a plain this pointer, so this object has to outlive the dispatcher's
// calls.
void BackendEconomyMethods::RegisterOn(BackendDispatcher& dispatcher) {
  using Handler = BackendResult (BackendEconomyMethods::*)(BackendCall&);
  const std::pair<const char*, Handler> methods[] = {
      {"user.addEnergy", &BackendEconomyMethods::AddEnergy},
      {"user.useEnergy", &BackendEconomyMethods::UseEnergy},
      {"user.cancelBattle", &BackendEconomyMethods::CancelBattle},
      {"user.updateName", &BackendEconomyMethods::UpdateName},
      {"user.changeName", &BackendEconomyMethods::ChangeName},
      {"user.updateTutorial", &BackendEconomyMethods::UpdateTutorial},
      {"user.useJoker", &BackendEconomyMethods::UseJoker},
      {"minigame.upgrade", &BackendEconomyMethods::UpgradeMiniGame},
      {"user.updateSituationAndCheckChange", &BackendEconomyMethods::Poll},
  };
  // The init capture copies the member pointer into the lambda, since the table it comes from is
  // gone when this returns.
  for (const auto& [sMethod, fnHandler] : methods)
    dispatcher.Register(sMethod, true,
                        [this, fnHandler = fnHandler](BackendCall& call) { return (this->*fnHandler)(call); });
}

// Whole points earned since the anchor, cut to the room left in the bar. If a point took 600
// seconds, 1500 seconds would owe 2, or 1 with a single place free. Nothing is stored here;
// Regenerate books the result.
int BackendEconomyMethods::EnergyDue(const BackendEconomy& economy, int nEnergy, std::int64_t nNow) {
  // Also covers a total above the cap and a clock behind the anchor, so the result is never
  // negative.
  if (nEnergy >= kEnergyMax || nNow <= economy.nEnergyAnchor) return 0;
  const std::int64_t nDue = (nNow - economy.nEnergyAnchor) / kSecondsPerEnergy;
  // The cut is made in 64 bits, before the cast, so a very long absence cannot overflow the int.
  return static_cast<int>(std::min<std::int64_t>(nDue, kEnergyMax - nEnergy));
}

// Length is counted in UTF-16 units, not in bytes or code points, and one refused character
// refuses the whole name.
bool BackendEconomyMethods::IsValidName(std::string_view sName) {
  std::size_t nUnits = 0;
  for (std::size_t i = 0; i < sName.size();) {
    const std::size_t nStart = i;
    const char32_t c = qvUtf16::DecodeUtf8(sName, i);
    // The decoder's replacement character also stands for bytes it could not read. Only a name
    // that really spells U+FFFD, as EF BF BD, gets past this test.
    if (c == qvUtf16::kReplacement && sName.substr(nStart, 3) != "\xEF\xBF\xBD") return false;
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
    // Bidirectional embeddings, overrides and isolates turn how the name and the text after it read.
    if ((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) return false;
    // A code point above U+FFFF takes a surrogate pair: "ab" followed by U+1F600 counts 4 units,
    // though it is 3 characters.
    nUnits += c >= 0x10000 ? 2 : 1;
  }
  return nUnits >= kNameMinLength && nUnits <= kNameMaxLength;
}

// Follows the next-step links from sFrom and tells whether sTo lies on them, so a report may skip
// steps. With A leading to B and B to C, A to C is accepted and C to A is not.
bool BackendEconomyMethods::IsTutorialAhead(const std::string& sFrom, const std::string& sTo) {
  TutorialManager::TutoDataPtr step = TutorialManager::GetTutoData(sFrom, true);
  // A step the table does not know can only end: nothing says where it leads.
  if (!step) return sTo.empty();
  // Bounded by the table, so a chain that loops cannot hold the request.
  for (std::size_t n = 0; step && n < TutorialManager::TUTOS_DICTIONARY().Count(); ++n) {
    // Compared before the lookup, so a target without an entry of its own, such as the empty id
    // that ends the tutorial, can still match.
    if (step->m_sNextTutorial == sTo) return true;
    step = TutorialManager::GetTutoData(step->m_sNextTutorial, true);
  }
  return false;
}

int BackendEconomyMethods::Energy(std::int32_t nUserId) const {
  return m_store.ItemTotal(nUserId, Type::Energy, kEnergyIndex);
}

// Adds to the stored total but changes the anchor only in the caller's record, which the caller
// has to save. A zero or negative amount does nothing.
void BackendEconomyMethods::GiveEnergy(std::int32_t nUserId, BackendEconomy& economy, int nAdd, Source eSource,
                                       std::int64_t nNow) {
  if (nAdd <= 0) return;
  m_store.AddItem(nUserId, Type::Energy, kEnergyIndex, eSource, nAdd);
  // Time does not count while the bar is full, so whatever part of a point had built up is
  // dropped.
  if (Energy(nUserId) >= kEnergyMax) economy.nEnergyAnchor = nNow;
}

// The refusal carries the inventory as it stands, so the client receives its real balances
// together with the error.
BackendResult BackendEconomyMethods::LackCurrency(std::int32_t nUserId, const char* sWhy) const {
  BackendResult refusal = BackendResult::Error(BackendError::LackCurrency, sWhy);
  refusal.params->Set("sInventory", m_store.Inventory(nUserId));
  return refusal;
}

// Turns elapsed time into energy, up to nAtMost points, and returns how many were given. The
// caller saves the record. Were a point worth 600 seconds, an anchor of 1000 and a clock at 2500
// would owe 2; with nAtMost at 1 the anchor moves to 1600 and the other 900 seconds still count.
int BackendEconomyMethods::Regenerate(std::int32_t nUserId, BackendEconomy& economy, int nAtMost, std::int64_t nNow) {
  // EnergyDue is never below 0, which std::clamp needs for its upper bound; a negative nAtMost
  // becomes 0.
  const int nGranted = std::clamp(nAtMost, 0, EnergyDue(economy, Energy(nUserId), nNow));
  if (nGranted > 0) {
    // Moved by the time paid for, not to the present, to keep the started point. It must precede
    // GiveEnergy, which may set the anchor to now for a full bar; adding afterwards would push it
    // into the future.
    economy.nEnergyAnchor += nGranted * kSecondsPerEnergy;
    GiveEnergy(nUserId, economy, nGranted, Source::Time, nNow);
  }
  return nGranted;
}

bool BackendEconomyMethods::IsTutorialBattleStep(const std::string& sTutoId) {
  // A step that ends with its battle plays one, against the instructor unless it says otherwise.
  const TutorialManager::TutoDataPtr step = TutorialManager::GetTutoData(sTutoId, true);
  return step && step->m_endTutorialType == TutorialManager::endTutorialType::endGame && step->m_bIsInstructorBattle;
}

// The taken mark is kept per step id, so moving on to another instructor step brings a new free
// battle.
bool BackendEconomyMethods::IsTutorialBattleDue(std::int32_t nUserId, const BackendEconomy& economy) const {
  return IsTutorialBattleStep(economy.sTutoId) && !m_store.TookTutorialBattle(nUserId, economy.sTutoId);
}

bool BackendEconomyMethods::IsFreeOfEnergy(std::int32_t nUserId, const BackendEconomy& economy) const {
  return IsTutorialBattleDue(nUserId, economy) || m_store.ItemTotal(nUserId, Type::Custom, kUnlimitedPackIndex) > 0;
}

BackendResult BackendEconomyMethods::AddEnergy(BackendCall& call) {
  // What the client asks for is only an upper bound: the server's clock and cap decide.
  BackendEconomy economy = m_store.Load(call.nUserId);
  const int nGranted = Regenerate(call.nUserId, economy, qvDicTools::GetValueInt32(call.params, "nAdd", 0), call.nNow);
  // The points are already in the store; the moved anchor must follow, or the same time would be
  // paid for again.
  if (nGranted > 0) m_store.Save(call.nUserId, economy);
  return BackendResult::Ok(JsonObject({{"nAdd", nGranted}, {"eSource", static_cast<int>(Source::Time)}}));
}

BackendResult BackendEconomyMethods::UseEnergy(BackendCall& call) {
  const int battleType = qvDicTools::GetValueInt32(call.params, "battleType", 0);
  // A range test, so it relies on normal being the lowest and tutorial the highest accepted value.
  // A missing battleType reads as 0.
  if (battleType < static_cast<int>(BattleType::normal) || battleType > static_cast<int>(BattleType::tutorial))
    return BackendResult::Error(BackendError::OperationDenied, "no such battle type");
  BackendEconomy economy = m_store.Load(call.nUserId);
  // What the clock owes is booked first, so that a bar full for a while cannot earn that while twice.
  Regenerate(call.nUserId, economy, kEnergyMax, call.nNow);
  // Both answers are taken before the step's battle is marked as taken further down, which would
  // change them.
  const bool bTutorialBattle = IsTutorialBattleDue(call.nUserId, economy);
  const bool bFree = IsFreeOfEnergy(call.nUserId, economy);
  // A tutorial battle outside a tutorial step is an ordinary one.
  const int nCost = bFree ? 0
                          : BackendBattles::BattleCost(battleType == static_cast<int>(BattleType::tutorial)
                                                           ? static_cast<int>(BattleType::normal)
                                                           : battleType);
  // Read before the charge, because the anchor test below compares the bar before and after it.
  const int nEnergy = Energy(call.nUserId);
  if (!m_store.Spend(call.nUserId, Type::Energy, kEnergyIndex, nCost))
    return LackCurrency(call.nUserId, "not enough energy");
  // A full bar starts counting from the moment it is drawn on.
  if (nEnergy >= kEnergyMax && nEnergy - nCost < kEnergyMax) economy.nEnergyAnchor = call.nNow;
  m_store.Save(call.nUserId, economy);
  // Keeps the charge and whether it was waived, which is what CancelBattle needs to undo the
  // launch.
  m_store.SetLaunch(call.nUserId, BackendLaunch{battleType, nCost, bFree});
  // The step's one free battle is this one, unless it is cancelled before it starts.
  if (bTutorialBattle) m_store.SetTutorialBattleTaken(call.nUserId, economy.sTutoId, true);
  return BackendResult::Ok(JsonObject({{"nUsedLifeCount", nCost}}));
}

BackendResult BackendEconomyMethods::CancelBattle(BackendCall& call) {
  // Only a launch no battle has taken yet is given back.
  const std::optional<BackendLaunch> launch = m_store.TakeLaunch(call.nUserId);
  if (!launch) return BackendResult::Error(BackendError::OperationDenied, "no battle launch to cancel");
  // The charge recorded at launch is returned, not a price worked out anew: 0 for a free battle,
  // for which GiveEnergy then does nothing.
  const int nRefund = launch->nCharge;
  BackendEconomy economy = m_store.Load(call.nUserId);
  if (launch->bFree && IsTutorialBattleStep(economy.sTutoId))
    m_store.SetTutorialBattleTaken(call.nUserId, economy.sTutoId, false);
  GiveEnergy(call.nUserId, economy, nRefund, Source::Unknown, call.nNow);
  m_store.Save(call.nUserId, economy);
  return BackendResult::Ok(JsonObject({{"nAdd", nRefund}, {"eSource", static_cast<int>(Source::Unknown)}}));
}

BackendResult BackendEconomyMethods::UpdateName(BackendCall& call) {
  const qvJsonValue name = qvDicTools::GetValue(call.params, "sName");
  // A value that is no string is a malformed call; a string that breaks the name rules is a denied
  // one.
  if (name.AsString() == nullptr) return BackendResult::Error(BackendError::GeneralError, "malformed parameters");
  const std::string sName = *name.AsString();
  if (!IsValidName(sName)) return BackendResult::Error(BackendError::OperationDenied, "not a name the game takes");
  m_database.SetName(call.nUserId, sName);
  return BackendResult::Ok(JsonObject({{"sPlayerName", sName}}));
}

BackendResult BackendEconomyMethods::ChangeName(BackendCall& call) {
  // Nothing is charged for a request that names no name the game takes.
  const qvJsonValue name = qvDicTools::GetValue(call.params, "sName");
  if (name.AsString() == nullptr) return BackendResult::Error(BackendError::GeneralError, "malformed parameters");
  if (!IsValidName(*name.AsString()))
    return BackendResult::Error(BackendError::OperationDenied, "not a name the game takes");
  if (!m_store.Spend(call.nUserId, Type::Currency, kGems, GameConstants::CHANGENAME_COST))
    return LackCurrency(call.nUserId, "a name change costs 100 gems");
  // UpdateName repeats both checks on the same parameters, so they cannot refuse once the gems are
  // spent.
  return UpdateName(call);
}

BackendResult BackendEconomyMethods::UpdateTutorial(BackendCall& call) {
  // A missing value reads as empty, the id of a finished tutorial, and is accepted only if
  // IsTutorialAhead finds that end.
  const std::string sStep = qvDicTools::GetValueString(call.params, "sCurrentTutorial", "");
  BackendEconomy economy = m_store.Load(call.nUserId);
  if (economy.sTutoId.empty()) return BackendResult::Error(BackendError::OperationDenied, "the tutorial is over");
  // A report sent again changes nothing.
  if (sStep == economy.sTutoId) return BackendResult::Ok(nullptr);
  if (!IsTutorialAhead(economy.sTutoId, sStep))
    return BackendResult::Error(BackendError::OperationDenied, "the tutorial only moves forward");
  economy.sTutoId = sStep;
  m_store.Save(call.nUserId, economy);
  return BackendResult::Ok(nullptr);
}

// The list holds a count per joker kind, by position. With one joker of each kind held, a report
// of 2, 1, 0, 5 takes 1, 1 and 0, skips the fourth entry and credits 2.
BackendResult BackendEconomyMethods::UseJoker(BackendCall& call) {
  const std::vector<int> uses =
      qvDicTools::GetValueListAsIntArray(call.params, "jokerUse").value_or(std::vector<int>{});
  int nPlayed = 0;
  for (int nKind = 0; nKind < kJokerKinds && nKind < static_cast<int>(uses.size()); ++nKind) {
    const int nHeld = m_store.ItemTotal(call.nUserId, Type::Joker, nKind);
    // Also turns a negative count into 0, so a report cannot ask Spend for a negative amount.
    const int nTaken = std::clamp(uses[static_cast<std::size_t>(nKind)], 0, nHeld);
    m_store.Spend(call.nUserId, Type::Joker, nKind, nTaken);
    nPlayed += nTaken;
  }
  // The jokers really played are what the client's report of them may count.
  m_progress.AddCredit(call.nUserId, Quests::QuestType::jokerUse, -1, nPlayed);
  return BackendResult::Ok(nullptr);
}

BackendResult BackendEconomyMethods::UpgradeMiniGame(BackendCall& call) {
  const int nMiniGame = qvDicTools::GetValueInt32(call.params, "nMiniGame", -1);
  // Must come first: the number is used as an index right below.
  if (!MiniGameCatalogue::IsMiniGame(nMiniGame))
    return BackendResult::Error(BackendError::OperationDenied, "no such mini-game");
  const int nLevel = m_store.MiniGameLevels(call.nUserId)[static_cast<std::size_t>(nMiniGame)];
  const MiniGameLevels::LevelList& levels = MiniGameLevels::GetLevels(nMiniGame);
  // Levels count from 0, so with 5 entries level 4 is the last and 4 + 1 >= 5 refuses.
  if (nLevel + 1 >= static_cast<int>(levels.size()))
    return BackendResult::Error(BackendError::OperationDenied, "the mini-game is at its top level");
  // The price stands with the level being reached: going from 0 to 1 costs what entry 1 says.
  const int nPrice = levels[static_cast<std::size_t>(nLevel + 1)].nPrice;
  if (!m_store.Spend(call.nUserId, Type::Currency, kCoins, nPrice))
    return LackCurrency(call.nUserId, "not enough coins");
  m_store.SetMiniGameLevel(call.nUserId, nMiniGame, nLevel + 1);
  m_progress.AddCredit(call.nUserId, Quests::QuestType::gameUpgrade, nMiniGame, nLevel + 1);
  return BackendResult::Ok(JsonObject({{"nMiniGameId", nMiniGame}, {"nLevel", nLevel + 1}, {"nCurrencyCost", nPrice}}));
}

BackendResult BackendEconomyMethods::Poll(BackendCall& call) {
  // Always a stamp (the client stops polling without one), the current offer (a missing one
  // withdraws it) and the quests' renewal time.
  const qvJsonListPtr newQuests = m_progress.RenewQuests(call.nUserId, call.nNow);
  // Loaded after RenewQuests, so the remaining time reflects anything a renewal stored.
  const BackendEconomy economy = m_store.Load(call.nUserId);
  // At least 1, so a clock at zero or below neither sends 0 nor wraps to a huge unsigned value.
  const auto nStamp = static_cast<std::uint32_t>(std::max<std::int64_t>(call.nNow, 1));
  qvJsonObjectPtr reply = JsonObject({{"lastUpdate", nStamp},
                                      {"userShopSpecialOffer", BackendAccountView::SpecialOffer(economy, call.nNow)},
                                      {"questsRemainTime", BackendAccountView::QuestsRemainTime(economy, call.nNow)}});
  // Polling is what makes a player count as online for friends.
  m_friends.NoteSeen(call.nUserId, call.nNow);
  // Only what is new: the client adds these quests and messages to those it has.
  if (!newQuests->empty()) reply->Set("quests", newQuests);
  if (qvJsonObjectPtr messages = BackendAccountView::Inbox(m_store, call.nUserId, true); !messages->Empty())
    reply->Set("message", messages);
  if (qvJsonObjectPtr friends = m_friends.Friends(call.nUserId, true, call.nNow); !friends->Empty())
    reply->Set("friends", friends);
  // Every invitation still waiting: the client replaces its list with this one.
  if (qvJsonListPtr duels = m_friends.PendingDuels(call.nUserId); !duels->empty()) reply->Set("duels", duels);
  return BackendResult::Ok(reply);
}

}  // namespace backend
