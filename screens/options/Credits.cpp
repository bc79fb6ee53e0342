/*
 * Turns a marked-up credits text into rich text and rolls it once through a window. InitText loads
 * the text, sizes it and sets the starting position and the speed; LateUpdate then moves it until
 * it has passed the window. A speed of 0 stands for everything that does not move: no text, a
 * static text or a finished roll.
 */
#include "screens/options/Credits.h"

#include <cmath>
#include <cstdio>

#include "account/game/GameConstants.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {
constexpr engine::Color kYellow{1, 0.92157f, 0.01569f, 1};
}

// Rounds to the nearest of 256 steps, clamps to 0..255 and pads to two digits, so that a colour is
// six digits long. For kYellow, 0.92157 * 255 is about 235, giving EB, and 0.01569 * 255 is about
// 4, giving 04.
std::string Credits::FloatToHex(float f) {
  const long n = std::lrint(std::nearbyint(f * 255.0f));
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02lX", n < 0 ? 0L : (n > 255 ? 255L : n));
  return buffer;
}

// Alpha is dropped.
std::string Credits::ColorToHex(engine::Color color) {
  return FloatToHex(color.r) + FloatToHex(color.g) + FloatToHex(color.b);
}

std::string Credits::AddColorToText(std::string_view sText, engine::Color color) {
  return "<color=#" + ColorToHex(color) + ">" + std::string(sText) + "</color>";
}

std::string Credits::BuildText(std::string_view sRaw) {
  std::vector<std::string_view> lines;
  for (std::size_t nStart = 0;;) {
    const std::size_t nEnd = sRaw.find('\n', nStart);
    lines.push_back(sRaw.substr(nStart, nEnd == std::string_view::npos ? std::string_view::npos : nEnd - nStart));
    if (nEnd == std::string_view::npos) break;
    nStart = nEnd + 1;
  }
  std::string sText;
  // Fewer than three lines give an empty text: "a\n#B\nc" keeps only B, in orange.
  for (std::size_t n = 1; n + 1 < lines.size(); ++n) {
    const std::string_view sLine = lines[n];
    // This also catches a lone mark and the '\r' left on an empty line by CRLF endings, and it
    // guarantees that sLine[0] exists below.
    if (sLine.size() < 2)
      sText += "\n";
    else if (sLine[0] == '#')
      sText += AddColorToText(sLine.substr(1), GameConstants::COLOR_ORANGE) + "\n";
    else if (sLine[0] == '%')
      sText += AddColorToText(sLine.substr(1), kYellow) + "\n";
    else
      sText += AddColorToText(sLine, engine::Color::White()) + "\n";
  }
  return sText;
}

void Credits::InitText() {
  // Reset first, so that an early return leaves LateUpdate idle.
  m_speed = 0;
  if (!m_text) return;
  const auto& resources = context().resources();
  const auto* language = qvLanguageManager::instance()->currentLanguage();
  std::optional<std::string> sRaw;
  if (language != nullptr) sRaw = resources.LoadText(kResourcePrefix + language->m_sLanguageCulture);
  // Reached when there is no current language or its file cannot be loaded.
  if (!sRaw) sRaw = resources.LoadText(kFallbackResource);
  m_text->SetText(BuildText(sRaw.value_or("")));

  auto& textRect = *engine::ui::RectTransform::Of(m_text->gameObject());
  // Read after SetText, because the height depends on the new text.
  const float fTextHeight = m_text->preferredHeight();
  textRect.SetSizeWithCurrentAnchors(engine::ui::Axis::Vertical, fTextHeight);
  m_textParentTransform = m_text->gameObject().transform().parent() != nullptr
                              ? engine::ui::RectTransform::Of(m_text->gameObject().transform().parent()->gameObject())
                              : nullptr;
  const float fWindowHeight = m_textParentTransform ? m_textParentTransform->rect().height : 0;
  // A text shorter than the window has no need to scroll. m_bForceStatic is read only here, so
  // changing it later has no effect until InitText runs again.
  if (fTextHeight < fWindowHeight || m_bForceStatic) {
    textRect.SetAnchoredPosition({0, 0});
    m_speed = 0;
    return;
  }
  textRect.SetAnchoredPosition({0, -(fTextHeight + fWindowHeight) / 2});
  // A text of 3000 in a window of 1100 starts at -2050 and has 4100 to cover up to +2050; over 60
  // seconds that is about 68 units per second.
  m_speed = (fTextHeight + fWindowHeight) / m_duration;
}

void Credits::Awake() { InitText(); }

// After the other components' updates, so that a held touch of this frame counts.
void Credits::LateUpdate() {
  if (!m_text || m_speed == 0) return;
  const auto& input = engine::Input::Current();
  const bool bHeld = input.anyKey() || input.touchCount() > 0 || input.GetMouseButton(0);
  auto& textRect = *engine::ui::RectTransform::Of(m_text->gameObject());
  const float fTextHeight = textRect.rect().height;
  const float fWindowHeight = m_textParentTransform ? m_textParentTransform->rect().height : 0;
  engine::Vector2 vPos = textRect.anchoredPosition();
  // Scaling by the frame's time keeps the duration independent of the frame rate. With a factor of
  // 5, holding throughout cuts 60 seconds to 12.
  vPos.y += static_cast<float>(context().time().deltaTime()) * m_speed * (bHeld ? m_speedModifier : 1.0f);
  textRect.SetAnchoredPosition(vPos);
  if (vPos.y >= (fTextHeight + fWindowHeight) / 2) m_speed = 0;
}

void Credits::OnDestroy() { m_text = nullptr; }

std::vector<std::string> Credits::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_text", m_text);
  return missing;
}

Credits& Credits::Build(engine::GameObject& parent) {
  const SceneData& data = SceneData::Of("SceneData/Screens");
  engine::GameObject& window =
      hud_widgets::Child(parent, "Credits", {0, data.Float("Credits.WindowY", -40)},
                         {data.Float("Credits.WindowWidth", 860), data.Float("Credits.WindowHeight", 1100)});
  auto& credits = window.AddComponent<Credits>();
  credits.m_duration = data.Duration("Credits.Duration", 60);
  credits.m_speedModifier = data.Float("Credits.HeldSpeedFactor", 5);
  // The height of 100 is only a start; InitText replaces it with the text's own.
  credits.m_text = &hud_widgets::AddRichLabel(window, "Text", {0, 0}, {data.Float("Credits.WindowWidth", 860), 100});
  return credits;
}
