/*
 * Fills an item from XML attributes, a backend dictionary or plain texts, and offers conversion,
 * mask and comparison helpers. The meaning of m_nIndex depends on m_eType: it is a member of
 * Currency, JokerType or CustoType for those item types and a plain number otherwise. The text
 * route therefore parses the type in FromStrings first and the index afterwards. Unreadable texts
 * fall back to defaults instead of raising.
 */
#include "account/player/GameItem.h"

#include <utility>

#include "account/game/GameParams.h"
#include "account/player/IItemOwner.h"
#include "toolkit/qvDicTools.h"
#include "toolkit/qvParseTools.h"
#include "toolkit/xml/qvXmlReader.h"

GameItem::GameItem(ItemType eType, int nIndex, int nValue, ItemSource eSource, int nSpriteId,
                   std::string _sAdditionalData, std::string _sTxtId)
    : m_eType(eType),
      m_nIndex(nIndex),
      m_nValue(nValue),
      m_nSpriteId(nSpriteId),
      m_eSource(eSource),
      m_sAdditionalData(std::move(_sAdditionalData)),
      m_sTxtId(std::move(_sTxtId)) {}

// The sprite is settled at the end because the parsing sets it to 0 when the text is empty: an
// absent nSpriteId must end as -1, while one that is present but empty stays 0.
GameItem::GameItem(const qvXmlReader& xr) {
  const auto Text = [&xr](std::string_view sAttr) { return xr.GetAttribute(sAttr, ""); };
  const std::string sIndex = Text("eIndex");
  // A non-empty eIndex wins over nIndex, which is then not read at all.
  if (sIndex.empty())
    FromStringsWithIndex(Text("eType"), Text("nIndex"), Text("nValue"), Text("eSource"), Text("nSpriteId"),
                         Text("sAdditionalData"), Text("sTxtId"));
  else
    FromStringsWithEnum(Text("eType"), sIndex, Text("nValue"), Text("eSource"), Text("nSpriteId"),
                        Text("sAdditionalData"), Text("sTxtId"));
  // Displays hide the picture of an item that names none.
  if (!xr.GetAttribute("nSpriteId")) m_nSpriteId = -1;
}

GameItem::GameItem(const qvJsonObjectPtr& sDic) { FromDictionary(sDic); }

void GameItem::FromDictionary(const qvJsonObjectPtr& sDic) {
  // The number is cast without a range check, so m_eType can hold a value that names no member;
  // code that switches on it needs a default case.
  m_eType = static_cast<ItemType>(qvDicTools::GetValueInt32(sDic, "eType", 0));
  m_nIndex = qvDicTools::GetValueInt32(sDic, "nIndex", 0);
  m_nSpriteId = qvDicTools::GetValueInt32(sDic, "nSpriteId", 0);
  m_nValue = qvDicTools::GetValueInt32(sDic, "nValue", 0);
  m_eSource = SanitizeSource(static_cast<ItemSource>(qvDicTools::GetValueInt32(sDic, "eSource", 0)));
  m_sAdditionalData = qvDicTools::GetValueString(sDic, "sAdditionalData", "");
  m_sTxtId = qvDicTools::GetValueString(sDic, "sTxtId", "");
  // Runs last because it depends on the fields filled above; a title with its own text id keeps
  // it.
  if (IsCusto(CustoType::Title) && m_sTxtId.empty()) m_sTxtId = TITLE_DEFAULT_TXT_ID;
}

std::optional<std::vector<GameItem>> GameItem::FromDictionaryList(const qvJsonListPtr& itemsList) {
  // A missing list gives nothing and an empty one gives an empty vector, so callers can tell them
  // apart or merge them with value_or.
  if (!itemsList) return std::nullopt;
  std::vector<GameItem> items;
  items.reserve(itemsList->size());
  for (const qvJsonValue& element : *itemsList) items.emplace_back(element.AsObject());
  return items;
}

// Leaves m_nIndex untouched; the two callers below set it, each in its own way.
void GameItem::FromStrings(std::string_view sType, std::string_view sValue, std::string_view sSource,
                           std::string_view sSpriteId, std::string _sAdditionnalData, std::string _sTxtId) {
  m_eType = qvParseTools::ParseEnumSafe(sType, ItemType::None);
  m_nValue = qvParseTools::ParseIntSafe(sValue, 0);
  m_nSpriteId = qvParseTools::ParseIntSafe(sSpriteId, 0);
  m_eSource = sSource.empty() ? ItemSource::Unknown : qvParseTools::ParseEnumSafe(sSource, ItemSource::Unknown);
  m_sAdditionalData = std::move(_sAdditionnalData);
  m_sTxtId = std::move(_sTxtId);
}

void GameItem::FromStringsWithIndex(std::string_view sType, std::string_view sIndex, std::string_view sValue,
                                    std::string_view sSource, std::string_view sSpriteId, std::string _sAdditionnalData,
                                    std::string _sTxtId) {
  FromStrings(sType, sValue, sSource, sSpriteId, std::move(_sAdditionnalData), std::move(_sTxtId));
  m_nIndex = qvParseTools::ParseIntSafe(sIndex, 0);
}

void GameItem::FromStringsWithEnum(std::string_view sType, std::string_view sIndex, std::string_view sValue,
                                   std::string_view sSource, std::string_view sSpriteId, std::string _sAdditionnalData,
                                   std::string _sTxtId) {
  FromStrings(sType, sValue, sSource, sSpriteId, std::move(_sAdditionnalData), std::move(_sTxtId));
  // Needs the m_eType that FromStrings has just set: with type Currency, the text "Real" becomes
  // the number of Currency::Real.
  m_nIndex = ParseEnumIndex(m_eType, sIndex);
}

int GameItem::ParseEnumIndex(ItemType eType, std::string_view sIndex) {
  // The fallback differs by type. An unknown currency becomes Count, but an unknown joker or
  // custom name becomes a real member, DoublePoint or BlasonRandom, so the caller cannot tell it
  // from a valid one.
  switch (eType) {
    case ItemType::Currency:
      return static_cast<int>(qvParseTools::ParseEnumSafe(sIndex, Currency::Count));
    case ItemType::Joker:
      return static_cast<int>(qvParseTools::ParseEnumSafe(sIndex, JokerType::DoublePoint));
    case ItemType::Custom:
      return static_cast<int>(qvParseTools::ParseEnumSafe(sIndex, CustoType::BlasonRandom));
    default:
      return qvParseTools::ParseIntSafe(sIndex, 0);
  }
}

bool GameItem::ConvertToKidMode() {
  const std::shared_ptr<IItemOwner> owner = IItemOwner::Current();
  // Without an owner, before the tutorial has ended or for anything but energy, the item stays
  // unchanged.
  if (!owner || !owner->IsFTUEEnded() || m_eType != ItemType::Energy) return false;
  m_eType = ItemType::Currency;
  m_nIndex = static_cast<int>(Currency::Real);
  // The amount is scaled in place. A second call does not scale it again, because the type is no
  // longer Energy.
  m_nValue *= GameParams::KIDMODE_ENERGYTOCURRENCY_CHANGE;
  return true;
}

bool GameItem::IsCustomIn(unsigned xMask) const {
  // The index comes from outside: no shift by a negative or too wide count.
  if (m_eType != ItemType::Custom || m_nIndex < 0 || m_nIndex >= 32) return false;
  // Bit n of the mask stands for custom index n: with mask 5 (binary 101), index 2 gives true and
  // index 1 gives false.
  return ((xMask >> m_nIndex) & 1u) != 0;
}

bool GameItem::Equals(const GameItem* gameItem1, const GameItem* gameItem2) {
  // With at least one null, the pointers are equal only when both are null.
  if (gameItem1 == nullptr || gameItem2 == nullptr) return gameItem1 == gameItem2;
  // Sprite and text id are not compared, so items that differ only in how they are shown count as
  // equal.
  return gameItem1->m_eType == gameItem2->m_eType && gameItem1->m_nIndex == gameItem2->m_nIndex &&
         gameItem1->m_nValue == gameItem2->m_nValue && gameItem1->m_eSource == gameItem2->m_eSource &&
         gameItem1->m_sAdditionalData == gameItem2->m_sAdditionalData;
}
