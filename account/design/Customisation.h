#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "account/design/OrderedDictionary.h"
#include "account/player/GameItem.h"
#include "engine/Object.h"
#include "toolkit/qvEnumTraits.h"
#include "toolkit/qvSingleton.h"

class qvXmlReader;

namespace engine {
class ParticleSystem;
class Transform;
namespace ui {
class Sprite;
}  // namespace ui
}  // namespace engine

// Every blason (coat of arms), title and emote a player can wear, read once per device from
// "GameDesign/Customisations": ids to sprites and texts for every screen that shows a player,
// and the random dress of bots. What a player owns is the account's business.
class Customisation : public qvSingleton<Customisation> {
 public:
  using SpritePtr = std::shared_ptr<const engine::ui::Sprite>;

  // Suffix of banner sprite names.
  enum class BannerType : int { BigLeft = 0, BigRight = 1, Left = 2, Right = 3, Center = 4 };

  static constexpr std::string_view RESOURCE_PATH = "GameDesign/Customisations";
  static constexpr std::string_view sBLASONS_FILE_PATH = "Blasons/";
  static constexpr std::string_view sEMOTICONES_FILE_PATH = "Emoticone/";
  static constexpr std::string_view sBLASONS_UNKNOW = "BlasonUnknow";
  static constexpr std::string_view sBANNERS_FILE_PATH = "Banners/";
  static constexpr std::string_view sCHAMPIONBANNERS_FILE_PATH = "ChampionBanners/";

  class CustoBlason {
   public:
    std::string sFileName;
    GameItem::CustoType custoType = GameItem::CustoType::BlasonCommon;
    int sparklesColor = 0;  // 24-bit RGB; 0 = no sparkles

    SpritePtr LoadSprite() const;
    // The placeholder of a blason not yet owned.
    static SpritePtr LoadUnknowSprite();
    // Brings a screen's sparkle effect in line with this blason. Without a colour the screen's
    // effect is destroyed; otherwise the screen gets one (made under parent from
    // sSparklesTemplate, the prefab the HUD keeps for the screen's sparkle size, when it has
    // none yet) and its colour over lifetime takes the blason's colour.
    void CheckIfSparkles(engine::Ref<engine::ParticleSystem>& sparkles, engine::Transform& parent,
                         const std::string& sSparklesTemplate) const;
  };

  class CustoTitle {
   public:
    std::string sTxtId;
    bool bCanBeIA = true;  // bots may wear it
  };

  class CustoEmoticone {
   public:
    // A bot fills its three emote slots with one emote of each of the first three moods.
    enum class EmoMood : int { friend_ = 0, taunt = 1, cry = 2, none = 3 };

    std::string sFileName;
    int nTileId = 0;
    GameItem::CustoType custoType = GameItem::CustoType::Emoticone;
    EmoMood emoMood = EmoMood::none;

    // Tile nTileId of the sheet "Emoticone/<sFileName>", the first tile when past the end; null
    // without a sheet.
    SpritePtr LoadSprite() const;
  };

  using BlasonDictionary = OrderedDictionary<CustoBlason>;
  using TitleDictionary = OrderedDictionary<CustoTitle>;
  using EmoticoneDictionary = OrderedDictionary<CustoEmoticone>;

  // Reads the resource into this device's table.
  static void Init();
  // The same from a text; the table is replaced only when the whole text reads.
  static void LoadXml(std::string_view sXml);

  static const BlasonDictionary& BLASONS_DICTIONARY() { return instance()->m_blasons; }
  static const TitleDictionary& TITLES_DICTIONARY() { return instance()->m_titles; }
  static const EmoticoneDictionary& EMOTICONES_DICTIONARY() { return instance()->m_emoticones; }

  // Null sprites and an empty title for ids that are not in the table.
  static SpritePtr GetBlason(std::string_view sId);
  static SpritePtr GetEmoticone(std::string_view sId);
  static std::string GetTitle(std::string_view sId);
  // A blason's or an emote's sprite by the kind of the piece; null for any other kind.
  static SpritePtr GetCustoSprite(GameItem::CustoType custoType, std::string_view sId);
  static SpritePtr LoadBannerSprite(std::string_view sName, BannerType banType);
  static SpritePtr LoadChampionBannerSprite(std::string_view sName);

  // A bot's dress, drawn uniformly with the engine's random; "" where nothing qualifies.
  static std::string GetRandomTitleId();
  static std::string GetRandomBlasonId();
  // One emote per mood: friend, taunt, cry.
  static std::array<std::string, 3> GetRandomEmoteId();

 private:
  void ReadTable(qvXmlReader& xr);

  BlasonDictionary m_blasons;
  TitleDictionary m_titles;
  EmoticoneDictionary m_emoticones;
};

// "friend" is a keyword, so the member carries an underscore; the table still names it "friend".
QV_ENUM_TRAITS(Customisation::CustoEmoticone::EmoMood,
               ::qvEnumEntry<Customisation::CustoEmoticone::EmoMood>{"friend",
                                                                     Customisation::CustoEmoticone::EmoMood::friend_},
               QV_ENUM_ENTRY(Customisation::CustoEmoticone::EmoMood, taunt),
               QV_ENUM_ENTRY(Customisation::CustoEmoticone::EmoMood, cry),
               QV_ENUM_ENTRY(Customisation::CustoEmoticone::EmoMood, none));
QV_ENUM_TRAITS(Customisation::BannerType, QV_ENUM_ENTRY(Customisation::BannerType, BigLeft),
               QV_ENUM_ENTRY(Customisation::BannerType, BigRight), QV_ENUM_ENTRY(Customisation::BannerType, Left),
               QV_ENUM_ENTRY(Customisation::BannerType, Right), QV_ENUM_ENTRY(Customisation::BannerType, Center));
