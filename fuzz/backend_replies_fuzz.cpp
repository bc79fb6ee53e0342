// Any bytes as the reply parameters of any remote method, with any error number, through the
// real backend client into its handler and the account mirror of a game logged in to the
// stand-in. Nothing may crash or hang, and the game must always get its account back.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "account/backend/NetworkBDDManager.h"
#include "fuzz/support/FuzzGame.h"

namespace {

using Manager = NetworkBDDManager;

// Pairs a wire name with the call that sends it. The name must match what the client really sends:
// the override below compares it exactly, and on a mismatch the fuzzed reply would never be
// delivered.
struct Sender {
  const char* sMethod;
  void (*send)(Manager&);
};

// Built anew for each call, so a change made to one message cannot carry over into the next input.
qvJsonObjectPtr InboxAnswer() {
  auto dic = qvMakeJsonObject();
  dic->Set("msgType", 0);
  dic->Set("msgKey", "m1");
  dic->Set("nFriendUserId", 12);
  dic->Set("bValid", true);
  return dic;
}

// One sender for every remote method, with the arguments a screen would give.
constexpr Sender kSenders[] = {
    {"user.login", [](Manager& m) { m.UserLogin(); }},
    {"user.reset", [](Manager& m) { m.UserReset(); }},
    {"user.setFacebook", [](Manager& m) { m.UserSetFacebook(false); }},
    {"user.continueFacebook", [](Manager& m) { m.UserContinueFacebook(); }},
    {"user.getFacebookuserProfile",
     [](Manager& m) {
       m.GetFacebookUserProfiles({"fb-1", "fb-2"});
     }},
    {"user.updateName", [](Manager& m) { m.UserUpdateName("Ann"); }},
    {"user.changeName", [](Manager& m) { m.UserChangeName("Bob"); }},
    {"user.updateDatas", [](Manager& m) { m.UserUpdateDatas(); }},
    {"user.updateTutorial", [](Manager& m) { m.SaveTutorialProgression("TUTO2_004"); }},
    {"user.saveTutorialMask", [](Manager& m) { m.SaveTutorialMaskDone(2); }},
    {"user.addEnergy", [](Manager& m) { m.AddEnergy(3, GameItem::ItemSource::Time, true); }},
    {"user.useEnergy", [](Manager& m) { m.UseEnergy(0); }},
    {"user.cancelBattle", [](Manager& m) { m.CancelBattle(1); }},
    {"user.useJoker",
     [](Manager& m) {
       m.UseJoker({1, 0, 2}, 55, 2);
     }},
    {"bag.setItem",
     [](Manager& m) {
       m.BagSetItem(3, 1, {0, 2});
     }},
    {"user.updateSituationAndCheckChange", [](Manager& m) { m.UpdateSituationAndCheckChange(); }},
    {"friend.research", [](Manager& m) { m.SearchFriend("K7Q2M9"); }},
    {"friend.askRelationship", [](Manager& m) { m.AskFriendRelationship(12); }},
    {"message.answer", [](Manager& m) { m.AnswerMessage(InboxAnswer()); }},
    {"message.sendDuelRequest", [](Manager& m) { m.RequestDuel(12); }},
    {"message.cancelDuel", [](Manager& m) { m.CancelDuel(3); }},
    {"message.sendDuelAnswer", [](Manager& m) { m.AnswerDuel(3, false); }},
    {"shop.buyItem", [](Manager& m) { m.ShopBuyItem("BlasonOffer", "", "", "bls_020"); }},
    {"battle.createBattle", [](Manager& m) { m.CreateBattle(0); }},
    {"battle.joinBattle", [](Manager& m) { m.JoinBattle(77); }},
    {"battle.tellBattleEnded", [](Manager& m) { m.TellBattleEnded(77, true, false, true); }},
    {"battle.createMiniGame", [](Manager& m) { m.CreateMiniGame(77, 4, 12, 1); }},
    {"battle.setScore", [](Manager& m) { m.SetMiniGameScore(77, 5, 800, false); }},
    {"battle.setStats",
     [](Manager& m) {
       m.SetMiniGameStats(77, 5, {{7, 1}, {3, 12}});
     }},
    {"battle.setScoreAndStats",
     [](Manager& m) {
       m.SetMiniGameScoreAndStats(77, 5, 900, {{3, 12}});
     }},
    {"battle.endBattle", [](Manager& m) { m.SetBattleEnded(77); }},
    {"battle.changeServer", [](Manager& m) { m.BattleChangeServer(77, 300); }},
    {"battle.kickClient", [](Manager& m) { m.BattleKickClient(5, 300); }},
    {"minigame.upgrade", [](Manager& m) { m.UpgradeMiniGame(2); }},
    {"minigame.unlock", [](Manager& m) { m.UnlockMiniGame(7); }},
    {"quests.checkComplete", [](Manager& m) { m.CheckQuestsComplete("playGame", -1, 1, false); }},
    {"quests.checkArrayComplete", [](Manager& m) { m.CheckQuestsArrayComplete(nullptr, true); }},
    {"quests.claimReward", [](Manager& m) { m.ClaimQuestsReward(1); }},
    {"quests.cancel", [](Manager& m) { m.CancelQuests(1); }},
    {"quests.askNewQuest", [](Manager& m) { m.QuestAskNew(); }},
    {"party.updateScore", [](Manager& m) { m.UpdatePartyScore(4, 30); }},
    {"party.getRanking", [](Manager& m) { m.GetPartyRanking(4, 2); }},
    {"party.updatePartyList", [](Manager& m) { m.UpdatePartyList(); }},
    {"party.checkRankPreviousParty", [](Manager& m) { m.CheckRankPreviousParty(); }},
    {"progression.claimLevelWin", [](Manager& m) { m.ClaimLevelWin(1); }},
    {"progression.changeLevel", [](Manager& m) { m.ChangeLevel(1); }},
    {"debug.addLog", [](Manager& m) { m.DebugAddLog("boom", "at Update", 0); }},
};

}  // namespace

// The provider takes numbers from the end of the data and the remaining text from its front. A
// seed is therefore the reply parameters, then the error byte, then the sender byte. Empty input
// yields 0 for both picks: the first sender, user.login, with error 0 and no parameter text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzGame& game = FuzzGame::Instance();
  FuzzedDataProvider input(data, size);
  const Sender& sender = kSenders[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kSenders) - 1)];
  // Mostly a success, where the handlers read the most.
  const std::uint8_t nErrorPick = input.ConsumeIntegral<std::uint8_t>();
  // Picks 0 to 159 give 0; the others give 0 to 8 by remainder, so 160 becomes 7, 162 becomes 0
  // again and 255 becomes 3.
  const int nError = nErrorPick < 160 ? 0 : nErrorPick % 9;
  // Must come after both picks, as it leaves nothing in the provider.
  const std::string sParams = input.ConsumeRemainingBytesAsString();

  bool bUsed = false;
  // The lambda holds this call's locals by reference, so it must not run once the function has
  // returned.
  game.http().SetOverride([&](std::string_view sMethod) -> std::optional<std::string> {
    // Only the first request of the chosen method gets the fuzzed text. Other methods, and a
    // repeat of the same one, get no override, so with user.login a second login is not fed the
    // same bytes.
    if (bUsed || sMethod != sender.sMethod) return std::nullopt;
    bUsed = true;
    // The text goes in unescaped, so it may be broken JSON or close the object early and add keys.
    // With user.login, error 0 and {} the reply is
    // {"sMethod":"user.login","nError":0,"oParams":{}}.
    return std::string(R"({"sMethod":")") + sender.sMethod + R"(","nError":)" + std::to_string(nError) +
           R"(,"oParams":)" + sParams + "}";
  });
  {
    // The override has to be in place before this send, or the request would go out without the
    // fuzzed reply.
    engine::ContextScope scope(game.device());
    sender.send(game.backend());
  }
  game.Pump(4);
  // Comes after the pump, so the reply has had its turn first. The game object is shared by all
  // inputs: state left damaged here would reach the next one, and a crash could no longer be
  // reproduced from its own input alone.
  game.Recover();
  return 0;
}
