/*
 * Describes the backend's remote calls at compile time, so that a call is looked up by indexing a
 * constexpr array, with no map to build or search. A RequestMethod value is the index of its row
 * in METHODS; Info returns that row and WireName its name. The row's ReplyHandler is an index as
 * well, into the client's array of handler slots, so a reply finds its function in two steps.
 * Position alone links a value to its row, so both lists must be edited at the same place; the
 * assertions at the end stop the build when the two ends drift apart.
 */
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The backend's remote methods as one immutable table: number, wire name, the reply handler that
// answers it and whether it survives a login. The backend client sends from it and the local
// stand-in registers from it, so both sides always agree on the 47 names.
class NetworkBDDMethods {
 public:
  // Values follow from position: UserLogin is 1, UserUseEnergy 12 and DebugAddLog 47. A value
  // inserted in the middle renumbers those after it, and its row has to go to the same place in
  // METHODS.
  enum class RequestMethod : int {
    None = 0,
    UserLogin,
    UserReset,
    UserSetFacebook,
    UserContinueFacebook,
    UserGetFacebookuserProfile,
    UserUpdateName,
    UserChangeName,
    UserUpdateDatas,
    UserUpdateTutorial,
    UserSaveTutorialMask,
    UserAddEnergy,
    UserUseEnergy,
    // Answered by onAddEnergy, like UserAddEnergy: the energy in a cancelled battle's reply is
    // credited the same way as any other gain.
    UserCancelBattle,
    UserUseJoker,
    BagSetItem,
    UserUpdateSituationAndCheckChange,
    FriendResearch,
    FriendAskRelationship,
    MessageAnswer,
    MessageSendDuelRequest,
    MessageCancelDuel,
    MessageSendDuelAnswer,
    ShopBuyItem,
    BattleCreateBattle,
    BattleJoinBattle,
    BattleTellBattleEnded,
    BattleCreateMiniGame,
    BattleSetScore,
    BattleSetStats,
    // Shares onScoreSetted with BattleSetScore, since both send a score; BattleSetStats, which
    // sends none, has no handler.
    BattleSetScoreAndStats,
    BattleEndBattle,
    BattleChangeServer,
    BattleKickClient,
    MiniGameUpgrade,
    MiniGameUnlock,
    QuestsCheckComplete,
    QuestsCheckArrayComplete,
    QuestsClaimReward,
    QuestsCancel,
    QuestsAskNewQuest,
    PartyUpdateScore,
    PartyGetRanking,
    PartyUpdatePartyList,
    PartyCheckRankPreviousParty,
    ProgressionClaimLevelWin,
    ProgressionChangeLevel,
    DebugAddLog,
  };
  // None is left out, so an array indexed by method needs one element more, as METHODS has. A row
  // too many does not compile, while a row too few leaves an empty entry at the end.
  static constexpr std::size_t kMethodCount = 47;

  // The reply handlers; several methods share one. None: the reply only advances the queue.
  enum class ReplyHandler : int {
    None = 0,
    onUserLogin,
    onUserReset,
    onUserSetFacebook,
    onUserContinueFacebook,
    onFacebookUsersGet,
    onUserUpdateName,
    onUserDatasChange,
    onSaveTutorialMaskDone,
    onAddEnergy,
    onUseEnergy,
    OnUpdateSituationAndCheckChange,
    onSearchFriend,
    onAnswerMessage,
    onDuelRequest,
    onShopBuyItem,
    onBattleCreate,
    onBattleEndedTold,
    onMiniGameCreated,
    onScoreSetted,
    onBattleEnded,
    onBattleServerChange,
    onUpgradeMiniGame,
    onQuestsCheckComplete,
    onQuestsClaimReward,
    onQuestsCancel,
    onQuestsAddNew,
    onUpdatePartyScore,
    onRankingGet,
    onPartyUpdateList,
    onClaimLevelWin,
    onLevelChange,
  };
  // Sizes the client's slot array: onLevelChange, value 31, is the last valid index, and no offset
  // is needed between a handler's value and its slot.
  static constexpr std::size_t kReplyHandlerCount = 32;  // None included

  struct MethodInfo {
    // Views a string literal, which lives for the whole run, so the view can be kept and passed on
    // without a copy.
    std::string_view sWireName;
    // Several rows may name one handler, which then has to cope with the replies of each of those
    // methods.
    ReplyHandler eHandler;
    // Kept queued across a login, and kept at the head after InvalidSession.
    bool bMandatory;
  };

  // Indexed by RequestMethod; entry 0 is None.
  static constexpr std::array<MethodInfo, kMethodCount + 1> METHODS = {{
      {"", ReplyHandler::None, false},
      {"user.login", ReplyHandler::onUserLogin, false},
      {"user.reset", ReplyHandler::onUserReset, false},
      {"user.setFacebook", ReplyHandler::onUserSetFacebook, true},
      {"user.continueFacebook", ReplyHandler::onUserContinueFacebook, true},
      {"user.getFacebookuserProfile", ReplyHandler::onFacebookUsersGet, true},
      {"user.updateName", ReplyHandler::onUserUpdateName, false},
      {"user.changeName", ReplyHandler::onUserUpdateName, false},
      {"user.updateDatas", ReplyHandler::onUserDatasChange, false},
      {"user.updateTutorial", ReplyHandler::None, false},
      {"user.saveTutorialMask", ReplyHandler::onSaveTutorialMaskDone, false},
      {"user.addEnergy", ReplyHandler::onAddEnergy, false},
      {"user.useEnergy", ReplyHandler::onUseEnergy, false},
      {"user.cancelBattle", ReplyHandler::onAddEnergy, false},
      {"user.useJoker", ReplyHandler::None, false},
      {"bag.setItem", ReplyHandler::None, false},
      {"user.updateSituationAndCheckChange", ReplyHandler::OnUpdateSituationAndCheckChange, false},
      {"friend.research", ReplyHandler::onSearchFriend, false},
      {"friend.askRelationship", ReplyHandler::None, false},
      {"message.answer", ReplyHandler::onAnswerMessage, false},
      {"message.sendDuelRequest", ReplyHandler::onDuelRequest, false},
      {"message.cancelDuel", ReplyHandler::None, false},
      {"message.sendDuelAnswer", ReplyHandler::None, false},
      {"shop.buyItem", ReplyHandler::onShopBuyItem, false},
      {"battle.createBattle", ReplyHandler::onBattleCreate, false},
      {"battle.joinBattle", ReplyHandler::None, false},
      {"battle.tellBattleEnded", ReplyHandler::onBattleEndedTold, false},
      {"battle.createMiniGame", ReplyHandler::onMiniGameCreated, false},
      {"battle.setScore", ReplyHandler::onScoreSetted, false},
      {"battle.setStats", ReplyHandler::None, false},
      {"battle.setScoreAndStats", ReplyHandler::onScoreSetted, false},
      {"battle.endBattle", ReplyHandler::onBattleEnded, false},
      {"battle.changeServer", ReplyHandler::onBattleServerChange, false},
      {"battle.kickClient", ReplyHandler::None, false},
      {"minigame.upgrade", ReplyHandler::onUpgradeMiniGame, false},
      {"minigame.unlock", ReplyHandler::None, false},
      {"quests.checkComplete", ReplyHandler::onQuestsCheckComplete, false},
      {"quests.checkArrayComplete", ReplyHandler::onQuestsCheckComplete, false},
      {"quests.claimReward", ReplyHandler::onQuestsClaimReward, false},
      {"quests.cancel", ReplyHandler::onQuestsCancel, false},
      {"quests.askNewQuest", ReplyHandler::onQuestsAddNew, false},
      {"party.updateScore", ReplyHandler::onUpdatePartyScore, false},
      {"party.getRanking", ReplyHandler::onRankingGet, false},
      {"party.updatePartyList", ReplyHandler::onPartyUpdateList, false},
      {"party.checkRankPreviousParty", ReplyHandler::None, false},
      {"progression.claimLevelWin", ReplyHandler::onClaimLevelWin, false},
      {"progression.changeLevel", ReplyHandler::onLevelChange, false},
      {"debug.addLog", ReplyHandler::None, false},
  }};

  // eMethod must be a declared enumerator: operator[] promises no range check, so a number cast
  // from elsewhere has to be tested first. The returned reference stays valid for the whole run.
  static constexpr const MethodInfo& Info(RequestMethod eMethod) { return METHODS[static_cast<std::size_t>(eMethod)]; }
  static constexpr std::string_view WireName(RequestMethod eMethod) { return Info(eMethod).sWireName; }
};

// Catches a lost row: with one missing, debug.addLog sits at 46, entry 47 is empty and the
// comparison fails. Two rows swapped in the middle still pass, so their order needs care when
// editing.
static_assert(NetworkBDDMethods::WireName(NetworkBDDMethods::RequestMethod::DebugAddLog) == "debug.addLog",
              "the table follows the enumeration");
// Ties the count to the last enumerator, 31 + 1 = 32. A handler appended after onLevelChange must
// take its place here, with the count raised, or the slot array has no room for it.
static_assert(static_cast<std::size_t>(NetworkBDDMethods::ReplyHandler::onLevelChange) + 1 ==
              NetworkBDDMethods::kReplyHandlerCount);
