#pragma once

class BattleContext;

// Points the battle's hooks at the HUD and the states: the match-making screen's cancel button,
// the curtain of the versus launch, the versus and mini-game states, the waiting screen of the
// ready steps and the developer launcher at the end of a practice game.
void WireBattleScreens(BattleContext& battle);
