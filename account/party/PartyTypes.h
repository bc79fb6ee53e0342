#pragma once

#include "toolkit/qvEnumTraits.h"

// The enums that party models, scheduled parties and special events share; PartyManager and
// PartyData name them as their own.
struct PartyTypes {
  // How a battle adds to the party score: wins against the champion, twice the coins, or points.
  enum class PartyType : int { none = 0, champion = 1, gold = 2, maxPoints = 3 };
  // The skin a party or special event puts on the game.
  enum class partySpecialEvent : int { none = 0, halloween = 1, winter = 2 };
};

QV_ENUM_TRAITS(PartyTypes::PartyType, QV_ENUM_ENTRY(PartyTypes::PartyType, none),
               QV_ENUM_ENTRY(PartyTypes::PartyType, champion), QV_ENUM_ENTRY(PartyTypes::PartyType, gold),
               QV_ENUM_ENTRY(PartyTypes::PartyType, maxPoints));
QV_ENUM_TRAITS(PartyTypes::partySpecialEvent, QV_ENUM_ENTRY(PartyTypes::partySpecialEvent, none),
               QV_ENUM_ENTRY(PartyTypes::partySpecialEvent, halloween),
               QV_ENUM_ENTRY(PartyTypes::partySpecialEvent, winter));
