/*
 * Reads blasons, titles and emotes from one XML text into three dictionaries, then turns ids into
 * sprites or texts and draws random ids for bots. Init passes the resource text to LoadXml, whose
 * ReadTable sends each known element through AddRow to the reader of its kind. The static lookups
 * work on the shared instance, so loading comes first. Emote sprites also go through a cache of
 * cut sheets in the engine context's registry, which a reload of the table does not clear.
 */
#include "account/design/Customisation.h"

#include <map>
#include <vector>

#include "account/design/DesignTable.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/ui/Sprite.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvTools.h"
#include "toolkit/xml/qvXmlReader.h"

namespace {

using CustoType = GameItem::CustoType;
using SpritePtr = Customisation::SpritePtr;

// The tiles of each emote sheet, cut once per device: a sheet is a row of square tiles as tall
// as the picture.
struct EmoticoneSheets {
  // Keyed by the full sheet path. Adding an entry to a std::map leaves the others in place, so a
  // reference returned by SheetTiles survives the loading of further sheets.
  std::map<std::string, std::vector<SpritePtr>, std::less<>> m_tiles;
};

// A sheet 512 wide and 128 high gives four tiles, at x = 0, 128, 256 and 384. Width left over
// after the last whole tile is dropped, and a sheet narrower than its height still counts as one
// tile.
std::vector<SpritePtr> CutSheet(const std::string& sPath) {
  const SpritePtr sheet = engine::ui::Sprite::Load(sPath);
  std::vector<SpritePtr> tiles;
  // The height is the divisor below, so zero must leave here; the empty result tells LoadSprite
  // that there is no sheet.
  if (!sheet || sheet->height() <= 0) return tiles;
  const int nSide = sheet->height();
  const int nCount = std::max(1, sheet->width() / nSide);
  for (int i = 0; i < nCount; ++i) {
    auto tile = engine::ui::Sprite::Create(sPath, nSide, nSide);
    tile->SetTextureRect({static_cast<float>(i * nSide), 0, static_cast<float>(nSide), static_cast<float>(nSide)});
    tiles.push_back(std::move(tile));
  }
  return tiles;
}

const std::vector<SpritePtr>& SheetTiles(const std::string& sPath) {
  auto& sheets = engine::Context::Require().registry().Get<EmoticoneSheets>().m_tiles;
  auto it = sheets.find(sPath);
  // An empty result is stored too, so a sheet that could not be loaded is not tried again on the
  // next request.
  if (it == sheets.end()) it = sheets.emplace(sPath, CutSheet(sPath)).first;
  return it->second;
}

// Decides which dictionary GetCustoSprite searches. A new blason kind has to be listed here, or
// its sprite comes back null.
bool IsBlasonKind(CustoType custoType) {
  switch (custoType) {
    case CustoType::BlasonRandom:
    case CustoType::BlasonCommon:
    case CustoType::BlasonRare:
    case CustoType::BlasonHero:
    case CustoType::BlasonMiniGame:
    case CustoType::BlasonExtra:
    case CustoType::BlasonWinter:
      return true;
    default:
      return false;
  }
}

bool IsEmoteKind(CustoType custoType) {
  switch (custoType) {
    case CustoType::Emoticone:
    case CustoType::EmoticoneHero:
    case CustoType::EmoticoneExtra:
    case CustoType::EmoticoneWinter:
      return true;
    default:
      return false;
  }
}

// Bots never wear the blasons that players earn or buy as prizes.
bool IsBotBlason(CustoType custoType) {
  // The test names exclusions, so a kind added later goes to bots unless it is listed here.
  return custoType != CustoType::BlasonHero && custoType != CustoType::BlasonExtra &&
         custoType != CustoType::BlasonWinter;
}

// Collects pointers to the qualifying ids and copies just the one drawn. When nothing qualifies it
// returns before asking for a random number, so the random sequence does not advance.
template <class T, class Pred>
std::string DrawId(const OrderedDictionary<T>& dictionary, Pred qualifies) {
  std::vector<const std::string*> candidates;
  for (const auto& [sId, row] : dictionary)
    if (qualifies(*row)) candidates.push_back(&sId);
  if (candidates.empty()) return "";
  // The pick is used as an index, so this relies on Range leaving out its upper bound: three
  // candidates must give 0, 1 or 2.
  const int nPick = engine::Context::Require().random().Range(0, static_cast<int>(candidates.size()));
  return *candidates[static_cast<std::size_t>(nPick)];
}

SpritePtr LoadSpriteAt(std::string_view sFolder, std::string_view sName) {
  return engine::ui::Sprite::Load(std::string(sFolder) + std::string(sName));
}

}  // namespace

SpritePtr Customisation::CustoBlason::LoadSprite() const { return LoadSpriteAt(sBLASONS_FILE_PATH, sFileName); }

SpritePtr Customisation::CustoBlason::LoadUnknowSprite() { return LoadSpriteAt(sBLASONS_FILE_PATH, sBLASONS_UNKNOW); }

void Customisation::CustoBlason::CheckIfSparkles(engine::Ref<engine::ParticleSystem>& sparkles,
                                                 engine::Transform& parent,
                                                 const std::string& sSparklesTemplate) const {
  // Zero doubles as the "no sparkles" mark, so a table colour of "000000" also removes the effect
  // and cannot mean black.
  if (sparklesColor == 0) {
    if (sparkles) parent.gameObject().scene().Destroy(sparkles->gameObject());
    // The reference belongs to the screen; clearing it makes the next coloured blason create a new
    // effect.
    sparkles.Reset();
    return;
  }
  if (!sparkles) {
    engine::GameObject* effect = parent.gameObject().scene().Instantiate(sSparklesTemplate, &parent);
    if (effect) sparkles = effect->GetComponentInChildren<engine::ParticleSystem>(true);
    if (!sparkles) return;
  }
  const engine::Color color = qvTools::ConvertHexaToColor(sparklesColor);
  // The gradient is a local copy, so the effect changes only when it is handed back at the end.
  // Only the colour of each key is replaced; the alpha keys go back as they were, which keeps the
  // template's fade.
  engine::Gradient gradient = sparkles->colorOverLifetime();
  std::vector<engine::GradientColorKey> colorKeys = gradient.colorKeys();
  for (engine::GradientColorKey& key : colorKeys) key.color = color;
  gradient.SetKeys(std::move(colorKeys), gradient.alphaKeys());
  sparkles->SetColorOverLifetime(std::move(gradient));
}

SpritePtr Customisation::CustoEmoticone::LoadSprite() const {
  const std::vector<SpritePtr>& tiles = SheetTiles(std::string(sEMOTICONES_FILE_PATH) + sFileName);
  if (tiles.empty()) return nullptr;
  // With four tiles, nTileId 3 gives the last one and nTileId 4 falls back to the first. The sign
  // is tested before the cast, which would turn a negative number into a huge index.
  const bool bInSheet = nTileId >= 0 && static_cast<std::size_t>(nTileId) < tiles.size();
  return tiles[bInSheet ? static_cast<std::size_t>(nTileId) : 0];
}

void Customisation::Init() { LoadXml(DesignTable::LoadResourceText(RESOURCE_PATH)); }

void Customisation::LoadXml(std::string_view sXml) {
  // Rows collect in a separate table, so a bad row halfway through cannot leave the shared one
  // half filled.
  Customisation table;
  DesignTable::Read(RESOURCE_PATH, sXml, [&](qvXmlReader& xr) { table.ReadTable(xr); });
  *instance() = std::move(table);
}

namespace {

// Defaults come from the freshly made object, so an absent attribute keeps the value set in the
// class. A sparklesColor of "FF8000" becomes 16744448; a "0x" prefix is rejected by ParseHex.
Customisation::CustoBlason ReadBlason(const qvXmlReader& xr) {
  Customisation::CustoBlason blason;
  blason.sFileName = xr.GetAttribute("sFileName", "");
  blason.custoType = DesignTable::GetAttributeEnum(xr, "custoType", blason.custoType);
  const std::optional<std::string> sColor = xr.GetAttribute("sparklesColor");
  if (sColor) blason.sparklesColor = DesignTable::ParseHex(*sColor);
  return blason;
}

Customisation::CustoTitle ReadTitle(const qvXmlReader& xr) {
  Customisation::CustoTitle title;
  title.sTxtId = xr.GetAttribute("sTxtId", "");
  title.bCanBeIA = xr.GetAttributeBool("canBeIA", title.bCanBeIA);
  return title;
}

Customisation::CustoEmoticone ReadEmoticone(const qvXmlReader& xr) {
  Customisation::CustoEmoticone emote;
  emote.sFileName = xr.GetAttribute("sFileName", "");
  emote.nTileId = xr.GetAttributeInt("nTileId", emote.nTileId);
  // A negative tile names no sprite of any sheet.
  DesignTable::Require(emote.nTileId >= 0, "nTileId " + std::to_string(emote.nTileId) + " is negative");
  emote.custoType = DesignTable::GetAttributeEnum(xr, "custoType", emote.custoType);
  // Without this attribute the mood stays none, and GetRandomEmoteId does not offer the emote to
  // bots.
  emote.emoMood = DesignTable::GetAttributeEnum(xr, "emoMood", emote.emoMood);
  return emote;
}

// An element without an sId is skipped silently, while a repeated one fails the whole load. Each
// dictionary is checked by itself, so a blason and a title may share an id.
template <class T, class Reader>
void AddRow(OrderedDictionary<T>& dictionary, const qvXmlReader& xr, Reader read) {
  std::string sId = xr.GetAttribute("sId", "");
  if (sId.empty()) return;
  DesignTable::Require(!dictionary.Contains(sId), "two " + xr.Name() + " elements have the sId '" + sId + "'");
  dictionary.Add(std::move(sId), read(xr));
}

}  // namespace

// Runs to the end of the text and matches elements at any depth, so the grouping elements around
// the rows do not matter.
void Customisation::ReadTable(qvXmlReader& xr) {
  while (xr.Read()) {
    if (!xr.IsNodeElement()) continue;
    const std::string sName = xr.Name();
    if (sName == "BLASON") AddRow(m_blasons, xr, ReadBlason);
    if (sName == "TITLE") AddRow(m_titles, xr, ReadTitle);
    if (sName == "EMOTICONE") AddRow(m_emoticones, xr, ReadEmoticone);
  }
}

SpritePtr Customisation::GetBlason(std::string_view sId) {
  const auto blason = instance()->m_blasons.Find(sId);
  return blason ? blason->LoadSprite() : nullptr;
}

SpritePtr Customisation::GetEmoticone(std::string_view sId) {
  const auto emote = instance()->m_emoticones.Find(sId);
  return emote ? emote->LoadSprite() : nullptr;
}

std::string Customisation::GetTitle(std::string_view sId) {
  const auto title = instance()->m_titles.Find(sId);
  // A title without a text id gives "" here, before the language manager is asked.
  if (!title || title->sTxtId.empty()) return "";
  return qvLanguageManager::instance()->GetString(title->sTxtId);
}

SpritePtr Customisation::GetCustoSprite(GameItem::CustoType custoType, std::string_view sId) {
  if (IsBlasonKind(custoType)) return GetBlason(sId);
  if (IsEmoteKind(custoType)) return GetEmoticone(sId);
  return nullptr;
}

SpritePtr Customisation::LoadBannerSprite(std::string_view sName, BannerType banType) {
  // The name "Ice" with BigLeft gives "Banners/BAN_Ice_BigLeft". The enumerator's name is part of
  // the path, so renaming one requires renaming the sprites.
  return LoadSpriteAt(sBANNERS_FILE_PATH, "BAN_" + std::string(sName) + "_" + std::string(qvEnumName(banType)));
}

SpritePtr Customisation::LoadChampionBannerSprite(std::string_view sName) {
  return LoadSpriteAt(sCHAMPIONBANNERS_FILE_PATH, sName);
}

std::string Customisation::GetRandomTitleId() {
  return DrawId(instance()->m_titles, [](const CustoTitle& title) { return title.bCanBeIA; });
}

std::string Customisation::GetRandomBlasonId() {
  return DrawId(instance()->m_blasons, [](const CustoBlason& blason) { return IsBotBlason(blason.custoType); });
}

std::array<std::string, 3> Customisation::GetRandomEmoteId() {
  std::array<std::string, 3> sEmotes;
  // The slot index is cast to the mood: 0, 1 and 2 are friend_, taunt and cry, and none (3) is not
  // reached. Reordering EmoMood would therefore change what each slot holds.
  for (std::size_t nMood = 0; nMood < sEmotes.size(); ++nMood) {
    const auto eMood = static_cast<CustoEmoticone::EmoMood>(nMood);
    sEmotes[nMood] =
        DrawId(instance()->m_emoticones, [eMood](const CustoEmoticone& emote) { return emote.emoMood == eMood; });
  }
  return sEmotes;
}
