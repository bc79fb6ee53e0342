#pragma once

#include <memory>

namespace engine {
class Texture2D;
}

// The hub's header bar (subsystem 5), HUD type header, as the flow calls it.
class IHeaderHud {
 public:
  virtual ~IHeaderHud() = default;
  // Redraws the whole bar from the player data.
  virtual void Refresh() = 0;
  // Shows the whole texture as the bar's coat of arms.
  virtual void SetBlasonPicture(std::shared_ptr<const engine::Texture2D> tex) = 0;
};
