/*
 * Numbers the hub's popups and lists the same members for the enum helpers, which work from that
 * list to pair names with values. The numbers serve as prefab indices, so this order and the
 * prefab order have to change together.
 */
#pragma once

#include "toolkit/qvEnumTraits.h"

// The popups that open over the hub without the main place behind them, numbered as the HUD
// manager indexes their prefabs.
enum class NoMainPlacePopup : int {
  // The values run from 0 without gaps. Inserting or removing a member in the middle would shift
  // the later ones onto other prefabs; a new popup goes at the end, as 18.
  intro = 0,
  levelUp = 1,
  duel = 2,
  specialEventStart = 3,
  FtuePopup = 4,
  ErrorPopup = 5,
  InfoPopup = 6,
  NotEnoughPopup = 7,
  RatePopup = 8,
  GoldenTicketPopup = 9,
  EventExplainPopup = 10,
  facebookConfirm = 11,
  facebookJoin = 12,
  specialCurrency = 13,
  specialPackInfo = 14,
  newMiniGameUnlock = 15,
  AdReward = 16,
  unlimitedPack = 17,
};

// The list is written out by hand, so a new member of the enumeration needs its entry here too.
QV_ENUM_TRAITS(NoMainPlacePopup, QV_ENUM_ENTRY(NoMainPlacePopup, intro), QV_ENUM_ENTRY(NoMainPlacePopup, levelUp),
               QV_ENUM_ENTRY(NoMainPlacePopup, duel), QV_ENUM_ENTRY(NoMainPlacePopup, specialEventStart),
               QV_ENUM_ENTRY(NoMainPlacePopup, FtuePopup), QV_ENUM_ENTRY(NoMainPlacePopup, ErrorPopup),
               QV_ENUM_ENTRY(NoMainPlacePopup, InfoPopup), QV_ENUM_ENTRY(NoMainPlacePopup, NotEnoughPopup),
               QV_ENUM_ENTRY(NoMainPlacePopup, RatePopup), QV_ENUM_ENTRY(NoMainPlacePopup, GoldenTicketPopup),
               QV_ENUM_ENTRY(NoMainPlacePopup, EventExplainPopup), QV_ENUM_ENTRY(NoMainPlacePopup, facebookConfirm),
               QV_ENUM_ENTRY(NoMainPlacePopup, facebookJoin), QV_ENUM_ENTRY(NoMainPlacePopup, specialCurrency),
               QV_ENUM_ENTRY(NoMainPlacePopup, specialPackInfo), QV_ENUM_ENTRY(NoMainPlacePopup, newMiniGameUnlock),
               QV_ENUM_ENTRY(NoMainPlacePopup, AdReward), QV_ENUM_ENTRY(NoMainPlacePopup, unlimitedPack));
