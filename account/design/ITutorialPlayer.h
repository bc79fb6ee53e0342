#pragma once

#include <memory>

#include "engine/Context.h"

// What the tutorial table asks of the account mirror: whether the player is still new (no step
// reads as pending until the intro is validated) and which one-off tutorials are done. The
// account mirror implements it and registers itself on its device; until one is registered the
// player counts as not new with no flag done.
class ITutorialPlayer {
 public:
  virtual ~ITutorialPlayer() = default;

  virtual bool bIsNewPlayer() const = 0;
  // xFlag is a TutorialManager::tutoCondition value.
  virtual bool IsTutoFlagDone(int xFlag) const = 0;

  // The device's player, or null. Held weakly: the player's lifetime is its own.
  static std::shared_ptr<ITutorialPlayer> Current() { return Slot().m_player.lock(); }
  static void Register(const std::shared_ptr<ITutorialPlayer>& player) { Slot().m_player = player; }

 private:
  struct PlayerSlot {
    std::weak_ptr<ITutorialPlayer> m_player;
  };
  static PlayerSlot& Slot() { return engine::Context::Require().registry().Get<PlayerSlot>(); }
};
