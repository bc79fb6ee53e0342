/*
 * Makes mini-game controllers from named templates and offers this to the round flow through an
 * adapter. The constructor fills the template table, then Awake creates the adapter and registers
 * it. Calls on the adapter are passed to the manager while it exists, and answer null or false
 * afterwards.
 */
#include "minigames/framework/MiniGameManager.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "minigames/framework/MiniGame.h"

namespace {

// The round flow's view of the manager; it reads absent once the manager's object is gone.
class MiniGameManagerSeam : public IMiniGameManager {
 public:
  explicit MiniGameManagerSeam(MiniGameManager& manager) : m_manager(manager) {}
  IMiniGame* InstantiateMiniGame(MiniGames game) override {
    MiniGameManager* manager = m_manager.Get();
    return manager != nullptr ? manager->InstantiateMiniGame(game) : nullptr;
  }
  bool HasMiniGame(MiniGames game) const override {
    const MiniGameManager* manager = m_manager.Get();
    return manager != nullptr && manager->HasMiniGame(game);
  }

 private:
  engine::Ref<MiniGameManager> m_manager;
};

}  // namespace

std::string MiniGameManager::ControllerTemplateName(MiniGames game) {
  return "MiniGame/" + std::string(GetMiniGameName(game));
}

// Gives each game its default template name before Awake registers the manager, so the table is
// filled by the time the round flow can ask.
MiniGameManager::MiniGameManager() {
  for (MiniGames game : qvEnumValueList<MiniGames>) m_miniGamePrefabs[game] = ControllerTemplateName(game);
}

MiniGameManager::~MiniGameManager() = default;

void MiniGameManager::Awake() {
  m_seam = std::make_shared<MiniGameManagerSeam>(*this);
  IMiniGameManager::Register(m_seam);
}

// Calling this again returns the same manager and keeps the first registration, because m_seam is
// then already set.
MiniGameManager& MiniGameManager::Install() {
  MiniGameManager& manager = *instance();
  // A manager placed in a scene by hand registers when it wakes; one made here already has.
  if (!manager.m_seam) manager.Awake();
  return manager;
}

bool MiniGameManager::HasMiniGame(MiniGames game) const {
  // The value may have been cast from any integer, so it is tested before it indexes the table.
  if (!IsMiniGame(static_cast<int>(game))) return false;
  const std::string& sTemplate = m_miniGamePrefabs[game];
  return !sTemplate.empty() && context().catalogue().FindPrefab(sTemplate) != nullptr;
}

MiniGame* MiniGameManager::InstantiateMiniGame(MiniGames game) {
  if (!IsMiniGame(static_cast<int>(game))) {
    engine::LogError("InstantiateMiniGame: " + std::to_string(static_cast<int>(game)) + " is no mini-game");
    return nullptr;
  }
  const std::string& sTemplate = m_miniGamePrefabs[game];
  if (sTemplate.empty()) {
    engine::LogError("InstantiateMiniGame: no template for " + std::string(GetMiniGameName(game)));
    return nullptr;
  }
  // Comes after the checks on the game and its name, so a refused call puts nothing in the scene.
  engine::GameObject* object = context().scene().Instantiate(sTemplate);
  if (object == nullptr) return nullptr;
  MiniGame* controller = object->GetComponent<MiniGame>();
  // An object without a controller is of no use to the caller, who only gets null and could not
  // remove it, so it is destroyed here.
  if (controller == nullptr) {
    engine::LogError("InstantiateMiniGame: template " + sTemplate + " carries no mini-game controller");
    context().scene().Destroy(*object);
  }
  return controller;
}
