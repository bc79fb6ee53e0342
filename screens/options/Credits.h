#pragma once

#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"

namespace engine::ui {
class RectTransform;
class TextGraphic;
}  // namespace engine::ui

// The credits roll of the options popup: a per-language text with colour marks, built once when
// the panel is created and, unless it is held still, scrolled once from below the window to above
// it; holding the screen speeds it up.
class Credits : public engine::Component, public IScreenContract {
 public:
  static constexpr const char* kResourcePrefix = "Texts/Credits_";
  static constexpr const char* kFallbackResource = "Texts/Credits_en";

  void InitText();
  // The rich text of a credits file: its first and last lines are skipped, "#" lines are orange,
  // "%" lines yellow, others white, and a line shorter than two characters is an empty line.
  static std::string BuildText(std::string_view sRaw);
  static std::string AddColorToText(std::string_view sText, engine::Color color);
  static std::string ColorToHex(engine::Color color);
  static std::string FloatToHex(float f);

  float speed() const { return m_speed; }
  bool bForceStatic() const { return m_bForceStatic; }
  void bForceStatic(bool bForceStatic) { m_bForceStatic = bForceStatic; }
  const engine::ui::TextGraphic* text() const { return m_text.Get(); }

  std::vector<std::string> MissingFields() const override;

  // The credits window with its text, under the parent.
  static Credits& Build(engine::GameObject& parent);

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  engine::Ref<engine::ui::TextGraphic> m_text;
  engine::Ref<engine::ui::RectTransform> m_textParentTransform;
  float m_duration = 60;
  float m_speedModifier = 5;
  bool m_bForceStatic = true;
  float m_speed = 0;
};
