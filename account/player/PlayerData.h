#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "account/backend/NetworkBDDManager.h"
#include "account/design/CollectionData.h"
#include "account/design/ITutorialPlayer.h"
#include "account/design/TutorialManager.h"
#include "account/game/BattleType.h"
#include "account/game/MiniGames.h"
#include "account/game/NoMainPlacePopup.h"
#include "account/player/IItemOwner.h"
#include "account/player/MiniGameStats.h"
#include "account/player/OwnedCustomisation.h"
#include "account/player/PlayerInventory.h"
#include "account/progression/LevelUp.h"
#include "account/quests/Quests.h"
#include "account/shop/PlayerShopData.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "toolkit/json/qvJsonValue.h"
#include "toolkit/qvSingleton.h"
#include "toolkit/save/qvGameSave.h"

// The device's mirror of the player's account on the backend. The login reply fills it, later
// replies patch it, and screens subscribe to its change events. A few values are the device's
// own and live in the preference store. It decides nothing the backend rules on: changes the
// backend must know go out through NetworkBDDManager's senders.
class PlayerData : public qvSingleton<PlayerData>, public IItemOwner, public ITutorialPlayer {
 public:
  class MiniGamePlayerData {
   public:
    int nLevel = 0;
  };
  class Purchase {
   public:
    static constexpr std::string_view SEPARATOR = "###";
    std::string sItemId;
    std::string sPaymentData;
    std::string sAdditionalData;
    std::string Serialize() const;
    void Deserialize(std::string_view sData);
  };
  enum class DifficultySearchMode : int { normal = 0, noEasy = 1, noHard = 2 };
  enum class ClientPlatform : int { None = 0, GooglePlay = 1, iOS = 2 };
  enum class SoundType : int { Amb = 0, Sfx = 1 };
  static constexpr int SOUND_TYPE_COUNT = 2;
  enum class RequestFriendError : int {
    none = 0,
    invalidCode = 1,
    ownCode = 2,
    alreadyFriend = 3,
    youAlreadyAsk = 4,
    friendAlreadyAsk = 5
  };
  static constexpr int EMOTE_SLOT_COUNT = OwnedCustomisation::EMOTICONE_SLOT_COUNT;
  static constexpr int COLLECTION_TYPE_COUNT = CollectionData::COLLECTION_COUNT;
  static constexpr std::size_t MAX_LEVEL_DELTAS = 3;

  using OnNameChange = engine::Event<const std::string&>;
  using OnLevelChange = engine::Event<int>;
  using OnEnergyChange = engine::Event<int>;
  using OnEnergyTimerChange = engine::Event<int>;
  using OnBlasonChange = OwnedCustomisation::OnBlasonChange;
  using OnTitleChange = OwnedCustomisation::OnTitleChange;
  using OnEmotesChange = OwnedCustomisation::OnEmotesChange;
  using OnMessageUpdate = engine::Event<const qvJsonObjectPtr&>;
  using OnMessageRemove = engine::Event<const std::string&>;
  using OnFriendUpdate = engine::Event<const qvJsonObjectPtr&>;
  using OnDuelsSet = engine::Event<const qvJsonListPtr&>;
  using OnQuestCompleteChange = engine::Event<int>;
  using OnNewQuest = engine::Event<int>;
  using OnEndFTUE = engine::Event<>;
  using OnMiniGameAvailableChange = engine::Event<>;
  using OnCustomAcquisition = OwnedCustomisation::OnCustomAcquisition;

  PlayerData();
  // The customisation's hooks point at this object.
  PlayerData(const PlayerData&) = delete;
  PlayerData& operator=(const PlayerData&) = delete;

  OnNameChange m_onNameChange;
  OnEnergyChange m_onEnergyChange;
  OnEnergyTimerChange m_onEnergyTimerChange;
  OnMessageUpdate m_onMessageUpdate;
  OnMessageRemove m_onMessageRemove;
  OnFriendUpdate m_onFriendUpdate;
  OnLevelChange m_onLevelChange;
  OnQuestCompleteChange m_onQuestCompleteChange;
  OnDuelsSet m_onDuelsSet;
  OnNewQuest m_onNewQuest;
  OnEndFTUE m_onEndFTUE;
  OnMiniGameAvailableChange m_onMiniGameAvailableChange;

  void Reset();

  // Device-local values. Load also makes the device's instance its item owner and tutorial player.
  void Load();
  // Writes every device-local value in one transaction, or, while a DeferredSave lives, notes
  // that a save is due.
  void InternalSave();

  // Folds every save asked for while it lives into one, made when the last one ends: a reply
  // that changes several values (the login sets the name, then saves at its end) saves once,
  // with the final values.
  class DeferredSave {
   public:
    explicit DeferredSave(std::shared_ptr<PlayerData> player);
    ~DeferredSave();
    DeferredSave(const DeferredSave&) = delete;
    DeferredSave& operator=(const DeferredSave&) = delete;

   private:
    std::shared_ptr<PlayerData> m_player;
  };

  // Packed strings of the login reply.
  void DeserializeMiniGame(std::string_view sMiniGame);
  void DeserializeCustom(std::string_view sCustom);
  void DeserializeCollectionSteps(std::string_view sCollectionStep);
  void DeserializeDatas(std::string_view sData);
  void SetupMiniGameStats(const qvJsonListPtr& statsList);
  // The statistics of one mini-game; empty ones for a mini-game never played or no mini-game.
  MiniGameStats GetMiniGameStats(MiniGames miniGame);
  // One finished game of that mini-game; a value that is no mini-game changes nothing.
  void UpdateStats(MiniGames miniGame, int nScore, bool bWin, const std::map<int, int>& dic);
  // The emote slots as "user.updateDatas" carries them.
  std::string SerializeEmoticones() const;

  // Profile and login.
  std::string playerName() const;
  bool IsNameEmpty() const { return m_playerName.empty(); }
  void SetName(const std::string& sName);
  void SetPlayerLevel(int nLevel, bool bInit);
  void SetActiveSound(SoundType soundType, bool bActive);
  void UpdateSounds() {}
  qvJsonObjectPtr ToDictionary(NetworkBDDManager::RequestMethod eMethod) const;
  static ClientPlatform GetClientPlatform() { return ClientPlatform::GooglePlay; }
  std::string sDeviceId() const;

  // Tutorial step.
  bool IsFTUEEnded() const override { return m_sCurrentTutorial.empty(); }
  bool CheckEndTutorial(TutorialManager::endTutorialType endTutoType);
  bool CheckQuestAndProgression() const;
  bool IsTutoFlagDone(int xFlag) const override;
  void FlagTutoDone(int xFlag);

  // Mini-game masks and levels.
  void UpdateAvailableGame(int xAvailableGame);
  int ComputeAvailableMiniGameMask() const { return m_xMiniGameAvailable; }
  std::vector<MiniGames> ComputeAvailableMiniGame() const;
  void SetMiniGameTutoDone(int nMiniGameId);
  bool IsNewMiniGameWithTutorial() const { return ComputeMiniGameTutorial() > 0; }
  int GetNextMiniGameTutorial() const;
  int ComputeMiniGameTutorial() const;
  std::vector<int> ComputeMiniGameLevels() const;
  // The backend's upgrade of one mini-game; a number that is no mini-game changes nothing.
  void SetMiniGameLevel(int nMiniGameId, int nLevel);
  // Mini-games opened by the last level claim, in increasing order, for the hub to announce.
  const std::vector<int>& miniGamesUnlocked() const { return m_miniGamesUnlocked; }
  void miniGamesUnlocked(std::vector<int> unlocked) { m_miniGamesUnlocked = std::move(unlocked); }
  int ComputeAverageMiniGameLevel() const;

  // A tutorial step runs or the unlimited-energy pack is owned: battles are free.
  bool IsUnlimitedEnergyGame() const;
  // Owned customisation pieces and what the inventory asks of its owner. What is owned and worn,
  // with its change events, is the customisation's; these forward to it.
  OwnedCustomisation& customisation() { return m_customisation; }
  const OwnedCustomisation& customisation() const { return m_customisation; }
  void UnlockBlason(const std::string& sBlasonId) override;
  void UnlockTitle(const std::string& sTitleId) override;
  void UnlockEmoticone(const std::string& sEmoticoneId) override;
  void CheckEmotes(const std::vector<std::string>& sNewEmotes) override;
  // The current party of the device's PartyManager.
  std::optional<PartyDates> GetCurrentPartyDates() const override;
  void SetCurrentPartyGoldenTicket() override;
  void UpdateCollectionItemSteps(int nValue, CollectionData::CollectionType collectionType) {
    m_customisation.UpdateCollectionItemSteps(nValue, collectionType);
  }
  int GetCollectionStep(CollectionData::CollectionType collectionType) const {
    return m_customisation.GetCollectionStep(collectionType);
  }
  engine::EventToken AddCustomAcquisitionCallback(OnCustomAcquisition::Handler cbk) {
    return m_customisation.AddCustomAcquisitionCallback(std::move(cbk));
  }
  void RemoveCustomAcquisitionCallback(engine::EventToken cbk) { m_customisation.RemoveCustomAcquisitionCallback(cbk); }
  // True when the gems cover it; otherwise the info popup says so.
  bool CheckEnoughCurrency(int nCurrencyNeed);

  // Inbox, friends, duels.
  void UpdateMessage(const qvJsonObjectPtr& newMessages);
  void RemoveMessage(const std::string& sMsgKey);
  void UpdateFriends(const qvJsonObjectPtr& friendsUpdate);
  void SetDuels(const qvJsonListPtr& duelsList);

  // Store purchases sent and not yet answered.
  void AddPurchase(const std::string& sItemId, const std::string& sPaymentData, const std::string& sAdditionalData);
  void ClearPurchases() { m_purchases.clear(); }
  const Purchase* GetLastPurchase() const { return m_purchases.empty() ? nullptr : &m_purchases.back(); }
  void RemoveLastPurchase();

  // Energy, battle launch, rating and the party rank refresh.
  // Seconds until the energy is full: -1 when unlimited or already full, never below 0 otherwise.
  std::int64_t GetTimeBeforeEnergyFull() const;
  // The backend has booked a battle's energy.
  void UseLife(int nValue);
  // Asks the backend for energy and announces the new amount at once.
  void AddLife(int nAdd, GameItem::ItemSource eSource, bool bCanBeExtra);
  void SetEnergy(int energy) { m_onEnergyChange(energy); }
  // Counts the points earned while the game was away, then (re)starts the player routine.
  void RefreshEnergyTimer();
  engine::Routine PlayerDataRoutine();
  void StopPlayerTimeRoutine();
  std::string GetPlayButtonText(BattleType battleType) const;
  // False when the energy does not cover the battle; nothing is sent then.
  bool CheckAndLaunchBattle(BattleType battleType);
  DifficultySearchMode GetAvailableDifficulty() const;
  int ComputeElo() const;
  // The lowest and highest average rating of a listed match that may be joined.
  std::array<int, 2> ComputeEloSearch() const;
  // The level of a listed match from its average rating, halves to the even neighbour.
  static int OpponentLevelFromElo(double fAverageElo);
  void InsertOpponentLevel(int nLevel);
  // A level announced at battle start; bot battles and friend duels do not count.
  void GetOpponentLevel(int nLevel);
  // The party ranking is asked again once the backend has had time to count the last battle.
  void AskToRefreshPartyRank();
  bool IsPlayerTimeRoutineRunning() const;

  // Rewarded adverts and the hub's one-shot popups; each popup shown is remembered on the device.
  void AddOneBattleStat();
  bool IsAdReward() const;
  void UpdateNextAdReward();
  void SetWelcomePackAlert(int nAlert);
  bool IsWelcomeAlertAvailable() const;
  bool CheckShowPartyStartPopup();
  bool CheckShowEventStartPopup();
  void SetPartyGoldenTicketInform();
  // At most once a local calendar day per armed party.
  bool CheckShowPartyGoldenTicketInform();
  // The first pending popup of the unlimited pack, the rating and the social-network invitation.
  bool HasPopupToShow(NoMainPlacePopup& popToShow);

 private:
  int CurrentEnergy() const;
  int PlayerLevel() const;
  void CatchUpEnergy();
  // One step of the routine's regeneration, and of the pending rank request.
  void UpdateEnergyTimer();
  void UpdatePartyRankRefresh();
  // True, and remembered, when nId is not the one last informed of.
  bool RememberInform(int& nLastInformId, int nId);

  engine::Ref<engine::Component> m_playerTimeRoutineOwner;
  engine::RoutineHandle m_playerTimeRoutine;

 public:
  // Shop: the backend's rotation and special offer for this player.
  PlayerShopData& playerShopData() { return m_playerShopData; }
  const PlayerShopData& playerShopData() const { return m_playerShopData; }

 private:
  PlayerShopData m_playerShopData;

 public:
  // Quests and level progression: the running quests and the level mirrored from the backend.
  std::vector<Quests::QuestRunning> quests() const { return m_quests; }
  // Replaces the running list (login reply); every quest counts as updated.
  void SetupQuests(const qvJsonListPtr& questsList, int nQuestRemainTime);
  // Appends quests from the situation poll or a bought quest.
  void AddNewQuests(const qvJsonListPtr& newQuests, int nQuestRemainTime);
  // The backend's progress: [{"nQuestId", "eState", "nScore"}].
  void UpdateQuests(const qvJsonListPtr& updateQuestList);
  int GetQuestComplete() const;
  // Null when no running quest has that id.
  const Quests::QuestRunning* GetQuestRunning(int nQuestId) const;
  void RemoveQuest(int nQuestId);
  // Local progress shown until the backend's reply overwrites it.
  void CountQuestProgress(Quests::QuestType questType, int nMiniGameId, int nAddValue);
  // The hub reminds of one updated quest at a time, oldest first.
  bool HasUpdatedQuest() const { return !m_updatedQuestList.empty(); }
  std::optional<int> PopUpdatedQuest();
  // Real time since start at which the backend renews the daily quests.
  float questRefreshTimer() const { return m_fQuestRefreshTimer; }
  LevelUp::LevelInfos& levelInfos() { return m_levelInfos; }
  const LevelUp::LevelInfos& levelInfos() const { return m_levelInfos; }

 private:
  std::vector<Quests::QuestRunning> m_quests;
  LevelUp::LevelInfos m_levelInfos = LevelUp::LevelInfos::AtLevel(0);

 public:
  // Read access.
  int maxEnergy() const { return m_maxEnergy; }
  const std::string& blasonId() const { return m_customisation.blasonId(); }
  const std::string& titleId() const { return m_customisation.titleId(); }
  // The emote slots as texts: an unset slot reads as an empty one.
  std::array<std::string, EMOTE_SLOT_COUNT> emoticonesId() const;
  PlayerInventory& inventory() { return m_inventory; }
  bool isReady() const { return m_bIsReady; }
  void isReady(bool bReady) { m_bIsReady = bReady; }
  bool freeAds() const { return m_bIsfreeAds; }
  void freeAds(bool bFree) { m_bIsfreeAds = bFree; }
  bool bIsNewPlayer() const override { return m_bIsNewPlayer; }
  void bIsNewPlayer(bool bNew) { m_bIsNewPlayer = bNew; }
  const qvJsonObjectPtr& inboxMessages() const { return m_inboxMessages; }
  void inboxMessages(qvJsonObjectPtr messages) { m_inboxMessages = std::move(messages); }
  const qvJsonObjectPtr& friendsDictionnary() const { return m_friendsDictionnary; }
  void friendsDictionnary(qvJsonObjectPtr friends) { m_friendsDictionnary = std::move(friends); }
  const std::string& sCurrentTutorial() const { return m_sCurrentTutorial; }
  const qvJsonListPtr& duelsList() const { return m_duelsList; }
  const std::array<bool, SOUND_TYPE_COUNT>& bActiveSounds() const { return m_bActiveSounds; }
  const std::string& sFriendCode() const { return m_sFriendCode; }
  void sFriendCode(std::string sCode) { m_sFriendCode = std::move(sCode); }
  int xMiniGameAvailable() const { return m_xMiniGameAvailable; }
  int xMiniGameTutoDone() const { return m_xMiniGameTutoDone; }
  int xTutoDoneFlag() const { return m_xTutoDoneFlag; }
  int nPlayerId() const { return m_nPlayerId; }
  void nPlayerId(int nId) { m_nPlayerId = nId; }
  bool bIsShopAvailable() const { return m_bHasShopAvailable; }
  void bIsShopAvailable(bool bAvailable) { m_bHasShopAvailable = bAvailable; }
  const std::array<MiniGamePlayerData, MiniGameCatalogue::miniGameCount>& miniGameDatas() const {
    return m_miniGameDatas;
  }
  const std::array<std::optional<MiniGameStats>, MiniGameCatalogue::miniGameCount>& miniGameStats() const {
    return m_miniGameStats;
  }
  const std::vector<std::string>& blasonList() const { return m_customisation.blasonList(); }
  const std::vector<std::string>& titleList() const { return m_customisation.titleList(); }
  const std::vector<std::string>& emoticonesList() const { return m_customisation.emoticonesList(); }
  const std::array<int, COLLECTION_TYPE_COUNT>& collectionsSteps() const { return m_customisation.collectionsSteps(); }
  const std::vector<int>& lastOpponentLevelDeltaList() const { return m_lastOpponentLevelDeltaList; }
  bool IsLoaded() const { return m_bLoaded; }

  // Device-local values read and written by the other account parts and the screens.
  std::uint32_t m_energyTimer = 0;
  std::uint32_t m_adRewardTimer = 0;
  int m_nLastPartyStartInformId = -1;
  int m_nLastPartyGoldenTicketInformId = -1;
  int m_nPartyHaveToGoldenTicketInformId = -1;
  int m_nPartyGoldenTicketDay = -1;
  int m_nLastEventInformId = -1;
  bool m_bHasRatePopupShown = false;
  bool m_bHasFbPopupShown = false;
  bool m_bHasUnlimitedPackPopupShown = false;
  int m_nBattlePlayed = 0;
  int m_nAdBattlePlayed = 0;
  int m_nWelcomePackAlert = -1;
  std::string m_sFacebookId;

 private:
  void ApplyDataPair(std::string_view sKey, std::string_view sValue);
  void SetEmoteSlots(const std::vector<std::string_view>& pieces);
  // Worn pieces are kept on the device and told to the backend.
  OwnedCustomisation::Hooks CustomisationHooks();
  void LoadLevelDeltas(std::string_view sLevelDelta);
  std::string JoinLevelDeltas() const;

  bool m_bIsNewPlayer = false;
  std::string m_playerName;
  int m_maxEnergy = 0;
  OwnedCustomisation m_customisation;
  PlayerInventory m_inventory;
  bool m_bIsReady = false;
  qvJsonObjectPtr m_inboxMessages;
  qvJsonObjectPtr m_friendsDictionnary;
  qvJsonListPtr m_duelsList;
  std::array<std::optional<MiniGameStats>, MiniGameCatalogue::miniGameCount> m_miniGameStats;
  std::string m_sCurrentTutorial;
  int m_xTutoDoneFlag = 0;
  int m_xMiniGameAvailable = 63;
  int m_xMiniGameTutoDone = 63;
  float m_fRefreshPartyRankTime = -1.0f;
  float m_fQuestRefreshTimer = -1.0f;
  int m_nPlayerId = -1;
  std::string m_sFriendCode;
  bool m_bIsfreeAds = false;
  std::vector<Purchase> m_purchases;
  std::array<MiniGamePlayerData, MiniGameCatalogue::miniGameCount> m_miniGameDatas{};
  std::vector<int> m_updatedQuestList;
  std::vector<int> m_miniGamesUnlocked;
  std::vector<int> m_lastOpponentLevelDeltaList;
  std::array<bool, SOUND_TYPE_COUNT> m_bActiveSounds{true, true};
  bool m_bHasShopAvailable = false;
  qvGameSave m_gameSave;
  bool m_bLoaded = false;
  int m_nSaveDeferrals = 0;
  bool m_bSaveDue = false;
};
