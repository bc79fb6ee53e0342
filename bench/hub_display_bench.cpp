// Cost of one drawn frame of the day hub as the game builds it (the flow's and the screens'
// templates, the shipped texts), on SDL's software renderer, offscreen, in a 540x960 window.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "account/design/TutorialManager.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/Simulation.h"
#include "engine/display/SdlDisplay.h"
#include "flow/FlowContent.h"
#include "flow/hud/HudManager.h"
#include "screens/ScreensContent.h"
#include "screens/main_place/MainPlaceMenu.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

void BM_DrawHubFrame(benchmark::State& state) {
  engine::Simulation sim(1);
  engine::Context& device = sim.device(0);
  engine::ContextScope scope(device);
  std::string why;
  auto display = engine::display::SdlDisplay::OpenOffscreen(device, 540, 960, why);
  if (!display) {
    state.SkipWithError(("no display: " + why).c_str());
    return;
  }
  RegisterFlowContent(device.catalogue());
  RegisterScreensContent(device.catalogue());
  HudManager& hud = HudManager::BuildCanvas(device.scene());
  TutorialManager::LoadXml("<TUTORIALS/>");
  PlayerData::instance()->bIsNewPlayer(false);
  hud.ShowMainPlace();
  if (auto* hub = hud.GetHud<MainPlaceMenu>(GameHudType::mainPlace)) hub->CheckTutorialBatiments();
  sim.Steps(3);
  display->DrawFrame();  // texts rendered once, as after the first frame of a screen
  for (auto _ : state) display->DrawFrame();
  state.counters["graphics"] = display->lastFrame().graphics;
  state.counters["texts"] = display->lastFrame().texts;
  device.scene().Clear();
}

BENCHMARK(BM_DrawHubFrame)->Unit(benchmark::kMillisecond);

}  // namespace
