#pragma once

#include <memory>
#include <string>

#include "account/game/MiniGames.h"
#include "flow/minigame/IMiniGame.h"
#include "toolkit/qvEnumArray.h"
#include "toolkit/qvSingletonComponent.h"

class MiniGame;

// The mini-games' manager: the program-wide enumeration and its masks (the account's catalogue,
// answered here under the manager's own name so that MiniGameManager::MiniGames::DrawShape reads
// as it always has) and the table of controller templates, one per mini-game. It lives for the
// whole run on its own object, kept across scene loads, and stands behind the round flow's
// IMiniGameManager seam of its device.
class MiniGameManager : public qvSingletonComponent<MiniGameManager>, public MiniGameCatalogue {
 public:
  using MiniGames = ::MiniGames;
  // Template names of the controllers, by mini-game.
  class MiniGamePrefab : public qvEnumArray<MiniGames, std::string> {};

  static constexpr int xDEFAULT_AVAILABLE_MG = 63;
  static constexpr int xTUTO_START_MG = 1;
  static constexpr int xNOT_AVAILABLE_MG = 0;

  // The default name of a mini-game's controller template ("MiniGame/BalloonDrill").
  static std::string ControllerTemplateName(MiniGames game);

  MiniGameManager();
  ~MiniGameManager() override;

  MiniGamePrefab m_miniGamePrefabs;

  // A new controller from the game's template, with no parent; null (and logged) when the slot
  // is empty, its template unknown or the template carries no MiniGame.
  MiniGame* InstantiateMiniGame(MiniGames game);
  // The game's controller template is known on this device.
  bool HasMiniGame(MiniGames game) const;

  // Creates the manager on the current device and registers it behind the round flow's seam.
  static MiniGameManager& Install();

 protected:
  void Awake() override;

 private:
  // The seam holds its implementer weakly: the manager keeps the adapter alive.
  std::shared_ptr<IMiniGameManager> m_seam;
};
