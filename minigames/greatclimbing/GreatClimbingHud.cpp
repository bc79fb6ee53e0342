/*
 * Creates the timer and altitude labels and writes the values into them; until Build has set the
 * two references, the updates do nothing.
 */
#include "minigames/greatclimbing/GreatClimbingHud.h"

#include <cstdio>

#include "engine/GameObject.h"
#include "engine/ui/Text.h"
#include "flow/hud/HudWidgets.h"
#include "toolkit/localisation/qvLanguageManager.h"

void GreatClimbingHud::Build(engine::GameObject& root) {
  auto& hud = root.AddComponent<GreatClimbingHud>();
  MiniGameHud::BuildBase(root, hud);
  hud.m_timer = &hud_widgets::AddLabel(root, "Timer", {0, 700}, {300, 120});
  hud.m_altitude = &hud_widgets::AddLabel(root, "Altitude", {0, 580}, {500, 100});
}

void GreatClimbingHud::UpdateTime(int nTime) {
  if (m_timer) m_timer->SetText(MiniGameTimeText(nTime));
}

std::string GreatClimbingHud::AltitudeNumber(float nMeter) {
  // snprintf never writes past the buffer and ends the string itself; a longer number would be cut
  // to 31 characters.
  char sText[32];
  std::snprintf(sText, sizeof sText, "%.2f", static_cast<double>(nMeter));
  return sText;
}

void GreatClimbingHud::UpdateAltitude(float nMeter) {
  if (m_altitude) m_altitude->SetText(AltitudeNumber(nMeter) + qvLanguageManager::instance()->GetString(METERS_KEY));
}
