/*
 * Numbers the HUD slots; each value is both an index into HudManager's slot arrays and, through
 * its listed name, the source of a template name.
 */
#pragma once

#include "toolkit/qvEnumTraits.h"

// The HUD slots of the HUD manager, one template each.
enum class GameHudType : int {
  background = 0,
  mainMenu = 1,
  matchMaking = 2,
  vs = 3,
  round = 4,
  miniGame = 5,
  win = 6,
  lose = 7,
  countdown = 8,
  genericTransition = 9,
  mainPlace = 10,
  header = 11,
  mainPlaceNight = 12,
  vsChampion = 13,
  SplashScreen = 14,
  logoScreen = 15,
  waitingOpponent = 16,
};
// The last value, 16, plus one: the slot arrays are sized by it, so adding a slot means raising it
// too.
inline constexpr int kGameHudTypeCount = 17;

// HudManager's constructor loops over these entries, so the entry mainMenu yields the template
// name "Hud/mainMenu".
QV_ENUM_TRAITS(GameHudType, QV_ENUM_ENTRY(GameHudType, background), QV_ENUM_ENTRY(GameHudType, mainMenu),
               QV_ENUM_ENTRY(GameHudType, matchMaking), QV_ENUM_ENTRY(GameHudType, vs),
               QV_ENUM_ENTRY(GameHudType, round), QV_ENUM_ENTRY(GameHudType, miniGame), QV_ENUM_ENTRY(GameHudType, win),
               QV_ENUM_ENTRY(GameHudType, lose), QV_ENUM_ENTRY(GameHudType, countdown),
               QV_ENUM_ENTRY(GameHudType, genericTransition), QV_ENUM_ENTRY(GameHudType, mainPlace),
               QV_ENUM_ENTRY(GameHudType, header), QV_ENUM_ENTRY(GameHudType, mainPlaceNight),
               QV_ENUM_ENTRY(GameHudType, vsChampion), QV_ENUM_ENTRY(GameHudType, SplashScreen),
               QV_ENUM_ENTRY(GameHudType, logoScreen), QV_ENUM_ENTRY(GameHudType, waitingOpponent));
