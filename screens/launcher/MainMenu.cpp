/*
 * Runs the developer launcher: a grid of buttons for the mini-games, a column of fixed actions and
 * two fields for test data ids. A solo start opens a local host for one connection, stores the
 * chosen mini-game in BattleContext and runs CreateSoloGame, which adds the bot; the grid buttons
 * first close the transition curtain, the fixed actions start at once. Online play and the main
 * place change the game state instead. Build creates the objects by name and Awake finds them
 * again by the same names, so the two must change together. AddDeveloperEntry hooks the way in
 * onto the first scene.
 */
#include "screens/launcher/MainMenu.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/net/NetworkManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "flow/FlowContent.h"
#include "flow/SceneData.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/GenericTransitionHud.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "flow/network/MV_NetworkManager.h"
#include "flow/network/MV_NetworkPlayer.h"
#include "flow/states/GameMainMenuState.h"
#include "flow/states/GameMainPlaceState.h"
#include "flow/states/GameMatchMakingState.h"
#include "flow/states/StateSupport.h"
#include "screens/friends/SocialScreens.h"
#include "screens/shop/ShopViews.h"
#include "toolkit/debug/qvCheatCodes.h"
#include "toolkit/qvParseTools.h"

namespace {

constexpr std::string_view kLauncherData = "SceneData/Social";

GenericTransitionHud* Curtain() {
  return HudManager::instance()->GetHud<GenericTransitionHud>(GameHudType::genericTransition);
}

}  // namespace

// --- ProtoButton ---------------------------------------------------------------------------------

void ProtoButton::Setup(MiniGames miniGame, Action onClick) {
  m_miniGame = miniGame;
  m_onClick = std::move(onClick);
  if (m_text) m_text->SetText(std::string(qvEnumName(miniGame)));
}

void ProtoButton::OnClick() {
  // Called through a local copy, so the running function stays alive even if the action replaces
  // m_onClick or destroys this button. An empty action does nothing.
  if (const Action action = m_onClick) action(m_miniGame);
}

void ProtoButton::Awake() {
  social_screens::BindButton(*this, GetComponent<engine::ui::Button>(), [this] { OnClick(); });
}

std::vector<std::string> ProtoButton::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_text", m_text);
  return missing;
}

void ProtoButton::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of(kLauncherData);
  const engine::Vector2 vSize{data.Float("ProtoButton.Width", 480), data.Float("ProtoButton.Height", 120)};
  shop_views::Sized(root, vSize);
  hud_widgets::AddImage(root);
  root.AddComponent<engine::ui::Button>();
  auto& button = root.AddComponent<ProtoButton>();
  button.m_text = &hud_widgets::AddRichLabel(root, "Text", {}, vSize);
}

// --- MainMenu ------------------------------------------------------------------------------------

void MainMenu::Start() {
  if (!m_buttonRoot) return;
  // The list comes from the enum's own values, so a new mini-game gets its button without a change
  // here.
  for (MiniGames eGame : qvEnumValueList<MiniGames>) {
    engine::GameObject* object = context().scene().Instantiate(m_buttonPrefab, &m_buttonRoot->transform());
    if (auto* button = object != nullptr ? object->GetComponent<ProtoButton>() : nullptr)
      button->Setup(eGame, [self = engine::Ref<MainMenu>(this)](MiniGames eChosen) {
        // The button keeps a checked reference, not a bare pointer: a click after the menu has
        // gone does nothing.
        if (self) self->OnMiniGame(eChosen);
      });
  }
}

void MainMenu::OnEnable() {
  const engine::GameObject* curtain = HudManager::instance()->GetHudObject(GameHudType::genericTransition);
  // The launcher may be reached with the curtain still closed over the screen; it is opened here,
  // or the menu would stay covered.
  if (curtain != nullptr && curtain->activeSelf())
    if (GenericTransitionHud* transition = Curtain()) transition->StartTransitionOut(nullptr);
}

void MainMenu::StartBotGame(bool bForce, MiniGames miniGame, bool bPractice, bool bBalancing) {
  if (engine::net::NetworkManager* manager = engine::net::NetworkManager::Current()) {
    manager->SetMaxConnections(1);
    manager->StartLocalHost();
  }
  // The choice is stored before the routine starts, since the routine itself takes no mini-game,
  // just the two flags.
  BattleContext::instance()->SetSelectedMiniGame(bForce, miniGame);
  StartRoutine(CreateSoloGame(bPractice, bBalancing));
}

void MainMenu::OnMiniGame(MiniGames miniGames) {
  if (engine::net::NetworkManager* manager = engine::net::NetworkManager::Current()) {
    manager->SetMaxConnections(1);
    manager->StartLocalHost();
  }
  BattleContext::instance()->SetSelectedMiniGame(true, miniGames);
  HudManager::instance()->ShowHud(GameHudType::genericTransition);
  GenericTransitionHud* curtain = Curtain();
  // Without a curtain no callback would ever come, so the game starts directly.
  if (curtain == nullptr) {
    StartGameCortoutine();
    return;
  }
  // The game waits for the end of the closing transition. The menu can be destroyed meanwhile,
  // hence the checked reference in the callback.
  curtain->StartTransitionIn([self = engine::Ref<MainMenu>(this)] {
    if (self) self->StartGameCortoutine();
  });
}

void MainMenu::StartGameCortoutine() { StartRoutine(CreateSoloGame(true, false)); }

void MainMenu::StartLocalGame() { StartBotGame(true, MiniGames::Expressions, true, false); }
void MainMenu::JoinLocalGame() { StartBotGame(true, MiniGames::Picking, true, false); }
void MainMenu::LaunchMiniGame(int nMiniGame) {
  // The number is checked before the cast, so a value outside the enum is logged and neither opens
  // a host nor changes the selection.
  if (!qvEnumIsDefined<MiniGames>(nMiniGame)) {
    engine::LogWarning("MainMenu: no mini-game " + std::to_string(nMiniGame));
    return;
  }
  StartBotGame(true, static_cast<MiniGames>(nMiniGame), true, false);
}
// The one solo start here that passes false for bForce, with practice and balancing both off; the
// mini-game argument is still required by the signature.
void MainMenu::Play() { StartBotGame(false, MiniGames::BalloonDrill, false, false); }
void MainMenu::TestBallonBalancing() { StartBotGame(true, MiniGames::BalloonDrill, false, true); }
void MainMenu::TestClimbingBalancing() { StartBotGame(true, MiniGames::GreatClimbing, false, true); }
void MainMenu::TestConveyorBalancing() { StartBotGame(true, MiniGames::ConveyorBelt, false, true); }

void MainMenu::PlayOnline() {
  const auto battle = BattleContext::instance();
  // BattleContext is shared with the solo starts, so flags left by an earlier practice or
  // balancing game must be cleared before matchmaking.
  battle->isPracticeGame(false);
  battle->isBalancingDebug(false);
  ChangeGameState(std::make_shared<GameMatchMakingState>());
}

void MainMenu::GoToMainPlace() { ChangeGameState(std::make_shared<GameMainPlaceState>()); }

void MainMenu::OnGameDataChange(const std::string& sName) {
  const auto battle = BattleContext::instance();
  // The current id is passed as the fallback, so text that is not a number, such as a field just
  // emptied, keeps the id already set.
  battle->nGameDataTestId(qvParseTools::ParseIntSafe(sName, battle->nGameDataTestId()));
}

void MainMenu::OnBotDataChange(const std::string& sName) {
  const auto battle = BattleContext::instance();
  battle->nBotDataTestId(qvParseTools::ParseIntSafe(sName, battle->nBotDataTestId()));
}

engine::Routine MainMenu::CreateSoloGame(bool bPratice, bool bBalancingDebug) {
  const auto battle = BattleContext::instance();
  // Both flags are written before the first wait, so they are in place before the bot is spawned.
  battle->isPracticeGame(bPratice);
  battle->isBalancingDebug(bBalancingDebug);
  // The cast gives null both without a manager and with one of another type; the default bot
  // template is used in either case.
  const auto* network = dynamic_cast<const MV_NetworkManager*>(engine::net::NetworkManager::Current());
  const std::string sBot = network != nullptr ? network->bootPrefab : std::string(MV_NetworkPlayer::BOT_TEMPLATE);
  // Nothing is spawned until the host's own player object has registered.
  for (;;) {
    // A null result means it is too early: the routine yields a frame and tries again. The first
    // success initialises the bot and leaves the loop, so a single bot is made. The routine then
    // ends once playerCount reaches 2.
    if (engine::GameObject* bot = battle->SpawnElement(sBot)) {
      MV_NetworkPlayer::InitBot(*bot);
      break;
    }
    co_await engine::NextFrame{};
  }
  while (battle->playerCount() <= 1) co_await engine::NextFrame{};
}

void MainMenu::Awake() {
  struct Binding {
    const char* sPath;
    void (MainMenu::*fn)();
  };
  // Each path is "Actions/" plus a name from the sActions list in Build; renaming one side alone
  // leaves that button without its handler.
  const Binding bindings[] = {
      {"Actions/StartLocalGame", &MainMenu::StartLocalGame},
      {"Actions/JoinLocalGame", &MainMenu::JoinLocalGame},
      {"Actions/Play", &MainMenu::Play},
      {"Actions/PlayOnline", &MainMenu::PlayOnline},
      {"Actions/TestBallonBalancing", &MainMenu::TestBallonBalancing},
      {"Actions/TestClimbingBalancing", &MainMenu::TestClimbingBalancing},
      {"Actions/TestConveyorBalancing", &MainMenu::TestConveyorBalancing},
      {"Actions/GoToMainPlace", &MainMenu::GoToMainPlace},
  };
  // The member pointer is copied into the handler because the bindings array is gone when Awake
  // returns, long before a click.
  for (const Binding& binding : bindings)
    social_screens::BindButton(*this, binding.sPath, [this, fn = binding.fn] { (this->*fn)(); });
  // Wires a text field by path; a missing child or one without an InputField is skipped. The
  // handler runs on each change of the text, not on a final confirmation.
  auto field = [this](const char* sPath, void (MainMenu::*fn)(const std::string&)) {
    if (auto* child = gameObject().transform().Find(sPath))
      if (auto* input = child->gameObject().GetComponent<engine::ui::InputField>())
        input->onValueChanged().Add(*this, [this, fn](const std::string& sText) { (this->*fn)(sText); });
  };
  field("Fields/GameData", &MainMenu::OnGameDataChange);
  field("Fields/BotData", &MainMenu::OnBotDataChange);
}

std::vector<std::string> MainMenu::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_buttonRoot", m_buttonRoot);
  return missing;
}

void MainMenu::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of(kLauncherData);
  // Read with the same keys and defaults as ProtoButton::Build, so the grid cells match the
  // buttons placed in them. At 480 by 120 with 20 between, two columns take 980 of the 1000 width
  // and four rows take 540 of the 560 height.
  const engine::Vector2 vButton{data.Float("ProtoButton.Width", 480), data.Float("ProtoButton.Height", 120)};
  hud_widgets::Stretch(root);
  hud_widgets::AddImage(root, engine::Color{0.15f, 0.15f, 0.2f, 1});
  auto& menu = root.AddComponent<MainMenu>();
  engine::GameObject& buttons = hud_widgets::Child(root, "Buttons", {0, 560}, {1000, 560});
  auto& grid = buttons.AddComponent<engine::ui::GridLayoutGroup>();
  grid.SetCellSize(vButton);
  grid.SetSpacing({20, 20});
  menu.m_buttonRoot = &buttons;
  engine::GameObject& actions = hud_widgets::Child(root, "Actions", {0, -160}, {1000, 760});
  const char* sActions[] = {
      "StartLocalGame",        "JoinLocalGame",         "Play",         "PlayOnline", "TestBallonBalancing",
      "TestClimbingBalancing", "TestConveyorBalancing", "GoToMainPlace"};
  int n = 0;
  for (const char* sAction : sActions) {
    // Two columns, filled left to right. At the default size x is -250 or 250, which leaves 20
    // between the columns, and each row is 160 lower: n = 0 lands at (-250, 300), n = 3 at (250,
    // 140) and n = 7 at (250, -180).
    const engine::Vector2 vPos{(n % 2 == 0 ? -1.0f : 1.0f) * (vButton.x / 2 + 10),
                               300 - static_cast<float>(n / 2) * (vButton.y + 40)};
    auto& button = hud_widgets::AddButton(actions, sAction, vPos, vButton);
    // A developer screen: its buttons are named after what they start.
    hud_widgets::AddRichLabel(button.gameObject(), "Label", {}, vButton).SetText(sAction);
    ++n;
  }
  engine::GameObject& fields = hud_widgets::Child(root, "Fields", {0, -740}, {1000, 140});
  // The names are the ones Awake looks up under "Fields/". Centred at -260 and 260 and 480 wide,
  // the two fields leave 40 between them and fill the parent's 1000 exactly.
  for (const auto& [sName, fX] : {std::pair{"GameData", -260.0f}, std::pair{"BotData", 260.0f}}) {
    engine::GameObject& object = hud_widgets::Child(fields, sName, {fX, 0}, {480, 110});
    hud_widgets::AddImage(object);
    auto& input = object.AddComponent<engine::ui::InputField>();
    input.SetTextComponent(&hud_widgets::AddLabel(object, "Text", {}, {460, 100}));
  }
}

// --- DeveloperEntry ------------------------------------------------------------------------------

void DeveloperEntry::Awake() {
  auto& cheats = gameObject().AddComponent<qvCheatCodes>();
  cheats.SetCodeList({kLauncherCode});
  cheats.AddCheatCodeCbk([](int nCode) {
    // The code list has one entry, so index 0 is the launcher code.
    if (nCode == 0) ChangeGameState(std::make_shared<GameMainMenuState>());
  });
}

// --- Registration --------------------------------------------------------------------------------

std::vector<std::pair<std::string, engine::PrefabBuilder>> LauncherTemplates() {
  return {{HudManager::HudTemplateName(GameHudType::mainMenu), &MainMenu::Build},
          {ProtoButton::kTemplateName, &ProtoButton::Build}};
}

void AddDeveloperEntry(engine::Catalogue& catalogue) {
  const engine::SceneBuilder* firstScene = catalogue.FindScene(kFirstSceneName);
  if (firstScene == nullptr) return;
  // The existing builder is copied into the new one before the name is registered again, so the
  // wrapper does not depend on the catalogue's old entry. It runs the original scene first, then
  // adds the entry object.
  catalogue.RegisterScene(kFirstSceneName, [flowScene = *firstScene](engine::Scene& scene) {
    flowScene(scene);
    scene.CreateObject("DeveloperEntry").AddComponent<DeveloperEntry>();
  });
}
