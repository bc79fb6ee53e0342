/*
 * Gathers the templates of the menu screens, popups and their cells as pairs of a name and a
 * builder, then hands them to the engine's catalogue. ScreensTemplates makes the list and
 * RegisterScreensContent consumes it, so the list can also be examined without a catalogue. Names
 * come from HudManager for HUDs and popups, and mostly from the classes' own constants for cells,
 * so the code that instantiates a template has to use the same source. Developer builds append the
 * launcher's templates and add an entry of their own after the registration.
 */
#include "screens/ScreensContent.h"

#include "flow/hud/HudManager.h"
#include "screens/collection/CollectionMiniGameRoulette.h"
#include "screens/collection/CollectionPopup.h"
#include "screens/collection/MiniGameStatsPopup.h"
#include "screens/collection/NewMiniGamePopup.h"
#include "screens/duel/DuelPopup.h"
#include "screens/friends/FacebookPopups.h"
#include "screens/friends/FriendPopup.h"
#include "screens/friends/InboxFriendItem.h"
#include "screens/inbox/InboxMessageItem.h"
#include "screens/inbox/InboxPopup.h"
#include "screens/main_place/HeaderHud.h"
#include "screens/main_place/MainPlaceBatiment.h"
#include "screens/main_place/MainPlaceMenu.h"
#include "screens/main_place/MainPlaceNotificationsPopup.h"
#include "screens/main_place/QuestMainPlaceButton.h"
#include "screens/options/OptionsPopup.h"
#include "screens/popups/ErrorPopup.h"
#include "screens/popups/FtuePopup.h"
#include "screens/popups/GoldenTicketPopup.h"
#include "screens/popups/InfoPopup.h"
#include "screens/popups/IntroPopup.h"
#include "screens/popups/MainPlacePopup.h"
#include "screens/popups/SpecialCurrencyPopup.h"
#include "screens/popups/SpecialEventStartPopup.h"
#include "screens/popups/StoreStarsPopup.h"
#include "screens/profile/ChangeNamePopup.h"
#include "screens/profile/ProfilPopup.h"
#include "screens/profile/ProfilTabItem.h"
#include "screens/progression/LevelUpPopup.h"
#include "screens/progression/ProgressionObjectiveItem.h"
#include "screens/progression/ProgressionPopup.h"
#include "screens/quests/QuestItemPopup.h"
#include "screens/quests/QuestPopup.h"
#include "screens/rewards/SpecialEventRewardItem.h"
#include "screens/shop/AdReward.h"
#include "screens/shop/EnergyPopups.h"
#include "screens/shop/ShopItemPopup.h"
#include "screens/shop/ShopPopup.h"
#include "screens/shop/ShopPurchaseFbk.h"
#include "screens/shop/ShopSpecialOffer.h"
#include "screens/shop/SpecialPackInfos.h"
#include "screens/special_event/SpecialEventInfoItem.h"
#include "screens/special_event/SpecialEventPopup.h"
#include "screens/special_event/SpecialEventRankLine.h"
#include "screens/special_event/SpecialEventRankedPlayer.h"
#include "screens/special_event/SpecialEventStepsList.h"
#include "screens/tutorial/FTUEPopupHud.h"
#include "screens/tutorial/FtueMainPlaceIntro.h"
#if MERRYVALE_DEVELOPER
#include "screens/launcher/MainMenu.h"
#endif

std::vector<std::pair<std::string, engine::PrefabBuilder>> ScreensTemplates() {
  std::vector<std::pair<std::string, engine::PrefabBuilder>> templates;
  // The two main place HUDs share one builder and differ in its flag, true here and false for the
  // night one. The lambda is needed because a prefab builder receives the root alone.
  templates.emplace_back(HudManager::HudTemplateName(GameHudType::mainPlace),
                         [](engine::GameObject& root) { MainPlaceMenu::Build(root, true); });
  templates.emplace_back(HudManager::HudTemplateName(GameHudType::mainPlaceNight),
                         [](engine::GameObject& root) { MainPlaceMenu::Build(root, false); });
  templates.emplace_back(HudManager::HudTemplateName(GameHudType::header), &HeaderHud::Build);
  templates.emplace_back(MainPlaceNotificationsPopup::kTemplateName, &MainPlaceNotificationsPopup::Build);
  templates.emplace_back(SpecialEventRewardItem::kTemplateName, &SpecialEventRewardItem::Build);
  templates.emplace_back(QuestMainPlaceItem::kTemplateName, &QuestMainPlaceItem::Build);
  templates.emplace_back(MainPlaceBatiment::kTemplateName, &MainPlaceBatiment::Build);
  // The menu lists its own parts, so a part added there reaches the catalogue without a change
  // here. Each builder is moved out of its entry, which is not used again.
  for (auto& [sName, build] : MainPlaceMenu::PartTemplates()) templates.emplace_back(sName, std::move(build));
  templates.emplace_back(QuestMainPlaceButton::kTemplateName, &QuestMainPlaceButton::Build);
  // Walks the enum's listed values, so each place gets exactly one popup template. A new place
  // needs no line here to have a popup: it falls through to the generic one at the end of the
  // chain.
  for (auto eBatiment : qvEnumValueList<IMainPlaceMenu::placeBatiment>) {
    // Places with a screen of their own are picked out one by one. The last branch captures the
    // place by value, since the builder runs long after this loop variable is gone, and passes it
    // on so that MainPlacePopup knows which place it stands for.
    if (eBatiment == IMainPlaceMenu::placeBatiment::options)
      templates.emplace_back(HudManager::PopupTemplateName(eBatiment), &OptionsPopup::Build);
    else if (eBatiment == IMainPlaceMenu::placeBatiment::shop)
      templates.emplace_back(HudManager::PopupTemplateName(eBatiment), &ShopPopup::Build);
    else if (eBatiment == IMainPlaceMenu::placeBatiment::quests)
      templates.emplace_back(HudManager::PopupTemplateName(eBatiment), &QuestPopup::Build);
    else if (eBatiment == IMainPlaceMenu::placeBatiment::progression)
      templates.emplace_back(HudManager::PopupTemplateName(eBatiment), &ProgressionPopup::Build);
    else if (eBatiment == IMainPlaceMenu::placeBatiment::castle)
      templates.emplace_back(HudManager::PopupTemplateName(eBatiment), &SpecialEventPopup::Build);
    else if (eBatiment == IMainPlaceMenu::placeBatiment::home)
      templates.emplace_back(HudManager::PopupTemplateName(eBatiment), &ProfilPopup::Build);
    else if (eBatiment == IMainPlaceMenu::placeBatiment::collection)
      templates.emplace_back(HudManager::PopupTemplateName(eBatiment), &CollectionPopup::Build);
    else if (eBatiment == IMainPlaceMenu::placeBatiment::post)
      templates.emplace_back(HudManager::PopupTemplateName(eBatiment), &InboxPopup::Build);
    else if (eBatiment == IMainPlaceMenu::placeBatiment::friends)
      templates.emplace_back(HudManager::PopupTemplateName(eBatiment), &FriendPopup::Build);
    else
      templates.emplace_back(HudManager::PopupTemplateName(eBatiment),
                             [eBatiment](engine::GameObject& root) { MainPlacePopup::Build(root, eBatiment); });
  }
  // Popups that belong to no place. Unlike the loop above there is no fallback: a value missing
  // from this table gets no template from it. Some values and classes are named differently, such
  // as RatePopup, built by StoreStarsPopup, and unlimitedPack, built by InfiniteTicketsPopup, so
  // look up the pairing here.
  const std::pair<NoMainPlacePopup, engine::PrefabBuilder> popups[] = {
      {NoMainPlacePopup::ErrorPopup, &ErrorPopup::Build},
      {NoMainPlacePopup::InfoPopup, &InfoPopup::Build},
      {NoMainPlacePopup::intro, &IntroPopup::Build},
      {NoMainPlacePopup::specialCurrency, &SpecialCurrencyPopup::Build},
      {NoMainPlacePopup::specialEventStart, &SpecialEventStartPopup::Build},
      {NoMainPlacePopup::GoldenTicketPopup, &GoldenTicketPopup::Build},
      {NoMainPlacePopup::FtuePopup, &FtuePopup::Build},
      {NoMainPlacePopup::RatePopup, &StoreStarsPopup::Build},
      {NoMainPlacePopup::specialPackInfo, &SpecialPackInfosPopup::Build},
      {NoMainPlacePopup::AdReward, &AdRewardPopup::Build},
      {NoMainPlacePopup::NotEnoughPopup, &NoEnoughTicketPopup::Build},
      {NoMainPlacePopup::unlimitedPack, &InfiniteTicketsPopup::Build},
      {NoMainPlacePopup::levelUp, &LevelUpPopup::Build},
      {NoMainPlacePopup::newMiniGameUnlock, &NewMiniGamePopup::Build},
      {NoMainPlacePopup::duel, &DuelPopup::Build},
      {NoMainPlacePopup::facebookConfirm, &FacebookConfirmPopup::Build},
      {NoMainPlacePopup::facebookJoin, &FacebookJoinPopup::Build},
  };
  // The table is const, so the builders are copied into the list and not moved.
  for (const auto& [ePopup, build] : popups) templates.emplace_back(HudManager::PopupTemplateName(ePopup), build);
  // The shop's cells and the art the offers name by default.
  templates.emplace_back(ShopItemPopup::kTemplateName, &ShopItemPopup::Build);
  // ShopPopup supplies three templates: the popup itself, registered in the loop over the places,
  // and the row and the empty place here. Each needs its own name and its own build function.
  templates.emplace_back(ShopPopup::kRowTemplateName, &ShopPopup::BuildRow);
  templates.emplace_back(ShopPopup::kEmptyPlaceTemplateName, &ShopPopup::BuildEmptyPlace);
  templates.emplace_back(ShopTimeOfferTitle::kTemplateName, &ShopTimeOfferTitle::Build);
  templates.emplace_back(ShopPurchaseFbk::kItemTemplateName, &ShopPurchaseFbk::BuildItem);
  templates.emplace_back(ShopSpecialItemPopup::kTemplateName, &ShopSpecialItemPopup::Build);
  templates.emplace_back(SpecialPackInfosItem::kTemplateName, &SpecialPackInfosItem::Build);
  // The second template of the same class, under a separate name: the image is built apart from
  // the item.
  templates.emplace_back(SpecialPackInfosItem::kImageTemplateName, &SpecialPackInfosItem::BuildImage);
  // One builder serves both names, which differ in their suffix alone. The prefix is made a
  // std::string first so that + joins the texts; the results are the offer path followed by
  // "ItemPlus" and by "ItemPlusGold".
  for (const char* sPlus : {"ItemPlus", "ItemPlusGold"})
    templates.emplace_back(std::string(ShopInfo::sSPECIALOFFER_FILE_PATH) + sPlus, &ShopSpecialOffer::BuildItemPlus);
  // Not the popup of the table above: AdRewardPopup is registered there under its popup name, and
  // AdReward here under a name held by HudManager.
  templates.emplace_back(HudManager::kAdRewardTemplate, &AdReward::Build);
  // The quests, progression and party screens' cells.
  templates.emplace_back(QuestItemPopup::kTemplateName, &QuestItemPopup::Build);
  templates.emplace_back(ProgressionObjectiveItem::kTemplateName, &ProgressionObjectiveItem::Build);
  templates.emplace_back(SpecialEventInfoItem::kTemplateName, &SpecialEventInfoItem::Build);
  templates.emplace_back(SpecialEventRankLine::kTemplateName, &SpecialEventRankLine::Build);
  templates.emplace_back(SpecialEventRankedPlayer::kTemplateName, &SpecialEventRankedPlayer::Build);
  templates.emplace_back(SpecialEventStepsList::kTemplateName, &SpecialEventStepsList::Build);
  templates.emplace_back(CollectionMiniGameRoulette::kTemplateName, &CollectionMiniGameRoulette::Build);
  // FTUEPopupHud answers to two HUD names with two builders, Build for this one and
  // BuildInstructor for the V2 name below. Swapping them would still compile but would change
  // which layout each name gives.
  templates.emplace_back(HudManager::kFtuePopupHudTemplate, &FTUEPopupHud::Build);
  templates.emplace_back(FtueMainPlaceIntro::kTemplateName, &FtueMainPlaceIntro::Build);
  templates.emplace_back(HudManager::kFtuePopupHudV2Template, &FTUEPopupHud::BuildInstructor);
  // The profile's rename popup and its tabs' cells.
  templates.emplace_back(ChangeNamePopup::kTemplateName, &ChangeNamePopup::Build);
  // The profile's three kinds of tab cell each have their own class and template, so a new kind of
  // tab needs its own line here.
  templates.emplace_back(BlasonTabItem::kTemplateName, &BlasonTabItem::Build);
  templates.emplace_back(TitleTabItem::kTemplateName, &TitleTabItem::Build);
  templates.emplace_back(EmoticoneTabItem::kTemplateName, &EmoticoneTabItem::Build);
  // The collection's statistics popup and its rows.
  templates.emplace_back(MiniGameStatsPopup::kTemplateName, &MiniGameStatsPopup::Build);
  // Registered apart from the statistics popup because it is a template of its own, with its own
  // name.
  templates.emplace_back(StatsLine::kTemplateName, &StatsLine::Build);
  // The social screens' cells.
  templates.emplace_back(InboxFriendItem::kTemplateName, &InboxFriendItem::Build);
  templates.emplace_back(InboxMessageItem::kTemplateName, &InboxMessageItem::Build);
#if MERRYVALE_DEVELOPER
  // Compiled in developer builds alone, under the same switch as the include of the launcher's
  // header; the two conditions must stay alike or LauncherTemplates is undeclared. An undefined
  // macro counts as 0 in an #if, so leaving it out gives the build without the launcher.
  for (auto& entry : LauncherTemplates()) templates.push_back(std::move(entry));
#endif
  return templates;
}

void RegisterScreensContent(engine::Catalogue& catalogue) {
  // The loop keeps the temporary list alive until its end, and the bindings refer to its own
  // entries, so each builder can be moved into the catalogue. Templates are registered in the
  // order of the list, the launcher's last.
  for (auto& [sName, build] : ScreensTemplates()) catalogue.RegisterPrefab(sName, std::move(build));
#if MERRYVALE_DEVELOPER
  // Runs after the loop, when the launcher's templates are already registered.
  AddDeveloperEntry(catalogue);
#endif
}
