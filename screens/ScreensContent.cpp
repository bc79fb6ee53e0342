#include "screens/ScreensContent.h"

#include "engine/Scene.h"
#include "flow/hud/HudManager.h"
#include "screens/main_place/HeaderHud.h"
#include "screens/main_place/MainPlaceMenu.h"
#include "screens/popups/ErrorPopup.h"
#include "screens/popups/FtuePopup.h"
#include "screens/popups/GoldenTicketPopup.h"
#include "screens/popups/InfoPopup.h"
#include "screens/popups/IntroPopup.h"
#include "screens/popups/MainPlacePopup.h"
#include "screens/popups/SpecialCurrencyPopup.h"
#include "screens/tutorial/FTUEPopupHud.h"

void RegisterScreensContent(engine::Catalogue& catalogue) {
  catalogue.RegisterPrefab(HudManager::HudTemplateName(GameHudType::mainPlace),
                           [](engine::GameObject& root) { MainPlaceMenu::Build(root, true); });
  catalogue.RegisterPrefab(HudManager::HudTemplateName(GameHudType::mainPlaceNight),
                           [](engine::GameObject& root) { MainPlaceMenu::Build(root, false); });
  catalogue.RegisterPrefab(HudManager::HudTemplateName(GameHudType::header), &HeaderHud::Build);
  for (auto eBatiment : qvEnumValueList<IMainPlaceMenu::placeBatiment>)
    catalogue.RegisterPrefab(HudManager::PopupTemplateName(eBatiment),
                             [eBatiment](engine::GameObject& root) { MainPlacePopup::Build(root, eBatiment); });
  const std::pair<NoMainPlacePopup, engine::PrefabBuilder> popups[] = {
      {NoMainPlacePopup::ErrorPopup, &ErrorPopup::Build},
      {NoMainPlacePopup::InfoPopup, &InfoPopup::Build},
      {NoMainPlacePopup::intro, &IntroPopup::Build},
      {NoMainPlacePopup::specialCurrency, &SpecialCurrencyPopup::Build},
      {NoMainPlacePopup::GoldenTicketPopup, &GoldenTicketPopup::Build},
      {NoMainPlacePopup::FtuePopup, &FtuePopup::Build},
  };
  for (const auto& [ePopup, build] : popups) catalogue.RegisterPrefab(HudManager::PopupTemplateName(ePopup), build);
  catalogue.RegisterPrefab(HudManager::kFtuePopupHudTemplate, &FTUEPopupHud::Build);
  catalogue.RegisterPrefab(HudManager::kFtuePopupHudV2Template, &FTUEPopupHud::Build);
}
