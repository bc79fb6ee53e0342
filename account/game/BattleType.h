#pragma once

#include "toolkit/qvEnumTraits.h"

// What a battle is created as on the backend; its energy cost and match-making board follow it.
enum class BattleType : int { normal = 0, friendly = 1, champion = 2, tutorial = 3 };

QV_ENUM_TRAITS(BattleType, QV_ENUM_ENTRY(BattleType, normal), QV_ENUM_ENTRY(BattleType, friendly),
               QV_ENUM_ENTRY(BattleType, champion), QV_ENUM_ENTRY(BattleType, tutorial));
