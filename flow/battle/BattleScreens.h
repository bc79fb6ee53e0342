#pragma once

class BattleContext;

// Points the battle's hooks at the HUD and the states: the match-making screen's cancel button,
// the curtain of the versus launch, the waiting screen of the ready steps and the developer
// launcher at the end of a practice game. The versus and mini-game states fill their own hooks.
void WireBattleScreens(BattleContext& battle);
