#pragma once

#include <memory>

#include "engine/DeviceService.h"

// What the tutorial table asks of the account mirror: whether the player is still new (no step
// reads as pending until the intro is validated) and which one-off tutorials are done. The
// account mirror implements it and registers itself on its device; until one is registered the
// player counts as not new with no flag done.
class ITutorialPlayer : public engine::DeviceSeam<ITutorialPlayer> {
 public:
  virtual ~ITutorialPlayer() = default;

  virtual bool bIsNewPlayer() const = 0;
  // xFlag is a TutorialManager::tutoCondition value.
  virtual bool IsTutoFlagDone(int xFlag) const = 0;
};
