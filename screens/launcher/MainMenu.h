#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/game/MiniGames.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "screens/ScreenContract.h"

namespace engine::ui {
class RichTextLabel;
}

// The developer launcher's button for one mini-game.
class ProtoButton : public engine::Component, public IScreenContract {
 public:
  using Action = std::function<void(MiniGames miniGame)>;
  static constexpr const char* kTemplateName = "Cells/ProtoButton";

  // Shows the mini-game's member name ("BalloonDrill").
  void Setup(MiniGames miniGame, Action onClick);
  void OnClick();

  MiniGames miniGame() const { return m_miniGame; }
  const engine::ui::RichTextLabel* text() const { return m_text.Get(); }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::ui::RichTextLabel> m_text;
  MiniGames m_miniGame = MiniGames::BalloonDrill;
  Action m_onClick;
};

// The developer launcher (HUD mainMenu): a practice game of each mini-game against a bot, the
// balancing tests, a normal bot game, online play and the hub, and the test data ids. Only
// developer builds carry it.
class MainMenu : public engine::Component, public IScreenContract {
 public:
  void OnMiniGame(MiniGames miniGames);
  void StartLocalGame();
  void JoinLocalGame();
  void LaunchMiniGame(int nMiniGame);
  void Play();
  void PlayOnline();
  void TestBallonBalancing();
  void TestClimbingBalancing();
  void TestConveyorBalancing();
  void GoToMainPlace();
  void OnGameDataChange(const std::string& sName);
  void OnBotDataChange(const std::string& sName);
  // The curtain has closed over the launcher: the practice game starts.
  void StartGameCortoutine();
  // Spawns the bot, once a frame until the host can, then waits for both players.
  engine::Routine CreateSoloGame(bool bPratice, bool bBalancingDebug);

  engine::GameObject* buttonRoot() const { return m_buttonRoot.Get(); }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;

 private:
  // A host for this device alone with the mini-game chosen; then the routine, at once or later.
  void StartBotGame(bool bForce, MiniGames miniGame, bool bPractice, bool bBalancing);

  std::string m_buttonPrefab = ProtoButton::kTemplateName;
  engine::Ref<engine::GameObject> m_buttonRoot;
};

// The developer entry of developer builds: the cheat-code entry on the game's first scene, where
// the code kLauncherCode opens the launcher.
class DeveloperEntry : public engine::Component {
 public:
  static constexpr const char* kLauncherCode = "launcher";

 protected:
  void Awake() override;
};

// Adds the developer entry to the game's first scene, which the flow registered before; nothing
// without one.
void AddDeveloperEntry(engine::Catalogue& catalogue);
// The launcher's templates by name.
std::vector<std::pair<std::string, engine::PrefabBuilder>> LauncherTemplates();
