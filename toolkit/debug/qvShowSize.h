#pragma once

#include <memory>

#include "engine/debug/GUI.h"
#include "toolkit/qvComponent.h"

// Developer overlay: the screen size in pixels, centred at the top.
class qvShowSize : public qvComponent {
 public:
  // The rectangle is placed from the screen width the device has when the overlay is created.
  qvShowSize();

  void SetRect(const engine::debug::Rect& rect) { m_rectGui = rect; }
  void SetSkin(std::shared_ptr<engine::debug::GUISkin> skin) { m_skin = std::move(skin); }
  const engine::debug::Rect& rect() const { return m_rectGui; }

 protected:
  void OnGUI() override;

 private:
  engine::debug::Rect m_rectGui;
  std::shared_ptr<engine::debug::GUISkin> m_skin;
};
