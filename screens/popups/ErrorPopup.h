#pragma once

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "flow/hud/IPopups.h"
#include "screens/ScreenContract.h"

namespace engine {
class GameObject;
namespace ui {
class Text;
}
}  // namespace engine

// The blocking error popup of the backend client: no connection, obsolete version, maintenance.
// Its button opens the store page for an obsolete version (the popup stays) and otherwise starts
// the game again at the start-up state, which logs in again.
class ErrorPopup : public engine::Component, public IErrorPopup, public IScreenContract {
 public:
  using ErrorType = ErrorPopupType;
  // Above the splash screen it is shown over.
  static constexpr int kSortingOrder = 250;

  void Setup(ErrorType errorType) override;
  void OnBtnPress();

  ErrorType errorType() const { return m_errorType; }
  const engine::ui::Text* errorText() const { return m_errorText.Get(); }

  std::vector<std::string> MissingFields() const override;

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  engine::Routine OpenStorePage();

  engine::Ref<engine::ui::Text> m_errorText;
  ErrorType m_errorType = ErrorType::noConnection;
};
