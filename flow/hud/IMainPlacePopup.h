#pragma once

// A building popup (subsystem 5) as the HUD manager binds it: a tap on the popup mask closes it.
class IMainPlacePopup {
 public:
  virtual ~IMainPlacePopup() = default;
  virtual void ClosePopup() = 0;
};
