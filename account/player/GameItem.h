#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/json/qvJsonValue.h"
#include "toolkit/qvEnumTraits.h"

class qvXmlReader;

// Anything the player can own, win or pay: currencies, energy, jokers, customisation pieces and
// one-time purchases. Read from a GET or SPEND element of a design table or from a backend
// dictionary; the inventory books its amount per (type, index) and per source.
class GameItem {
 public:
  enum class ItemType : int {
    None = 0,
    Currency = 1,
    Energy = 2,
    Joker = 3,
    Custom = 4,
    UniquePurchase = 5,
    Count = 6
  };
  enum class ItemSource : int {
    Unknown = 0,
    PlayerCheat = 1,
    QACheat = 2,
    GivenAtStart = 3,
    Tutorial = 4,
    InApp = 5,
    RealCurrency = 6,
    VirtualCurrency = 7,
    Leaderboard = 8,
    Ad = 9,
    Time = 10,
    EndBattle = 11,
    Quest = 12,
    LevelUp = 13,
    PartyEvent = 14,
    DevGift = 15,
    CollectionStep = 16,
    Count = 17,
  };
  enum class Currency : int { Real = 0, Virtual = 1, WatchAd = 2, WinterEvent = 3, Count = 4 };
  enum class JokerType : int { DoublePoint = 0, Relaunch = 1, Equals = 2 };
  enum class CustoType : int {
    BlasonRandom = 0,
    BlasonCommon = 1,
    BlasonRare = 2,
    QuestSpot = 3,
    BlasonHero = 4,
    Emoticone = 5,
    EmoticoneHero = 6,
    Title = 7,
    SuperEnergy = 8,
    BlasonBasic = 9,
    KidPack = 10,
    BlasonMiniGame = 11,
    BlasonExtra = 12,
    EmoticoneExtra = 13,
    EmoticoneWinter = 14,
    BlasonWinter = 15,
  };
  enum class UniquePurchase : int {
    None = 0,
    StarterPackBundle0 = 1,
    StarterPackBundle1 = 2,
    ChampionPackBundle0 = 3,
    ChampionPackBundle1 = 4,
    ChampionPackBundle2 = 5,
    WePackBundle0 = 6,
    WePackBundle1 = 7,
    KidsBundle = 8,
    HalloweenPackBundle0 = 9,
    WinterPackBundle0 = 10,
    JokerPackBundle0 = 11,
    ValentinePackBundle0 = 12,
  };

  static constexpr char SERIALIZATION_SEPARATOR = '#';
  static constexpr int SOURCE_COUNT = static_cast<int>(ItemSource::Count);
  static constexpr int TYPE_COUNT = static_cast<int>(ItemType::Count);
  // Custom indexes that are blasons and emotes, as bits over CustoType.
  static constexpr unsigned BLASON_MASK = 0x9A17;
  static constexpr unsigned EMOTE_MASK = 0x6060;
  static constexpr std::string_view TITLE_DEFAULT_TXT_ID = "str_titleItem";

  GameItem() = default;
  GameItem(ItemType eType, int nIndex, int nValue, ItemSource eSource, int nSpriteId, std::string _sAdditionalData,
           std::string _sTxtId);
  // The attributes of the reader's current element (eType, eIndex or nIndex, nValue, eSource,
  // nSpriteId, sAdditionalData, sTxtId). Never raises: what is absent or unreadable takes its default.
  explicit GameItem(const qvXmlReader& xr);
  // A backend dictionary ("eType", "nIndex", "nValue", "eSource", "nSpriteId" as integers,
  // "sAdditionalData", "sTxtId" as texts); a missing dictionary gives every default. A value that
  // cannot be converted raises, as the dictionary getters do.
  explicit GameItem(const qvJsonObjectPtr& sDic);

  ItemType eType() const { return m_eType; }
  int nIndex() const { return m_nIndex; }
  int nValue() const { return m_nValue; }
  int nSpriteId() const { return m_nSpriteId; }
  ItemSource eSource() const { return m_eSource; }
  const std::string& sAdditionalData() const { return m_sAdditionalData; }
  const std::string& sTxtId() const { return m_sTxtId; }
  void SetType(ItemType eType) { m_eType = eType; }
  void SetIndex(int nIndex) { m_nIndex = nIndex; }
  void SetValue(int nValue) { m_nValue = nValue; }
  void SetSpriteId(int nSpriteId) { m_nSpriteId = nSpriteId; }
  void SetSource(ItemSource eSource) { m_eSource = eSource; }
  void SetAdditionalData(std::string sAdditionalData) { m_sAdditionalData = std::move(sAdditionalData); }

  void FromDictionary(const qvJsonObjectPtr& sDic);
  // Null for a null list; an element that is not a dictionary gives an item of defaults.
  static std::optional<std::vector<GameItem>> FromDictionaryList(const qvJsonListPtr& itemsList);

  void FromStrings(std::string_view sType, std::string_view sValue, std::string_view sSource,
                   std::string_view sSpriteId, std::string _sAdditionnalData, std::string _sTxtId);
  void FromStringsWithIndex(std::string_view sType, std::string_view sIndex, std::string_view sValue,
                            std::string_view sSource, std::string_view sSpriteId, std::string _sAdditionnalData,
                            std::string _sTxtId);
  void FromStringsWithEnum(std::string_view sType, std::string_view sIndex, std::string_view sValue,
                           std::string_view sSource, std::string_view sSpriteId, std::string _sAdditionnalData,
                           std::string _sTxtId);

  // The index named for the type: a Currency (default Count), a JokerType (default DoublePoint), a
  // CustoType (default BlasonRandom); for any other type an integer (default 0).
  static int ParseEnumIndex(ItemType eType, std::string_view sIndex);

  int ComputeValue() const { return m_nValue; }
  // After the first-time tutorial, energy becomes gems (x8) for the owner of the unlimited pack.
  bool ConvertToKidMode();
  bool IsBlason() const { return IsCustomIn(BLASON_MASK); }
  bool IsEmote() const { return IsCustomIn(EMOTE_MASK); }
  bool IsCusto(CustoType custoType) const {
    return m_eType == ItemType::Custom && m_nIndex == static_cast<int>(custoType);
  }

  // Both absent, or type, index, value, source and additional data equal (sprite and text key aside).
  static bool Equals(const GameItem* gameItem1, const GameItem* gameItem2);

  static constexpr bool IsValidSource(ItemSource eSource) {
    return static_cast<int>(eSource) >= 0 && static_cast<int>(eSource) < SOURCE_COUNT;
  }
  // A source outside the seventeen names no slot of the inventory: it is read as Unknown.
  static constexpr ItemSource SanitizeSource(ItemSource eSource) {
    return IsValidSource(eSource) ? eSource : ItemSource::Unknown;
  }

 private:
  bool IsCustomIn(unsigned xMask) const;

  ItemType m_eType = ItemType::None;
  int m_nIndex = 0;
  int m_nValue = 0;
  int m_nSpriteId = -1;
  ItemSource m_eSource = ItemSource::Unknown;
  std::string m_sAdditionalData;
  std::string m_sTxtId;
};

// Count closes each enumeration and names no item, so it is not a name to read.
QV_ENUM_TRAITS(GameItem::ItemType, QV_ENUM_ENTRY(GameItem::ItemType, None), QV_ENUM_ENTRY(GameItem::ItemType, Currency),
               QV_ENUM_ENTRY(GameItem::ItemType, Energy), QV_ENUM_ENTRY(GameItem::ItemType, Joker),
               QV_ENUM_ENTRY(GameItem::ItemType, Custom), QV_ENUM_ENTRY(GameItem::ItemType, UniquePurchase));
QV_ENUM_TRAITS(GameItem::ItemSource, QV_ENUM_ENTRY(GameItem::ItemSource, Unknown),
               QV_ENUM_ENTRY(GameItem::ItemSource, PlayerCheat), QV_ENUM_ENTRY(GameItem::ItemSource, QACheat),
               QV_ENUM_ENTRY(GameItem::ItemSource, GivenAtStart), QV_ENUM_ENTRY(GameItem::ItemSource, Tutorial),
               QV_ENUM_ENTRY(GameItem::ItemSource, InApp), QV_ENUM_ENTRY(GameItem::ItemSource, RealCurrency),
               QV_ENUM_ENTRY(GameItem::ItemSource, VirtualCurrency), QV_ENUM_ENTRY(GameItem::ItemSource, Leaderboard),
               QV_ENUM_ENTRY(GameItem::ItemSource, Ad), QV_ENUM_ENTRY(GameItem::ItemSource, Time),
               QV_ENUM_ENTRY(GameItem::ItemSource, EndBattle), QV_ENUM_ENTRY(GameItem::ItemSource, Quest),
               QV_ENUM_ENTRY(GameItem::ItemSource, LevelUp), QV_ENUM_ENTRY(GameItem::ItemSource, PartyEvent),
               QV_ENUM_ENTRY(GameItem::ItemSource, DevGift), QV_ENUM_ENTRY(GameItem::ItemSource, CollectionStep));
QV_ENUM_TRAITS(GameItem::Currency, QV_ENUM_ENTRY(GameItem::Currency, Real), QV_ENUM_ENTRY(GameItem::Currency, Virtual),
               QV_ENUM_ENTRY(GameItem::Currency, WatchAd), QV_ENUM_ENTRY(GameItem::Currency, WinterEvent));
QV_ENUM_TRAITS(GameItem::JokerType, QV_ENUM_ENTRY(GameItem::JokerType, DoublePoint),
               QV_ENUM_ENTRY(GameItem::JokerType, Relaunch), QV_ENUM_ENTRY(GameItem::JokerType, Equals));
QV_ENUM_TRAITS(GameItem::CustoType, QV_ENUM_ENTRY(GameItem::CustoType, BlasonRandom),
               QV_ENUM_ENTRY(GameItem::CustoType, BlasonCommon), QV_ENUM_ENTRY(GameItem::CustoType, BlasonRare),
               QV_ENUM_ENTRY(GameItem::CustoType, QuestSpot), QV_ENUM_ENTRY(GameItem::CustoType, BlasonHero),
               QV_ENUM_ENTRY(GameItem::CustoType, Emoticone), QV_ENUM_ENTRY(GameItem::CustoType, EmoticoneHero),
               QV_ENUM_ENTRY(GameItem::CustoType, Title), QV_ENUM_ENTRY(GameItem::CustoType, SuperEnergy),
               QV_ENUM_ENTRY(GameItem::CustoType, BlasonBasic), QV_ENUM_ENTRY(GameItem::CustoType, KidPack),
               QV_ENUM_ENTRY(GameItem::CustoType, BlasonMiniGame), QV_ENUM_ENTRY(GameItem::CustoType, BlasonExtra),
               QV_ENUM_ENTRY(GameItem::CustoType, EmoticoneExtra), QV_ENUM_ENTRY(GameItem::CustoType, EmoticoneWinter),
               QV_ENUM_ENTRY(GameItem::CustoType, BlasonWinter));
QV_ENUM_TRAITS(GameItem::UniquePurchase, QV_ENUM_ENTRY(GameItem::UniquePurchase, None),
               QV_ENUM_ENTRY(GameItem::UniquePurchase, StarterPackBundle0),
               QV_ENUM_ENTRY(GameItem::UniquePurchase, StarterPackBundle1),
               QV_ENUM_ENTRY(GameItem::UniquePurchase, ChampionPackBundle0),
               QV_ENUM_ENTRY(GameItem::UniquePurchase, ChampionPackBundle1),
               QV_ENUM_ENTRY(GameItem::UniquePurchase, ChampionPackBundle2),
               QV_ENUM_ENTRY(GameItem::UniquePurchase, WePackBundle0),
               QV_ENUM_ENTRY(GameItem::UniquePurchase, WePackBundle1),
               QV_ENUM_ENTRY(GameItem::UniquePurchase, KidsBundle),
               QV_ENUM_ENTRY(GameItem::UniquePurchase, HalloweenPackBundle0),
               QV_ENUM_ENTRY(GameItem::UniquePurchase, WinterPackBundle0),
               QV_ENUM_ENTRY(GameItem::UniquePurchase, JokerPackBundle0),
               QV_ENUM_ENTRY(GameItem::UniquePurchase, ValentinePackBundle0));
