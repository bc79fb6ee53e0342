#pragma once

#include "toolkit/qvEnumTraits.h"

// How a battle ended for the player; event rewards and the round screen are keyed by it.
enum class BattleResultType : int { defeat = 0, victory = 1, championDefeat = 2, championVictory = 3 };

QV_ENUM_TRAITS(BattleResultType, QV_ENUM_ENTRY(BattleResultType, defeat), QV_ENUM_ENTRY(BattleResultType, victory),
               QV_ENUM_ENTRY(BattleResultType, championDefeat), QV_ENUM_ENTRY(BattleResultType, championVictory));
