// The reply handlers: each mirrors one kind of backend answer into the account data. They are
// installed in the manager's handler slots, so a test can still replace one.
#include <algorithm>
#include <utility>

#include "account/backend/NetworkBDDManager.h"
#include "account/game/BattleType.h"
#include "account/game/GameConstants.h"
#include "account/game/MiniGames.h"
#include "account/party/EventManager.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "account/progression/LevelUp.h"
#include "account/quests/Quests.h"
#include "account/shop/ShopManager.h"
#include "engine/Log.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvDicTools.h"

namespace {

using Handler = void (NetworkBDDManager::*)(const NetworkBDDManager::NetMessage&);
using RH = NetworkBDDManager::ReplyHandler;

// Pairs a slot with a member function that is not yet bound to an object, which lets the table
// below be constexpr; the object is added when the slot is filled.
struct HandlerEntry {
  RH eHandler;
  Handler pHandler;
};

// Calls fn once and before returning, so lambdas may capture locals by reference. Without a
// current host fn is skipped silently: the handlers still update the account, only the screen side
// is left out.
template <typename F>
void WithHost(F&& fn) {
  if (const auto host = IBackendClientHost::Current()) fn(*host);
}

// Dereferences the singleton with no null check, so the player data must exist before the first
// reply is handled.
PlayerData& Player() { return *PlayerData::instance(); }

// Numbers read from a reply index tables: one that names no member is logged and taken as the
// neutral member.
template <typename E>
E ReadEnum(int nValue, E eDefault, std::string_view sWhat) {
  // Test before the cast: the result goes straight to the inventory or the shop, which then
  // receive a declared member whatever number the reply held.
  if (qvEnumIsDefined<E>(nValue)) return static_cast<E>(nValue);
  engine::LogWarning("NetworkBDDManager: " + std::string(sWhat) + " " + std::to_string(nValue) + " is unknown");
  return eDefault;
}

}  // namespace

// Each row names its own slot, so the order of rows is free. A handler without a row leaves its
// slot empty, and its replies then change nothing in the account.
void NetworkBDDManager::InstallReplyHandlers() {
  static constexpr HandlerEntry kHandlers[] = {
      {RH::onUserLogin, &NetworkBDDManager::onUserLogin},
      {RH::onUserReset, &NetworkBDDManager::onUserReset},
      {RH::onUserContinueFacebook, &NetworkBDDManager::onUserContinueFacebook},
      {RH::onUserSetFacebook, &NetworkBDDManager::onUserSetFacebook},
      {RH::onFacebookUsersGet, &NetworkBDDManager::onFacebookUsersGet},
      {RH::onUserUpdateName, &NetworkBDDManager::onUserUpdateName},
      {RH::onUserDatasChange, &NetworkBDDManager::onUserDatasChange},
      {RH::onSaveTutorialMaskDone, &NetworkBDDManager::onSaveTutorialMaskDone},
      {RH::onAddEnergy, &NetworkBDDManager::onAddEnergy},
      {RH::onUseEnergy, &NetworkBDDManager::onUseEnergy},
      {RH::OnUpdateSituationAndCheckChange, &NetworkBDDManager::OnUpdateSituationAndCheckChange},
      {RH::onSearchFriend, &NetworkBDDManager::onSearchFriend},
      {RH::onAnswerMessage, &NetworkBDDManager::onAnswerMessage},
      {RH::onDuelRequest, &NetworkBDDManager::onDuelRequest},
      {RH::onShopBuyItem, &NetworkBDDManager::onShopBuyItem},
      {RH::onBattleCreate, &NetworkBDDManager::onBattleCreate},
      {RH::onBattleEndedTold, &NetworkBDDManager::onBattleEndedTold},
      {RH::onMiniGameCreated, &NetworkBDDManager::onMiniGameCreated},
      {RH::onScoreSetted, &NetworkBDDManager::onScoreSetted},
      {RH::onBattleEnded, &NetworkBDDManager::onBattleEnded},
      {RH::onBattleServerChange, &NetworkBDDManager::onBattleServerChange},
      {RH::onUpgradeMiniGame, &NetworkBDDManager::onUpgradeMiniGame},
      {RH::onQuestsCheckComplete, &NetworkBDDManager::onQuestsCheckComplete},
      {RH::onQuestsClaimReward, &NetworkBDDManager::onQuestsClaimReward},
      {RH::onQuestsCancel, &NetworkBDDManager::onQuestsCancel},
      {RH::onQuestsAddNew, &NetworkBDDManager::onQuestsAddNew},
      {RH::onUpdatePartyScore, &NetworkBDDManager::onUpdatePartyScore},
      {RH::onRankingGet, &NetworkBDDManager::onRankingGet},
      {RH::onPartyUpdateList, &NetworkBDDManager::onPartyUpdateList},
      {RH::onClaimLevelWin, &NetworkBDDManager::onClaimLevelWin},
      {RH::onLevelChange, &NetworkBDDManager::onLevelChange},
  };
  // The lambda copies the member pointer but keeps the raw this, so the installed handlers are
  // tied to this very manager object and must not be called after it is gone.
  for (const HandlerEntry& entry : kHandlers)
    SetReplyHandler(entry.eHandler,
                    [this, pHandler = entry.pHandler](const NetMessage& msg) { (this->*pHandler)(msg); });
}

// --- Shared steps ---------------------------------------------------------------------------------

void NetworkBDDManager::RefreshPlayerInventory(const NetMessage& msg) {
  // Used after a LackCurrency refusal: the reply brings the inventory as the backend holds it, and
  // it replaces the local one, whose purse had let the player try a purchase the backend would not
  // accept.
  Player().inventory().Deserialize(msg.GetParamString("sInventory").value_or(""));
  // The login's callback is reused to announce the new inventory. The name is empty here, unlike
  // after a login, so a listener must not take the player's name from this call.
  if (m_onEndUserGotCbk) m_onEndUserGotCbk(false, "");
}

// Shared by the replies that can advance the level's objectives: a finished battle and a quest
// check. A reply without the dictionary leaves the progression as it is.
void NetworkBDDManager::CheckProgressionUpdate(const NetMessage& msg) {
  const qvJsonObjectPtr update = msg.GetParamDictionary("progressionUpdate");
  if (!update) return;
  // The key occurs twice on purpose: the outer progressionUpdate is a dictionary, and the list of
  // changes sits inside it under the same name, next to levelComplete, which counts as false when
  // absent.
  Player().levelInfos().UpdateProgression(qvDicTools::GetValueList(update, "progressionUpdate"),
                                          qvDicTools::GetValueBool(update, "levelComplete", false));
}

// The text is looked up inside the lambda, so nothing is translated when there is no host to show
// it.
void NetworkBDDManager::ShowInfo(std::string_view sTextKey) {
  WithHost([&](IBackendClientHost& host) {
    host.ShowInfoPopup(qvLanguageManager::instance()->GetString(std::string(sTextKey)));
  });
}

// The order matters: the start-up state moves on when the account is ready, so the flag must be
// down before that state is entered, or it could go on with the old account. The id of -1 makes
// bLoggedIn() false meanwhile.
void NetworkBDDManager::ReenterInitState() {
  Player().isReady(false);
  m_nUserId = -1;
  WithHost([](IBackendClientHost& host) { host.EnterInitState(); });
}

// --- Login ----------------------------------------------------------------------------------------

void NetworkBDDManager::onUserLogin(const NetMessage& msg) {
  // The queue has cleared the login-sent flag before any handler runs.
  if (msg.HasError()) return;
  // The second argument has no effect: UpdateUser leaves that parameter unnamed and fills the
  // account the same way for either value.
  UpdateUser(msg, true);
}

// Rebuilds the whole account from a successful login reply. It relies on m_nUserId having been
// stored before the handler runs, since the id is read from the field and not from the message.
void NetworkBDDManager::UpdateUser(const NetMessage& msg, bool /*bOverwrite*/) {
  PlayerData& player = Player();
  // The user id and the poll's stamp are already kept by the queue (KeepSessionFields).
  const std::string sName = msg.GetParamString("sPlayerName").value_or("");
  player.SetName(sName);
  // Kept for bNewUser(). The player's own bIsNewPlayer flag, set at the end, is wider: it is also
  // true for a returning user whose tutorial still stands at TUTO2_000.
  m_bNewUser = msg.GetParamBool("bNewUser");
  // Only a non-empty inventory replaces the local one. The other texts below are passed on even
  // when the reply lacks them, as empty strings.
  if (const auto sInventory = msg.GetParamString("sInventory"); sInventory && !sInventory->empty())
    player.inventory().Deserialize(*sInventory);
  player.nPlayerId(m_nUserId);
  player.DeserializeMiniGame(msg.GetParamString("sMinigame").value_or(""));
  player.DeserializeCustom(msg.GetParamString("sCustom").value_or(""));
  player.DeserializeCollectionSteps(msg.GetParamString("collectionStep").value_or(""));
  player.DeserializeDatas(msg.GetParamString("sUserDatas").value_or(""));
  player.inboxMessages(msg.GetParamDictionary("message"));
  player.friendsDictionnary(msg.GetParamDictionary("friends"));
  player.SetupMiniGameStats(msg.GetParamList("minigameStats"));
  player.SetupQuests(msg.GetParamList("quests"), msg.GetParamInt32("questsRemainTime"));
  PartyManager::instance()->SetupParty(msg.GetParamList("party"));
  EventManager::instance()->SetupEvent(msg.GetParamList("events"));
  // The flag is true here, where the level is loaded, and false in onClaimLevelWin, where it has
  // just been gained.
  player.SetPlayerLevel(msg.GetParamInt32("nPlayerLevel"), true);
  player.levelInfos().SetupLevel(msg.GetParamDictionary("progression"));
  player.playerShopData().Setup(msg.GetParamDictionary("userShop"));
  player.playerShopData().SetupSpecialOffer(msg.GetParamDictionary("userShopSpecialOffer"));
  player.sFriendCode(msg.GetParamString("friendCode").value_or(""));
  player.freeAds(msg.GetParamBool("freeAds"));
  player.RefreshEnergyTimer();
  // Listeners run when the account's fields are filled but before it is saved and marked ready, so
  // they must not depend on isReady.
  if (m_onEndUserGotCbk) m_onEndUserGotCbk(false, sName);
  player.InternalSave();
  // The start-up state moves on as soon as it sees the account ready: everything else comes first.
  player.bIsNewPlayer(m_bNewUser || player.sCurrentTutorial() == "TUTO2_000");
  player.isReady(true);
}

// A refused reset keeps the account and the session; a successful one goes back through the
// start-up state, which logs in afresh.
void NetworkBDDManager::onUserReset(const NetMessage& msg) {
  if (msg.HasError()) return;
  ReenterInitState();
}

void NetworkBDDManager::onUserContinueFacebook(const NetMessage& msg) {
  // Comes before the error test: a refusal must take the mask away too, or the player would stay
  // locked behind it.
  WithHost([](IBackendClientHost& host) { host.HideWaitingMask(); });
  if (msg.HasError()) return;
  ReenterInitState();
}

// Restarts from the start-up state without ReenterInitState, so the user id and the ready flag
// keep their values here.
void NetworkBDDManager::onLevelChange(const NetMessage& msg) {
  if (msg.HasError()) return;
  WithHost([](IBackendClientHost& host) { host.EnterInitState(); });
}

// --- Social network -------------------------------------------------------------------------------

// --- Profile --------------------------------------------------------------------------------------

void NetworkBDDManager::onUserUpdateName(const NetMessage& msg) {
  // Answers both user.updateName and user.changeName. The LackCurrency test is split around the
  // callback: the inventory is corrected before the screen reacts, and the popup comes after the
  // screen has its field back.
  if (msg.HasError()) {
    // The name screens wait behind the waiting mask: every refusal must give them their field back.
    if (msg.eError == RequestError::LackCurrency) RefreshPlayerInventory(msg);
    // Runs for every error, not just for missing currency; a return placed above it would leave
    // the name screen waiting.
    if (m_onChangeNameFailCbk) m_onChangeNameFailCbk();
    if (msg.eError == RequestError::LackCurrency) ShowInfo("str_shop_nogems");
    return;
  }
  // The name comes from the reply, so the account takes what the backend answered with rather than
  // what the screen holds. It is saved before the callback, which can then read it from the
  // player.
  Player().SetName(msg.GetParamString("sPlayerName").value_or(""));
  Player().InternalSave();
  if (m_onUserUpdateNameCbk) m_onUserUpdateNameCbk();
}

void NetworkBDDManager::onUserDatasChange(const NetMessage& msg) {
  if (msg.HasError()) return;
  // The two flags are tested separately, so one reply may advance both quests, each by 1. The -1
  // stands where onUpgradeMiniGame passes a mini-game id.
  if (msg.GetParamBool("bBlasonChange")) Quests::CheckQuestsComplete(Quests::QuestType::blasonChange, -1, 1);
  if (msg.GetParamBool("bTitleChange")) Quests::CheckQuestsComplete(Quests::QuestType::titleChange, -1, 1);
}

void NetworkBDDManager::onSaveTutorialMaskDone(const NetMessage& msg) {
  if (msg.HasError()) return;
  // The flag is read from the reply, so a tutorial step is marked here only after the backend has
  // accepted it.
  Player().FlagTutoDone(msg.GetParamInt32("xTutoFlag"));
}

// --- Poll -----------------------------------------------------------------------------------------

void NetworkBDDManager::OnUpdateSituationAndCheckChange(const NetMessage& msg) {
  // A refused or failed poll carries only what it sent: it must not withdraw the special offer
  // or zero the quest timer. The stamp is kept by the queue itself.
  if (msg.HasError()) return;
  PlayerData& player = Player();
  // A poll reply may carry any subset of these parts. Messages, friends and duels are touched only
  // when present, so an absent part keeps its local state.
  if (const auto messages = msg.GetParamDictionary("message")) player.UpdateMessage(messages);
  if (const auto friends = msg.GetParamDictionary("friends")) player.UpdateFriends(friends);
  if (const auto duels = msg.GetParamList("duels")) player.SetDuels(duels);
  // Presence is not enough for the shop: without bNew set to true the local shop data stays
  // untouched.
  if (const auto userShop = msg.GetParamDictionary("userShop");
      userShop && qvDicTools::GetValueBool(userShop, "bNew", false))
    player.playerShopData().Update(userShop);
  // Unlike the parts above, the special offer and the quests are passed on even when the reply
  // lacks them, which is why the error return at the top has to stay ahead of these calls.
  player.playerShopData().UpdateSpecialOffer(msg.GetParamDictionary("userShopSpecialOffer"));
  player.AddNewQuests(msg.GetParamList("quests"), msg.GetParamInt32("questsRemainTime"));
}

// --- Friends and messages -------------------------------------------------------------------------

void NetworkBDDManager::onSearchFriend(const NetMessage& msg) {
  if (msg.HasError()) return;
  // Without a waiting screen the reply is dropped before it is read, so an unknown error number is
  // not logged either.
  if (!m_onFriendResearch) return;
  // The range test treats the enumeration as running without gaps from none, 0, to
  // friendAlreadyAsk, 5. A 5 goes through unchanged, while a 9 is logged and becomes invalidCode.
  int nError = msg.GetParamInt32("error");
  if (nError < static_cast<int>(PlayerData::RequestFriendError::none) ||
      nError > static_cast<int>(PlayerData::RequestFriendError::friendAlreadyAsk)) {
    // The search screen picks its text by this number.
    engine::LogWarning("NetworkBDDManager: friend search error " + std::to_string(nError) + " is unknown");
    nError = static_cast<int>(PlayerData::RequestFriendError::invalidCode);
  }
  // Also called when the search found an error, so the listener must look at the number before it
  // uses aInfo.
  m_onFriendResearch(nError, msg.GetParamDictionary("aInfo"));
}

void NetworkBDDManager::onAnswerMessage(const NetMessage& msg) {
  // Only an answer the backend took removes the message; a refused one stays in the inbox.
  if (msg.HasError()) return;
  // A reply without msgKey removes nothing, since there is no way to tell which message was
  // answered.
  if (const auto sMsgKey = msg.GetParamString("msgKey")) Player().RemoveMessage(*sMsgKey);
}

void NetworkBDDManager::onDuelRequest(const NetMessage& msg) {
  // A refused request has no duel on the backend to play; the player may ask again.
  if (msg.HasError()) {
    // Takes back the duel noted with the host, so that it does not linger after the refusal.
    WithHost([](IBackendClientHost& host) { host.ClearDuelRequest(); });
    return;
  }
  // The duel is recorded before the launch below, so its ids are in place when the battle starts.
  // If the launch is turned down, the record is cleared again, since no battle will use it.
  WithHost([&](IBackendClientHost& host) {
    host.SetDuelInfo(true, msg.GetParamInt32("nDuelId"), msg.GetParamInt32("nOpponentId"));
  });
  if (!Player().CheckAndLaunchBattle(BattleType::friendly))
    WithHost([](IBackendClientHost& host) { host.ClearDuelRequest(); });
}

// --- Battle ---------------------------------------------------------------------------------------

void NetworkBDDManager::onBattleCreate(const NetMessage& msg) {
  // A refused creation is answered too: the battle then knows that no id will come.
  if (msg.HasError()) {
    // The true marks the failure and -1 fills the place of the id, so a listener must test the
    // flag first.
    if (m_onBattleCreatedCbk) m_onBattleCreatedCbk(true, -1);
    return;
  }
  const int nId = msg.GetParamInt32("id");
  const int nPartyGamePlayed = msg.GetParamInt32("partyGamePlayed");
  // For a champion battle, type 2, the backend's count replaces the local one instead of adding to
  // it, so the same reply handled twice does no harm. A count of -1 leaves the party alone. This
  // precedes the callback, which then sees the new count.
  if (msg.GetParamInt32("battleType") == 2 && nPartyGamePlayed != -1)
    if (const auto party = PartyManager::instance()->GetCurrentParty()) party->m_nGamePlayed = nPartyGamePlayed;
  if (m_onBattleCreatedCbk) m_onBattleCreatedCbk(false, nId);
}

void NetworkBDDManager::onMiniGameCreated(const NetMessage& msg) {
  // Each creation gets its answer, refused or not: the rounds' answers come in the order asked.
  if (m_onMiniGameCreatedCbk) m_onMiniGameCreatedCbk(msg.HasError(), msg.HasError() ? -1 : msg.GetParamInt32("id"));
}

// Serves battle.setScore and battle.setScoreAndStats: either reply carries the mask of playable
// mini-games, which is passed to the player.
void NetworkBDDManager::onScoreSetted(const NetMessage& msg) {
  if (msg.HasError()) return;
  Player().UpdateAvailableGame(msg.GetParamInt32("xAvailableGame"));
}

// Nothing of this reply is mirrored; currency won in a battle is credited by onBattleEndedTold.
void NetworkBDDManager::onBattleEnded(const NetMessage& /*msg*/) {}

void NetworkBDDManager::onBattleServerChange(const NetMessage& msg) {
  if (msg.HasError()) return;
  // Here -1 means that no mini-game is running and becomes nullopt, so the host need not know the
  // marker: 42 is passed as 42, -1 as no value.
  const int nMiniGameId = msg.GetParamInt32("currentMiniGameId");
  WithHost([&](IBackendClientHost& host) {
    host.SetBattleWebIds(msg.GetParamInt32("id"), nMiniGameId == -1 ? std::nullopt : std::optional<int>(nMiniGameId));
  });
}

// Applies three independent parts: progression, the event's currency and the bonus. With currency
// naming Virtual, eventCurrency 50 and bonusCurrency 10, the purse gets two entries, 50 from
// EndBattle and 10 from PartyEvent.
void NetworkBDDManager::onBattleEndedTold(const NetMessage& msg) {
  if (msg.HasError()) return;
  CheckProgressionUpdate(msg);
  PlayerInventory& inventory = Player().inventory();
  // The reply names the currency by text, so it is turned into the enumeration first. A missing or
  // empty name means no event reward, and the bonus below is still examined.
  if (const auto sCurrency = msg.GetParamString("currency"); sCurrency && !sCurrency->empty()) {
    // A name that is no currency would add to no real purse: skip it.
    if (const auto eCurrency = qvEnumFromName<GameItem::Currency>(*sCurrency))
      inventory.AddItemValue(GameItem::ItemType::Currency, static_cast<int>(*eCurrency),
                             msg.GetParamInt32("eventCurrency"), GameItem::ItemSource::EndBattle, true);
    else
      engine::LogWarning("NetworkBDDManager: battle reward in unknown currency " + *sCurrency);
  }
  // The bonus has no name of its own and goes to the Virtual purse; zero or a negative number adds
  // nothing.
  if (const int nBonus = msg.GetParamInt32("bonusCurrency"); nBonus > 0)
    inventory.AddItemValue(GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Virtual), nBonus,
                           GameItem::ItemSource::PartyEvent, true);
}

// --- Energy ---------------------------------------------------------------------------------------

void NetworkBDDManager::onAddEnergy(const NetMessage& msg) {
  // Also handles user.cancelBattle, whose reply gives energy back. Both replies therefore need
  // nAdd, and eSource to say where the energy came from.
  if (msg.HasError()) return;
  // An amount of zero or less is ignored. An unknown source does not cost the player the energy:
  // it is credited under Unknown after a log line.
  if (const int nAdd = msg.GetParamInt32("nAdd"); nAdd > 0)
    Player().inventory().AddItemValue(
        GameItem::ItemType::Energy, 0, nAdd,
        ReadEnum(msg.GetParamInt32("eSource"), GameItem::ItemSource::Unknown, "item source"), true);
}

void NetworkBDDManager::onUseEnergy(const NetMessage& msg) {
  if (msg.HasError()) return;
  // The number of lives comes from the reply, so a refused request costs the player none.
  Player().UseLife(msg.GetParamInt32("nUsedLifeCount"));
}

// --- Shop and collection --------------------------------------------------------------------------

void NetworkBDDManager::onShopBuyItem(const NetMessage& msg) {
  // Success runs the transaction, LackCurrency corrects the inventory and informs the player, and
  // other errors change no item. No branch returns, because the last line has to run for each
  // outcome.
  if (msg.eError == RequestError::None) {
    // A list that cannot be read counts as empty, so the transaction still goes ahead with what
    // the other list holds.
    auto itemsGet = GameItem::FromDictionaryList(msg.GetParamList("aItemsGet")).value_or(std::vector<GameItem>{});
    auto itemsSpend = GameItem::FromDictionaryList(msg.GetParamList("aItemsSpend")).value_or(std::vector<GameItem>{});
    // The shop entry has room for one price, so it shows the first item spent, or none for a
    // purchase that spent nothing. The transaction itself receives the complete list.
    std::optional<GameItem> price;
    if (!itemsSpend.empty()) price = itemsSpend.front();
    ShopManager::ShopInfo shopInfo(msg.GetParamString("sItemId").value_or(""), "", itemsGet, price,
                                   msg.GetParamString("sTextId").value_or(""), GameItem::UniquePurchase::None, 0, "",
                                   {});
    ShopManager::instance()->DoTransaction(
        itemsSpend, itemsGet,
        ReadEnum(msg.GetParamInt32("eUniqueId"), GameItem::UniquePurchase::None, "one-time purchase"), shopInfo);
  } else if (msg.eError == RequestError::LackCurrency) {
    RefreshPlayerInventory(msg);
    // The mini-game screen's failure callback serves shop refusals too, so its listener may be
    // called without any upgrade having been asked for.
    if (m_onMiniGameUpdateFailCbk) m_onMiniGameUpdateFailCbk();
    ShowInfo("str_shop_nogems");
  }
  // Runs after success and after every error alike; moved into a branch, it would leave purchases
  // behind from the other outcomes.
  Player().ClearPurchases();
}

void NetworkBDDManager::onUpgradeMiniGame(const NetMessage& msg) {
  // Hidden before the result is examined, so that no early return below can leave the mask up.
  WithHost([](IBackendClientHost& host) { host.HideWaitingMask(); });
  // The text speaks of coins because an upgrade is paid from the Virtual purse, as the deduction
  // below shows; purchases from the Real purse use the gems text.
  if (msg.eError == RequestError::LackCurrency) {
    RefreshPlayerInventory(msg);
    if (m_onMiniGameUpdateFailCbk) m_onMiniGameUpdateFailCbk();
    ShowInfo("str_shop_nocoins");
    return;
  }
  if (msg.HasError()) return;
  const int nMiniGameId = msg.GetParamInt32("nMiniGameId");
  const int nLevel = msg.GetParamInt32("nLevel");
  // The level is set and the cost taken before the callback, so a screen that redraws from the
  // player's data shows both new values.
  Player().SetMiniGameLevel(nMiniGameId, nLevel);
  Player().inventory().RemoveItemValue(GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Virtual),
                                       msg.GetParamInt32("nCurrencyCost"), true);
  if (m_onMiniGameUpdateCbk) m_onMiniGameUpdateCbk(nMiniGameId, nLevel);
  // Passes the level reached as the value, where the other quest checks in these handlers pass 1.
  // It comes after the update, so the quest code sees the upgraded game.
  Quests::CheckQuestsComplete(Quests::QuestType::gameUpgrade, nMiniGameId, nLevel);
}

// --- Quests ---------------------------------------------------------------------------------------

void NetworkBDDManager::onQuestsCheckComplete(const NetMessage& msg) {
  if (msg.HasError()) return;
  // Handles the single and the array form of the quest check alike: the quests are updated first,
  // then the level's objectives if the reply brings any.
  Player().UpdateQuests(msg.GetParamList("questUpdate"));
  CheckProgressionUpdate(msg);
}

void NetworkBDDManager::onQuestsClaimReward(const NetMessage& msg) {
  if (msg.HasError()) return;
  const int nQuestId = msg.GetParamInt32("nQuestId");
  // The reward is read from the local quest, since the reply names only its id. An id no longer in
  // the list ends the handler, so a second reply for the same quest pays nothing.
  const Quests::QuestRunning* quest = Player().GetQuestRunning(nQuestId);
  if (!quest) return;
  const Quests::QuestData& data = quest->data();
  Player().inventory().AddItemValue(data.m_rewardType, data.m_nRewardIndex, data.rewardValue(),
                                    GameItem::ItemSource::Quest, true);
  // Must follow the payment: quest and data refer to the player's running quest, which may be gone
  // once it is removed.
  Player().RemoveQuest(nQuestId);
  // Claiming a reward counts itself towards quests that ask for completed quests. The claimed one
  // has left the list by now and cannot be advanced by its own claim.
  Quests::CheckQuestsComplete(Quests::QuestType::questComplete, -1, 1);
}

void NetworkBDDManager::onQuestsCancel(const NetMessage& msg) {
  if (msg.HasError()) return;
  Player().RemoveQuest(msg.GetParamInt32("nQuestId"));
}

void NetworkBDDManager::onQuestsAddNew(const NetMessage& msg) {
  // Tested before the general error return, which would otherwise swallow the one refusal that the
  // player is told about here.
  if (msg.eError == RequestError::LackCurrency) {
    RefreshPlayerInventory(msg);
    ShowInfo("str_shop_nogems");
    return;
  }
  if (msg.HasError()) return;
  Player().AddNewQuests(msg.GetParamList("quests"), msg.GetParamInt32("questsRemainTime"));
  // The price is the client's own constant, not a field of the reply as it is for an upgrade, so
  // it has to match what the backend charges.
  Player().inventory().RemoveItemValue(GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Real),
                                       GameConstants::ASKNEWQUEST_COST, true);
}

// --- Parties --------------------------------------------------------------------------------------

void NetworkBDDManager::onRankingGet(const NetMessage& msg) {
  if (msg.HasError()) return;
  const qvJsonListPtr leaderBoard = msg.GetParamList("leaderBoard");
  // The board is stored before the callback, so a listener that asks the party manager finds the
  // same list it was handed.
  PartyManager::instance()->currentLeaderBoard(leaderBoard);
  if (m_onLeaderBoard) m_onLeaderBoard(leaderBoard, msg.GetParamInt32("boardPos"));
}

void NetworkBDDManager::onUpdatePartyScore(const NetMessage& msg) {
  if (msg.HasError()) return;
  // Takes the party's new score and ranks from the reply; the leader board itself is left to
  // onRankingGet below.
  PartyManager::instance()->UpdatePartyScore(msg.GetParamInt32("nPartyId"), msg.GetParamInt32("nScore"),
                                             msg.GetParamInt32("nRanking"), msg.GetParamInt32("nPreviousRanking"),
                                             msg.GetParamInt32("nLevel"));
  // The reply also carries the ranking fields, so the same message is handed on as if it answered
  // a ranking request. The board is declared valid only afterwards, once it is stored.
  onRankingGet(msg);
  WithHost([](IBackendClientHost& host) { host.SetLeaderBoardValid(); });
}

void NetworkBDDManager::onPartyUpdateList(const NetMessage& msg) {
  if (msg.HasError()) return;
  // Parties and events arrive in one reply and are refreshed together, through the update calls
  // rather than the setup calls that the login uses.
  PartyManager::instance()->UpdateParty(msg.GetParamList("party"));
  EventManager::instance()->UpdateEvent(msg.GetParamList("events"));
}

// --- Level ----------------------------------------------------------------------------------------

void NetworkBDDManager::onClaimLevelWin(const NetMessage& msg) {
  // Precedes the error test, so a refused claim gives the screen back as well.
  WithHost([](IBackendClientHost& host) { host.HideWaitingMask(); });
  if (msg.HasError()) return;
  PlayerData& player = Player();
  const int nLevel = msg.GetParamInt32("nLevel");
  player.SetPlayerLevel(nLevel, false);
  const auto itemsGet = GameItem::FromDictionaryList(msg.GetParamList("aItemsGet")).value_or(std::vector<GameItem>{});
  player.inventory().GiveRewards(itemsGet, "", "", "", true);
  // Must be read before UpdateAvailableGame overwrites it; taken later, both masks would be equal
  // and no mini-game would count as new.
  const int xBefore = player.xMiniGameAvailable();
  const int xAvailable = msg.GetParamInt32("xAvailableGame");
  player.UpdateAvailableGame(xAvailable);
  player.levelInfos().UpdateNewLevelInfos(nLevel, msg.GetParamList("objectives"));
  std::vector<int> unlocked;
  // Collects the bits set now but not before. With 3 before and 7 now, 7 & ~3 is 4, so game 2 is
  // new; a bit that vanished is ignored. The shift needs miniGameCount to stay below the bit width
  // of int.
  for (int nGame = 0; nGame < MiniGameCatalogue::miniGameCount; ++nGame)
    if ((xAvailable & ~xBefore) & (1 << nGame)) unlocked.push_back(nGame);
  // The quests popup is closed before the unlocked games are announced. When nothing is new, the
  // popup stays and the player's earlier list is not overwritten with an empty one.
  if (!unlocked.empty()) {
    WithHost([](IBackendClientHost& host) { host.HideQuestsPopup(); });
    player.miniGamesUnlocked(std::move(unlocked));
  }
  // Comes last, so a tutorial that ends on gaining a level finds the level, the rewards and the
  // unlocked games already in place.
  player.CheckEndTutorial(TutorialManager::endTutorialType::levelGet);
}
