/*
 * Runs the hub screen: it creates the buildings, badges and decorations from templates, follows
 * the player data, and leads the player through tutorial steps and waiting popups. Awake makes the
 * buildings first, because the decorations touch the castle and the badges hang from their
 * buildings, and it subscribes last. OnEnable and OnDisable handle what depends on the hub being
 * shown, such as the level event and the header's callbacks. When popups close, RunComeBackChain
 * goes through what the player is owed in a fixed order. Build and PartTemplates share the
 * template name functions with each other, so the names Awake instantiates match the listed
 * builders.
 */
#include "screens/main_place/MainPlaceMenu.h"

#include <memory>

#include "account/design/MiniGameLevels.h"
#include "account/game/BattleType.h"
#include "account/game/GameParams.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "account/shop/ShopManager.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "flow/GameSingleton.h"
#include "flow/SceneData.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "screens/collection/NewMiniGamePopup.h"
#include "screens/main_place/CastleButton.h"
#include "screens/main_place/HeaderHud.h"
#include "screens/main_place/MainPlaceBatiment.h"
#include "screens/main_place/MainPlaceNotificationsPopup.h"
#include "screens/main_place/QuestMainPlaceButton.h"
#include "screens/shop/AdReward.h"
#include "screens/shop/EnergyPopups.h"
#include "screens/shop/ShopViews.h"
#include "screens/tutorial/FtueMainPlaceIntro.h"
#include "toolkit/qvDicTools.h"

namespace {

constexpr std::string_view kMainPlaceData = "SceneData/MainPlace";
using Batiment = IMainPlaceMenu::placeBatiment;
using Skin = PartyTypes::partySpecialEvent;
using PartyType = PartyTypes::PartyType;

// The enum's own name also forms the scene data keys, the object names and the picture paths, so
// renaming a value changes all of these.
std::string BuildingName(int nSlot) { return std::string(qvEnumName(static_cast<Batiment>(nSlot))); }

// A building's place on the hub, from the scene data.
engine::Vector2 BuildingPosition(int nSlot) {
  // Indexed by slot without a check, so nSlot must be from 0 to kBuildingSlots - 1. The two axes
  // are looked up separately, so scene data may move a building along one of them and keep the
  // default for the other.
  static constexpr engine::Vector2 kDefaults[MainPlaceMenu::kBuildingSlots] = {
      {0, 560}, {-330, 260}, {330, 260}, {-330, -60}, {330, -60}, {-330, -380}, {330, -380}, {0, -120}};
  const SceneData& data = SceneData::Of(kMainPlaceData);
  const std::string sKey = "Batiment." + BuildingName(nSlot);
  return {data.Float(sKey + ".x", kDefaults[nSlot].x), data.Float(sKey + ".y", kDefaults[nSlot].y)};
}

void SetShown(const engine::Ref<engine::ui::Button>& button, bool bShown) {
  if (button) button->gameObject().SetActive(bShown);
}

// The game's backend client: the root's, or the one of the scene where the hub runs without it.
NetworkBDDManager* Backend(const engine::Component& hub) {
  // The result can be null when neither place has a client, so callers test it before use.
  if (GameSingleton* root = GameSingleton::SearchInstance(); root != nullptr && root->networkManager() != nullptr)
    return root->networkManager();
  return hub.gameObject().scene().FindObjectOfType<NetworkBDDManager>(true);
}

// True when the coins pay the cheapest next level of any mini-game; false when every one is at
// its top level.
bool ComputeIfMiniGameUpgradeAvailable(int nCoinsOwn) {
  const auto player = PlayerData::instance();
  bool bAny = false;
  int nCheapest = 0;
  for (int n = 0; n < MiniGameCatalogue::miniGameCount; ++n) {
    const auto& levels = MiniGameLevels::GetLevels(n);
    // The index of the level after the current one. A game at its last level gets an index equal
    // to levels.size() and is skipped.
    const auto nNext = static_cast<std::size_t>(player->miniGameDatas()[static_cast<std::size_t>(n)].nLevel + 1);
    if (nNext >= levels.size()) continue;
    // bAny tells whether nCheapest holds a real price yet. Without it the starting 0 would beat
    // every positive price. With next prices of 300, 120 and 500, nCheapest ends at 120, so 120
    // coins give true and 119 give false.
    if (!bAny || levels[nNext].nPrice < nCheapest) nCheapest = levels[nNext].nPrice;
    bAny = true;
  }
  return bAny && nCoinsOwn >= nCheapest;
}

bool IsBundleOffer(const std::string& sPackId) { return !sPackId.empty() && shop_views::BundleOffer(sPackId); }

engine::GameObject* Instantiate(engine::Scene& scene, const std::string& sTemplate, engine::GameObject& parent) {
  // An empty name means there is nothing to create. Callers that use the result must accept null.
  if (sTemplate.empty()) return nullptr;
  return scene.Instantiate(sTemplate, &parent.transform(), true);
}

MainPlaceMenu::SpritePtr Picture(const std::string& sPath, int nSize) { return shop_views::LoadSprite(sPath, nSize); }

}  // namespace

// --- Template names ------------------------------------------------------------------------------

std::string MainPlaceMenu::BatimentTemplateName(placeBatiment eBatiment) {
  // The castle has a template name of its own; the other buildings build theirs from the enum.
  // Build and PartTemplates both ask here, which keeps the name a hub stores equal to the one
  // listed with its builder.
  if (eBatiment == placeBatiment::castle) return kCastleTemplate;
  return "MainPlace/Batiment/" + std::string(qvEnumName(eBatiment));
}
std::string MainPlaceMenu::SkyTemplateName(Skin eSkin) { return "MainPlace/Sky/" + std::string(qvEnumName(eSkin)); }
std::string MainPlaceMenu::DetailsTemplateName(Skin eSkin) {
  return "MainPlace/Details/" + std::string(qvEnumName(eSkin));
}
// The party_ prefix keeps these names apart from the skins' names, which start with the same path.
std::string MainPlaceMenu::PartyTypeSkyTemplateName(PartyType eType) {
  return "MainPlace/Sky/party_" + std::string(qvEnumName(eType));
}
std::string MainPlaceMenu::PartyTypeDetailsTemplateName(PartyType eType) {
  return "MainPlace/Details/party_" + std::string(qvEnumName(eType));
}

// --- Lookups -------------------------------------------------------------------------------------

engine::GameObject* MainPlaceMenu::building(placeBatiment eBatiment) const {
  // The cast turns a negative id into a huge number, so the one comparison rejects ids at both
  // ends. An empty slot also gives null, and callers treat the two cases alike.
  const auto n = static_cast<std::size_t>(eBatiment);
  return n < m_batimentsArray.size() ? m_batimentsArray[n].Get() : nullptr;
}

MainPlaceBatiment* MainPlaceMenu::batiment(placeBatiment eBatiment) const {
  engine::GameObject* object = building(eBatiment);
  return object != nullptr ? object->GetComponent<MainPlaceBatiment>() : nullptr;
}

engine::GameObject* MainPlaceMenu::constructionFx(placeBatiment eBatiment) const {
  const auto n = static_cast<std::size_t>(eBatiment);
  return n < m_fxConstructionArray.size() ? m_fxConstructionArray[n].Get() : nullptr;
}

MainPlaceNotificationsPopup* MainPlaceMenu::notification(placeBatiment eBatiment) const {
  const auto n = static_cast<std::size_t>(eBatiment);
  return n < m_notificationsArray.size() ? m_notificationsArray[n].Get() : nullptr;
}

// --- Creation ------------------------------------------------------------------------------------

void MainPlaceMenu::Awake() {
  m_bDay = GameParams::IsDay();
  if (!m_animator) m_animator = GetComponent<engine::Animator>();
  // The Fall state raises this event at its end, and it is what runs the callback stored by
  // PlayFallAnimation.
  if (m_animator) m_animator->AddEventHandler("OnEndFallAnimation", *this, [this] { OnEndFallAnimation(); });
  if (m_playButton) m_playButton->onClick().Add(*this, [this] { Play(); });
  // The config, friend and progression buttons act as buildings: they go through OnBatimentPress,
  // so they clear the tutorial's hints before their popup opens, just as a building does.
  if (m_configButton)
    m_configButton->onClick().Add(*this, [this] { OnBatimentPress(static_cast<int>(Batiment::options)); });
  if (m_friendButton)
    m_friendButton->onClick().Add(*this, [this] { OnBatimentPress(static_cast<int>(Batiment::friends)); });
  if (m_progressionButton)
    m_progressionButton->onClick().Add(*this, [this] { OnBatimentPress(static_cast<int>(Batiment::progression)); });
  // Buildings come before PlaceEvent, which sets the castle's emotes, and before
  // CreateNotifications, which skips a slot that has no building.
  CreateBatiments();
  LogBatiments();
  // Kept so that CheckIfEventChange can tell whether the decorations on show are still the right
  // ones.
  m_partySpecialEvent = GameParams::GetGameSpecialEvent();
  PlaceEvent(m_partySpecialEvent);
  CreateNotifications();
  Subscribe();
  // Set last, because OnEnable returns at once until then and so does not work on a hub that is
  // only half made.
  m_bCreated = true;
}

void MainPlaceMenu::CreateBatiments() {
  engine::Scene& scene = gameObject().scene();
  for (int n = 0; n < kBuildingSlots; ++n) {
    const auto i = static_cast<std::size_t>(n);
    engine::GameObject* parent = m_placeBatimentsRoot[i].Get();
    if (parent == nullptr) continue;
    engine::GameObject* object = Instantiate(scene, m_placeBatimentsPrefab[i], *parent);
    auto* bat = object != nullptr ? object->GetComponent<MainPlaceBatiment>() : nullptr;
    // A template without the building component is of no use here. Its instance is destroyed and
    // the slot stays empty, which is how LogBatiments comes to list it as without template.
    if (bat == nullptr) {
      if (object != nullptr) scene.Destroy(*object);
      continue;
    }
    object->SetName(BuildingName(n));
    // Parts of the picture with an alpha below 0.1 do not take presses, so the transparent border
    // of one building does not act as its button.
    if (auto* image = const_cast<engine::ui::Image*>(bat->batimentImage()))
      image->SetAlphaHitTestMinimumThreshold(0.1f);
    bat->SetBatimentSprite(m_bDay);
    // The slot number is captured by value, so each button keeps its own n after the loop has
    // moved on.
    if (auto* button = bat->btn()) button->onClick().Add(*this, [this, n] { OnBatimentPress(n); });
    // The solo emote moves under the castle, so it is shown and hidden together with it.
    if (n == static_cast<int>(Batiment::castle) && m_castleEmoteObject[0])
      m_castleEmoteObject[0]->transform().SetParent(&object->transform(), true);
    m_batimentsArray[i] = object;
  }
}

void MainPlaceMenu::LogBatiments() const {
  std::string sBuilt, sMissing;
  // The conditional picks which of the two strings grows, so every slot lands in exactly one of
  // the lists, in slot order.
  for (int n = 0; n < kBuildingSlots; ++n)
    (m_batimentsArray[static_cast<std::size_t>(n)] ? sBuilt : sMissing).append(" ").append(BuildingName(n));
  engine::LogInfo(std::string("Hub (") + (m_bDay ? "day" : "night") + ") buildings:" + sBuilt +
                  (sMissing.empty() ? std::string() : "; without template:" + sMissing));
}

void MainPlaceMenu::CreateNotifications() {
  const auto player = PlayerData::instance();
  engine::Scene& scene = gameObject().scene();
  engine::GameObject* root = m_batimentNotificationRoot ? m_batimentNotificationRoot.Get() : &gameObject();
  for (int n = 0; n < kBuildingSlots; ++n) {
    const auto i = static_cast<std::size_t>(n);
    engine::GameObject* slot = m_batimentsArray[i].Get();
    if (slot == nullptr) continue;
    engine::GameObject* object = Instantiate(scene, m_notificationPrefab, *root);
    auto* badge = object != nullptr ? object->GetComponent<MainPlaceNotificationsPopup>() : nullptr;
    if (badge == nullptr) continue;
    // The badge is first placed at its building's anchor and then hung under the building, so that
    // it comes and goes with the building when a tutorial mask hides it.
    object->transform().SetPosition(ComputePositionForBatiment(static_cast<Batiment>(n), true));
    object->transform().SetParent(&slot->transform(), true);
    // Stored before the switch, because the shop's case calls UpdateShopOffer, which finds the
    // badge again through this array.
    m_notificationsArray[i] = badge;
    switch (static_cast<Batiment>(n)) {
      case Batiment::quests:
        badge->Init(player->GetQuestComplete());
        break;
      case Batiment::post:
        badge->Init(player->inboxMessages() ? static_cast<int>(player->inboxMessages()->Size()) : 0);
        break;
      case Batiment::collection:
        // The badge works as a flag here: 1 when the coins pay for some next level, otherwise 0.
        // MainPlaceItemValueChangedCallback applies the same rule to later changes of the coins.
        badge->Init(ComputeIfMiniGameUpgradeAvailable(player->inventory().GetItemValue(
                        GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Virtual)))
                        ? 1
                        : 0);
        break;
      case Batiment::shop:
        // The true asks for the first-time path, which initialises the badge even while the
        // tutorial is still running and also sets the shop's picture and shine.
        UpdateShopOffer(player->playerShopData().sAvailableBundlePack(), true);
        break;
      default:
        badge->Init(0);
        break;
    }
  }
}

void MainPlaceMenu::Subscribe() {
  const auto player = PlayerData::instance();
  // Every subscription lives as long as the hub; the tokens let a destroyed hub leave cleanly.
  const auto quest = player->m_onQuestCompleteChange.Add(*this, [this](int n) { OnQuestCompleteChange(n); });
  // A changed and a removed message end in the same handler. It counts the whole inbox again, so
  // what the events carry is not needed.
  const auto update = player->m_onMessageUpdate.Add(*this, [this](const qvJsonObjectPtr&) { OnMessagesUpdate(); });
  const auto remove = player->m_onMessageRemove.Add(*this, [this](const std::string&) { OnMessagesUpdate(); });
  const auto pack = player->playerShopData().m_onAvailablePackChange.Add(
      *this, [this](const std::string& sPackId) { OnAvailablePackChange(sPackId); });
  // This registration and the inventory's take no owner, unlike the Add calls above. The callback
  // therefore holds a Ref and tests it, so that it does nothing once the hub is gone.
  const auto custom = player->AddCustomAcquisitionCallback(
      [self = engine::Ref<MainPlaceMenu>(this)](GameItem::CustoType eType, const std::string& sId) {
        if (self) self->OnCustomAcquisitionAdd(eType, sId);
      });
  const auto items = player->inventory().AddCallback(
      [self = engine::Ref<MainPlaceMenu>(this)](GameItem::ItemType eType, int nIndex, int nValue, int nOld, bool bAdd) {
        if (!self) return;
        // Both handlers see every change and filter for themselves: the first takes the coins for
        // the collection badge, the second the custom items that alter the play button's text.
        self->MainPlaceItemValueChangedCallback(eType, nIndex, nValue, nOld, bAdd);
        self->OnItemValueChangedCallback(eType, nIndex, nValue, nOld, bAdd);
      });
  const auto ftue = player->m_onEndFTUE.Add(*this, [this] { UpdatePlayButtonText(); });
  // The lambda copies the tokens, since the locals are gone by the time OnDestroy runs it, and it
  // asks for the player data afresh. A new subscription needs its removal added here as well.
  m_unsubscribe = {[=] {
    const auto p = PlayerData::instance();
    p->m_onQuestCompleteChange.Remove(quest);
    p->m_onMessageUpdate.Remove(update);
    p->m_onMessageRemove.Remove(remove);
    p->playerShopData().m_onAvailablePackChange.Remove(pack);
    p->RemoveCustomAcquisitionCallback(custom);
    p->inventory().RemoveCallback(items);
    p->m_onEndFTUE.Remove(ftue);
  }};
}

void MainPlaceMenu::OnDestroy() {
  for (auto& unsubscribe : m_unsubscribe) unsubscribe();
  // Emptied after the calls, so the removals cannot run a second time.
  m_unsubscribe.clear();
  // The level subscription is not in the list above because it follows enable and disable. It is
  // dropped here if a token is still held.
  if (m_levelToken) PlayerData::instance()->m_onLevelChange.Remove(m_levelToken);
  m_levelToken = {};
}

void MainPlaceMenu::OnEnable() {
  if (!m_bCreated) return;
  const auto player = PlayerData::instance();
  // A token left over from an earlier enable is removed first; otherwise one level change would
  // call SetLevel twice.
  if (m_levelToken) player->m_onLevelChange.Remove(m_levelToken);
  m_levelToken = player->m_onLevelChange.Add(*this, [this](int nLevel) { SetLevel(nLevel); });
  // The event reports changes alone, so the label is set by hand for the current level, including
  // a level reached while the hub was hidden.
  SetLevel(player->levelInfos().nLevel());
  for (auto& badge : m_notificationsArray)
    if (badge) badge->Refresh();
  // The special event may have changed while the hub was hidden, so the decorations are compared
  // and replaced here if needed.
  CheckIfEventChange();
  UpdatePlayButtonText();
  CheckAdReward();
  // A party or event change hides and shows the hub again: the header follows the new one.
  BindHeader(true);
}

void MainPlaceMenu::OnDisable() {
  // The header keeps its callbacks until they are replaced, so a hidden hub has to take its own
  // back, or the header's buttons would still open the shop through it.
  BindHeader(false);
  if (m_levelToken) PlayerData::instance()->m_onLevelChange.Remove(m_levelToken);
  m_levelToken = {};
}

// At the hub's first enable the header does not exist yet: the state binds it once shown.
void MainPlaceMenu::SetHeaderCallback() { BindHeader(true); }

void MainPlaceMenu::BindHeader(bool bBind) {
  // The header may not exist yet. Nothing is bound then, and SetHeaderCallback has to be called
  // once it does.
  auto* header = HudManager::instance()->GetHud<HeaderHud>(GameHudType::header);
  if (header == nullptr) return;
  // The header stores one callback for energy and one for gems. Binding replaces them and null
  // empties them, so binding again is harmless.
  if (!bBind) {
    header->onEnergyAddCbk(nullptr);
    header->onGemsAddCbk(nullptr);
    return;
  }
  // The callbacks live in the header, which may outlast the hub, so they hold a Ref and test it
  // before the call.
  const engine::Ref<MainPlaceMenu> self(this);
  header->onEnergyAddCbk([self] {
    if (self) self->OpenShopToEnergy();
  });
  header->onGemsAddCbk([self] {
    if (self) self->OpenShopToGems();
  });
}

// --- Decorations ---------------------------------------------------------------------------------

void MainPlaceMenu::PlaceEvent(PartyTypes::partySpecialEvent eSpecialEvent) {
  const PartyType eType = GameParams::GetGamePartyType();
  // The skin and the party type are used as array indices without a check. A new enum value needs
  // kSpecialEvents or kPartyTypes to grow with it.
  const auto nSkin = static_cast<std::size_t>(eSpecialEvent);
  const auto nType = static_cast<std::size_t>(eType);
  if (m_skyRoot && m_detailsRoot) {
    for (engine::GameObject* root : {m_skyRoot.Get(), m_detailsRoot.Get()})
      while (root->transform().childCount() > 0) {
        engine::GameObject& child = root->transform().GetChild(0)->gameObject();
        // Detaching lowers childCount at once, and that is what ends the loop. It therefore does
        // not depend on when Destroy really removes the child.
        child.transform().SetParent(nullptr, false);
        gameObject().scene().Destroy(child);
      }
    auto choose = [&](const std::array<std::string, kSpecialEvents>& bySkin,
                      const std::array<std::string, kPartyTypes>& byType) {
      // A special event's skin comes first, then the party type's own template, then the first
      // skin's. With winter and a gold party the winter template is taken; with no special event
      // and a gold party, the party's. Sky and details choose separately, so one may fall back
      // while the other does not.
      if (eSpecialEvent != Skin::none && !bySkin[nSkin].empty()) return bySkin[nSkin];
      if (!byType[nType].empty()) return byType[nType];
      return bySkin[0];
    };
    Instantiate(gameObject().scene(), choose(m_skyPrefab, m_partyTypeSkyPrefab), *m_skyRoot);
    Instantiate(gameObject().scene(), choose(m_detailsPrefab, m_partyTypeDetailsPrefab), *m_detailsRoot);
  }
  // The party type alone decides the castle's emotes. The solo object and the castle's fiesta
  // emotes exclude each other, and a mode that is neither turns both off.
  const CastleEmoteMode eMode = m_partyCastleEmoteType[nType];
  if (m_castleEmoteObject[0]) m_castleEmoteObject[0]->SetActive(eMode == CastleEmoteMode::solo);
  if (engine::GameObject* castle = building(Batiment::castle))
    if (auto* castleButton = castle->GetComponent<CastleButton>())
      castleButton->SetFiestaEmotes(eMode == CastleEmoteMode::fiesta);
  if (m_playButtonDecoImage && m_playButtonDecoSprites[nSkin])
    m_playButtonDecoImage->SetSprite(m_playButtonDecoSprites[nSkin]);
}

void MainPlaceMenu::CheckIfEventChange() {
  const Skin eSkin = GameParams::GetGameSpecialEvent();
  // Placing the decorations destroys and creates objects, so it is skipped while the skin is the
  // one already placed.
  if (eSkin == m_partySpecialEvent) return;
  m_partySpecialEvent = eSkin;
  PlaceEvent(eSkin);
}

// --- Tutorial ------------------------------------------------------------------------------------

void MainPlaceMenu::CheckTutorialBatiments() {
  const auto player = PlayerData::instance();
  const TutorialManager::TutoDataPtr step = TutorialManager::GetTutoData(player->sCurrentTutorial(), true);
  if (!step) {
    // A mask of -1 has all its bits set, so without a tutorial step every building is shown and
    // allowed to react. The castle still has its own condition to meet.
    ShowAndSetInteractableBatiment(-1, -1);
    if (m_playButton) m_playButton->SetInteractable(true);
    SetShown(m_configButton, true);
    SetShown(m_friendButton, true);
    SetShown(m_progressionButton, true);
    SetPlayButtonVisible(true);
    return;
  }
  // The step's two masks are separate, so a building can be on show and still refuse presses.
  ShowAndSetInteractableBatiment(step->m_xMainPlaceButtonMask, step->m_xMainPlaceButtonInteractableMask);
  if (m_playButton) m_playButton->SetInteractable(step->m_bPlayButtonEnable);
  SetShown(m_configButton, step->m_bShowConfigBtn);
  // The progression button has no flag of its own and follows the config button's. The friend
  // button stays hidden for as long as a step is in force.
  SetShown(m_progressionButton, step->m_bShowConfigBtn);
  SetShown(m_friendButton, false);
  SetPlayButtonVisible(step->m_bPlayButtonVisible);
}

void MainPlaceMenu::ShowAndSetInteractableBatiment(int xShownMask, int xInteractableMask) {
  const auto player = PlayerData::instance();
  for (int n = 0; n < kBuildingSlots; ++n) {
    const auto i = static_cast<std::size_t>(n);
    engine::GameObject* slot = m_batimentsArray[i].Get();
    if (slot == nullptr) continue;
    // Bit n stands for slot n: a shown mask of 5, binary 101, shows slots 0 and 2 and hides the
    // rest. The masks are read as unsigned so that -1 becomes all ones.
    const unsigned bit = 1u << n;
    const bool bShown = (static_cast<unsigned>(xShownMask) & bit) != 0;
    bool bInteractable = (static_cast<unsigned>(xInteractableMask) & bit) != 0;
    if (n == static_cast<int>(Batiment::castle)) {
      // The castle opens once a party runs or the first party's tutorial is done.
      bInteractable =
          bInteractable && (PartyManager::instance()->IsParty() ||
                            player->IsTutoFlagDone(static_cast<int>(TutorialManager::tutoCondition::firstParty)));
      // The castle's picture follows the narrowed condition and not the raw mask, so it matches
      // whether a press would be accepted.
      if (auto* castle = slot->GetComponent<CastleButton>()) castle->SetInteractableSprite(bInteractable);
    }
    slot->SetActive(bShown);
    // A reference into the array, so storing the new site in fx below fills the slot. A site is
    // made the first time its building is hidden and plays its completion when the building is
    // shown.
    engine::Ref<engine::GameObject>& fx = m_fxConstructionArray[i];
    if (bShown && fx) {
      fx->SetActive(true);
      if (auto* site = fx->GetComponent<FxConstruction>()) site->PlayCompleteAnim();
    } else if (!bShown && !fx) {
      // The site stands where the building would, under the same parent.
      engine::GameObject* parent = m_placeBatimentsRoot[i] ? m_placeBatimentsRoot[i].Get() : &gameObject();
      if (engine::GameObject* site = Instantiate(gameObject().scene(), m_fxConstructionPrefab, *parent)) {
        site->SetName("FxConstruction_" + BuildingName(n));
        // A new site starts hidden. ShowConstructionFx and HideConstructionFx switch the sites on
        // and off together.
        site->SetActive(false);
        fx = site;
      }
    }
    // A hidden building is not interactable, whatever its mask says. For the shop the same result
    // goes to the player data as its availability.
    const bool bButton = bInteractable && bShown;
    if (auto* button = slot->GetComponent<engine::ui::Button>()) button->SetInteractable(bButton);
    if (n == static_cast<int>(Batiment::shop)) player->bIsShopAvailable(bButton);
  }
}

void MainPlaceMenu::SetPlayButtonVisible(bool bVisible) {
  for (auto& object : m_playButtonRoot)
    if (object) object->SetActive(bVisible);
}

void MainPlaceMenu::SetNewPlayer() {
  // In the controller made by Build this moves the hub from Idle to NewPlayer, where it waits
  // until PlayFallAnimation.
  if (m_animator) m_animator->SetBool("NewPlayer", true);
}

void MainPlaceMenu::HideConstructionFx() {
  for (auto& fx : m_fxConstructionArray)
    if (fx && fx->activeSelf()) fx->SetActive(false);
}

void MainPlaceMenu::ShowConstructionFx() {
  for (auto& fx : m_fxConstructionArray)
    if (fx && !fx->activeSelf()) fx->SetActive(true);
}

void MainPlaceMenu::PlayFallAnimation(std::function<void()> onEndFallAnimationDlg) {
  // Kept until the Fall state's event reaches OnEndFallAnimation, which takes it and runs it once.
  m_onEndFallAnimationDlg = std::move(onEndFallAnimationDlg);
  if (m_animator) {
    // The trigger leads to Fall from any state. NewPlayer is cleared with it, because Fall returns
    // to Idle at its end and Idle would go straight back to NewPlayer if the flag were still set.
    m_animator->SetTrigger("NameCreated");
    m_animator->SetBool("NewPlayer", false);
  }
  if (m_InstructorImage) {
    if (m_InstructorSprite) m_InstructorImage->SetSprite(m_InstructorSprite);
    m_InstructorImage->gameObject().SetActive(true);
  }
  // The details stay hidden during the fall. CheckTutorialPopup decides later whether they return.
  if (m_detailsRoot) m_detailsRoot->SetActive(false);
}

void MainPlaceMenu::OnEndFallAnimation() {
  // The callback is moved out and the field emptied before the call, so the callback may itself
  // start another fall without its new callback being wiped. The explicit null is needed because a
  // moved-from function has no defined content.
  const auto cbk = std::move(m_onEndFallAnimationDlg);
  m_onEndFallAnimationDlg = nullptr;
  if (cbk) cbk();
}

// Shows what the current tutorial step asks for and applies its side effects: unlocked mini-games,
// hand cursor, welcome alert and end flag. The result tells only whether the step had a popup
// text, so a step that just unlocks mini-games returns false. bAllowMessage is true unless the
// step says otherwise.
bool MainPlaceMenu::CheckTutorialPopup(bool& bAllowMessage) {
  bAllowMessage = true;
  const auto player = PlayerData::instance();
  // A completed level holds the step back. Once the first-time tutorial is over, RunComeBackChain
  // opens the progression popup for it.
  if (player->levelInfos().bLevelComplete()) return false;
  TutorialManager::TutoDataPtr step = TutorialManager::GetTutoData(player->sCurrentTutorial(), false);
  // The current tutorial comes first, then the first party's step while a party runs, then the
  // welcome pack's alert. A later source is asked only when the earlier ones gave nothing.
  if (!step && PartyManager::instance()->IsParty())
    step = TutorialManager::GetTutoData(TutorialManager::tutoCondition::firstParty).second;
  if (!step) {
    if (player->IsWelcomeAlertAvailable())
      step = TutorialManager::GetTutoData(TutorialManager::tutoCondition::welcomePackAlert).second;
    if (!step) {
      // With no step at all the hub goes back to its usual look, which undoes the hiding of the
      // details by PlayFallAnimation.
      if (m_detailsRoot) m_detailsRoot->SetActive(true);
      UpdatePlayButtonText();
      return false;
    }
  }
  HudManager* hud = HudManager::instance();
  bool bShown = false;
  bool bDetails = true;
  if (!step->m_sPopupTxt.empty()) {
    bShown = true;
    // The text is shown in one of three ways: a bubble at the step's anchor when there is no
    // instructor, an intro that brings the instructor's bubble after it, or that bubble at once.
    if (!step->m_bHasInstructor) {
      hud->ShowFTUEPopup(step->m_sPopupTxt,
                         ComputePositionForAnchor(step->m_popupAnchor, step->m_vPos, step->m_tipPosition),
                         step->m_tipPosition);
    } else if (step->m_bMainPlaceFtueIntro) {
      engine::GameObject* intro = Instantiate(gameObject().scene(), m_ftueIntroPrefab, gameObject());
      // The bubble has to wait for the intro's end, so the rest of this branch continues in
      // ShowPopupAfterFtueIntro.
      if (auto* anim = intro != nullptr ? intro->GetComponent<FtueMainPlaceIntro>() : nullptr)
        anim->onEndAnimDlg([self = engine::Ref<MainPlaceMenu>(this)] {
          if (self) self->ShowPopupAfterFtueIntro();
        });
      // The instructor gets the picture now but stays hidden, so that he does not stand beside the
      // intro. ShowPopupAfterFtueIntro shows him.
      if (m_InstructorImage) {
        if (m_InstructorSprite) m_InstructorImage->SetSprite(m_InstructorSprite);
        m_InstructorImage->gameObject().SetActive(false);
      }
      bDetails = false;
    } else {
      std::function<void()> onEnd;
      // A step without a validation action passes an empty callback, so the end of its bubble does
      // not come back to the hub.
      if (step->m_validationAction != TutorialManager::validationAction::none)
        onEnd = [self = engine::Ref<MainPlaceMenu>(this)] {
          if (self) self->OnEndInstructorPopup();
        };
      hud->ShowFTUEPopupV2(*step, kInstructorBubblePos, {}, std::move(onEnd));
    }
  }
  if (step->m_miniGamesUnlock) {
    int xMask = 0;
    // Each mini-game sets the bit of its own number: games 0 and 3 give 1 | 8 = 9. The same mask
    // goes to the local player data and to the backend, so both unlock the same games.
    for (MiniGames miniGame : *step->m_miniGamesUnlock) xMask |= 1 << static_cast<int>(miniGame);
    player->UpdateAvailableGame(xMask);
    if (NetworkBDDManager* backend = Backend(*this)) backend->UnlockMiniGame(xMask);
    // Closing this popup takes the same road as closing an instructor bubble, so the step's
    // validation action runs then. If the popup is missing, it runs inside this call.
    OpenNewMiniGamePopup(*step->m_miniGamesUnlock, [self = engine::Ref<MainPlaceMenu>(this)] {
      if (self) self->OnEndInstructorPopup();
    });
  }
  // An anchor that ComputeHandPositionForAnchor does not handle gives the empty default, so the
  // hand is then placed at the origin.
  if (step->m_handAnchor != Anchor::None) hud->ShowHandCursor(ComputeHandPositionForAnchor(step->m_handAnchor, {}));
  if (step->m_nWelcomePackAlert > 0) player->SetWelcomePackAlert(step->m_nWelcomePackAlert);
  if (step->m_tutoEndFlag != TutorialManager::tutoCondition::none)
    if (NetworkBDDManager* backend = Backend(*this))
      backend->SaveTutorialMaskDone(static_cast<int>(step->m_tutoEndFlag));
  bAllowMessage = step->m_bAllowMessage;
  if (m_detailsRoot) m_detailsRoot->SetActive(bDetails);
  UpdatePlayButtonText();
  if (bShown || step->m_miniGamesUnlock)
    engine::LogInfo("Hub tutorial: " + std::string(!bShown                       ? "new mini-game popup"
                                                   : !step->m_bHasInstructor     ? "bubble " + step->m_sPopupTxt
                                                   : step->m_bMainPlaceFtueIntro ? "instructor intro"
                                                                                 : "instructor " + step->m_sPopupTxt));
  return bShown;
}

void MainPlaceMenu::ShowPopupAfterFtueIntro() {
  if (m_InstructorImage) m_InstructorImage->gameObject().SetActive(true);
  // The step is read again and not carried over from the start of the intro, so the bubble shows
  // whatever the tutorial is at now. Without a step there is no bubble.
  const auto step = TutorialManager::GetTutoData(PlayerData::instance()->sCurrentTutorial(), false);
  if (!step) return;
  engine::LogInfo("Hub tutorial: instructor " + step->m_sPopupTxt + " after the intro");
  HudManager::instance()->ShowFTUEPopupV2(*step, kInstructorBubblePos, {}, [self = engine::Ref<MainPlaceMenu>(this)] {
    if (self) self->OnEndInstructorPopup();
  });
}

void MainPlaceMenu::OnEndInstructorPopup() {
  // The bubble is hidden whatever the step says, even when no step is found or there is no action
  // to run.
  HudManager::instance()->HideFTUEPopupV2();
  const auto player = PlayerData::instance();
  const auto step = TutorialManager::GetTutoData(player->sCurrentTutorial(), false);
  if (!step) return;
  switch (step->m_validationAction) {
    case TutorialManager::validationAction::battle:
      LaunchBattle();
      break;
    case TutorialManager::validationAction::next:
    case TutorialManager::validationAction::nameEnter:
      // When the player data accepts the end of the step, the masks and the popup are worked out
      // again from the tutorial now current. The new popup can lead back here, so a row of
      // instructor steps continues through these two methods.
      if (player->CheckEndTutorial(TutorialManager::endTutorialType::codeForced)) {
        CheckTutorialBatiments();
        // CheckTutorialPopup needs somewhere to write this; the value is not used here.
        bool bAllowMessage = true;
        CheckTutorialPopup(bAllowMessage);
      }
      break;
    case TutorialManager::validationAction::none:
      break;
  }
}

void MainPlaceMenu::OpenNewMiniGamePopup(std::vector<MiniGames> miniGames, std::function<void()> onEndDlg) {
  engine::GameObject* object = HudManager::instance()->ShowNoMainPlacePopup(NoMainPlacePopup::newMiniGameUnlock, false);
  if (auto* popup = object != nullptr ? object->GetComponent<NewMiniGamePopup>() : nullptr) {
    popup->Setup(std::move(miniGames), std::move(onEndDlg));
    return;
  }
  // Without its popup the chain must not stop here.
  engine::LogWarning("New mini-game popup missing: its end runs at once");
  // The end callback runs before this method returns, so callers must have finished any change it
  // relies on before they call.
  if (onEndDlg) onEndDlg();
}

// --- The come-back chain -------------------------------------------------------------------------

void MainPlaceMenu::OnComeBackAfterPopupHide() {
  const std::string sOpened = RunComeBackChain();
  engine::LogInfo("Hub come-back after the popups: " + sOpened);
}

std::string MainPlaceMenu::RunComeBackChain() {
  const auto player = PlayerData::instance();
  HudManager* hud = HudManager::instance();
  // The branches are tried in order, and one that returns leaves the later ones for another
  // come-back. The text returned serves the log alone.
  if (!player->miniGamesUnlocked().empty()) {
    std::vector<MiniGames> unlocked;
    for (int nMiniGame : player->miniGamesUnlocked())
      if (MiniGameCatalogue::IsMiniGame(nMiniGame)) unlocked.push_back(static_cast<MiniGames>(nMiniGame));
    // The list is emptied before the popup opens, because the popup's end runs this chain again.
    // Were it still full, the same popup would open over and over, and with the popup missing the
    // calls would nest without end.
    player->miniGamesUnlocked({});
    // Play stays hidden behind this popup until OnComeBackAfterMiniGameUnlock shows it again.
    SetPlayButtonVisible(false);
    OpenNewMiniGamePopup(std::move(unlocked), [self = engine::Ref<MainPlaceMenu>(this)] {
      if (self) self->OnComeBackAfterMiniGameUnlock();
    });
    return "new mini-game popup";
  }
  if (m_bOpenCastle) {
    // The request is cleared before it is carried out, so that closing the castle does not open it
    // again. The shop below follows the same rule.
    m_bOpenCastle = false;
    OnBatimentPress(static_cast<int>(Batiment::castle));
    return "castle";
  }
  if (m_bOpenShop) {
    m_bOpenShop = false;
    OpenShopToTab(m_shopToOpenTab);
    return "shop on its " + std::string(qvEnumName(m_shopToOpenTab)) + " tab";
  }
  // The masks are applied before the step's popup, since the tutorial may have moved on while a
  // popup covered the hub.
  CheckTutorialBatiments();
  bool bAllowMessage = true;
  const bool bTutorial = CheckTutorialPopup(bAllowMessage);
  // During the first-time tutorial the chain ends here, so progression, duels and other popups
  // wait until it is over.
  if (!player->IsFTUEEnded()) return bTutorial ? "tutorial step " + player->sCurrentTutorial() : "nothing (tutorial)";
  if (!hud->IsPopupShown() && player->levelInfos().bLevelComplete()) {
    hud->ShowPopup(Batiment::progression);
    return "progression";
  }
  const qvJsonListPtr& duels = player->duelsList();
  if (duels && !duels->empty()) {
    // Only the first duel is taken in one pass. Its ids go to the battle context before the popup
    // opens, and a missing id is passed as 0.
    const qvJsonObjectPtr duel = duels->front().AsObject();
    BattleContext::instance()->SetDuelInfo(false, qvDicTools::GetValueInt32(duel, "nDuelId", 0),
                                           qvDicTools::GetValueInt32(duel, "nHostId", 0));
    hud->ShowNoMainPlacePopup(NoMainPlacePopup::duel, true);
    return "duel";
  }
  // A starting value only; it is read once HasPopupToShow has returned true.
  NoMainPlacePopup ePending = NoMainPlacePopup::RatePopup;
  if (!player->HasPopupToShow(ePending)) return "nothing";
  hud->ShowNoMainPlacePopup(ePending, true);
  return std::string(qvEnumName(ePending));
}

void MainPlaceMenu::OnComeBackAfterMiniGameUnlock() {
  SetPlayButtonVisible(true);
  OnComeBackAfterPopupHide();
}

// --- Buttons -------------------------------------------------------------------------------------

void MainPlaceMenu::OnBatimentPress(int nBatimentId) {
  HudManager* hud = HudManager::instance();
  // The tutorial's bubbles and hand pointed at the hub, so they are removed before a popup covers
  // it.
  hud->HideFTUEPopup();
  hud->HideFTUEPopupV2();
  hud->HideHandCursor();
  // The home badge counts new custom items, and opening the home clears the count.
  // OnCustomAcquisitionAdd starts it again from 0.
  if (nBatimentId == static_cast<int>(Batiment::home))
    if (auto* badge = notification(Batiment::home)) badge->SetValue(0);
  hud->ShowPopup(static_cast<Batiment>(nBatimentId));
}

void MainPlaceMenu::OpenShopToTab(ShopPopup::shopTabs eTab) {
  // The shop is opened first, through the same path as a press on its building, and only then
  // asked for the tab.
  OnBatimentPress(static_cast<int>(Batiment::shop));
  // A refused show of a shop never made leaves no popup to ask.
  if (auto* shop = HudManager::instance()->GetPopup<ShopPopup>(Batiment::shop)) shop->SelectToggle(eTab);
}

void MainPlaceMenu::OnOpenShopAsk() {
  // This only records the wish. The shop opens when RunComeBackChain next reaches its branch,
  // after the popup that asked has closed. A second request before then replaces the tab.
  m_bOpenShop = true;
  m_shopToOpenTab = ShopPopup::shopTabs::energy;
}

void MainPlaceMenu::OnOpenCustomShopAsk() {
  m_bOpenShop = true;
  m_shopToOpenTab = ShopPopup::shopTabs::custo;
}

void MainPlaceMenu::OnWatchAd() {
  const auto shop = ShopManager::instance();
  const ShopManager::ShopContext* context = shop->GetShopContext(qvEnumName(ShopManager::ContextType::EnergyPacks));
  // A missing context gives a null offer, so the single test below covers both a missing context
  // and a missing item.
  const ShopManager::ShopInfoPtr offer = context != nullptr ? context->SearchByItemId(kEnergyPacksOffer) : nullptr;
  if (!offer) {
    engine::LogWarning(std::string("No advert energy offer '") + kEnergyPacksOffer + "'");
    return;
  }
  shop->TryToBuyItem(offer, "");
}

void MainPlaceMenu::LaunchBattle() {
  const BattleType eType =
      BattleContext::instance()->WillBeAnInstructorGame() ? BattleType::tutorial : BattleType::normal;
  // True means that the battle is on its way. Otherwise the popup offers two ways to go on: the
  // advert offer is tried straight away, while the shop request waits for the come-back chain.
  if (PlayerData::instance()->CheckAndLaunchBattle(eType)) return;
  engine::GameObject* object = HudManager::instance()->ShowNoMainPlacePopup(NoMainPlacePopup::NotEnoughPopup, true);
  if (auto* popup = object != nullptr ? object->GetComponent<NoEnoughTicketPopup>() : nullptr) {
    const engine::Ref<MainPlaceMenu> self(this);
    popup->Setup(
        [self] {
          if (self) self->OnWatchAd();
        },
        [self] {
          if (self) self->OnOpenShopAsk();
        });
  }
}

void MainPlaceMenu::Play() {
  HudManager* hud = HudManager::instance();
  // A press is ignored while a popup is open or a duel request is under way, so neither is cut
  // short by a new battle.
  if (hud->IsPopupShown() || BattleContext::instance()->isInDuelRequestProcess()) return;
  hud->HideHandCursor();
  hud->HideFTUEPopup();
  hud->HideFTUEPopupV2();
  LaunchBattle();
}

// --- Badges and labels ---------------------------------------------------------------------------

void MainPlaceMenu::OnQuestCompleteChange(int nCompleteQuest) {
  if (auto* badge = notification(Batiment::quests)) badge->SetValue(nCompleteQuest);
}

void MainPlaceMenu::OnMessagesUpdate() {
  const auto& messages = PlayerData::instance()->inboxMessages();
  // An inbox that is still null counts as 0 messages, the same as in CreateNotifications.
  if (auto* badge = notification(Batiment::post)) badge->SetValue(messages ? static_cast<int>(messages->Size()) : 0);
}

void MainPlaceMenu::OnCustomAcquisitionAdd(GameItem::CustoType, const std::string&) {
  // Items gained while the hub is hidden do not raise the home badge.
  if (!gameObject().activeInHierarchy()) return;
  if (auto* badge = notification(Batiment::home)) badge->AddValue(1);
}

void MainPlaceMenu::MainPlaceItemValueChangedCallback(GameItem::ItemType eType, int nIndex, int nValue, int, bool) {
  // Only the coins matter here. nValue is the new balance and is compared with the cheapest next
  // level again, so the badge can go off after spending as well as on after earning.
  if (eType != GameItem::ItemType::Currency || nIndex != static_cast<int>(GameItem::Currency::Virtual)) return;
  if (auto* badge = notification(Batiment::collection))
    badge->SetValue(ComputeIfMiniGameUpgradeAvailable(nValue) ? 1 : 0);
}

void MainPlaceMenu::OnItemValueChangedCallback(GameItem::ItemType eType, int nIndex, int, int, bool) {
  if (eType != GameItem::ItemType::Custom) return;
  // Of the custom items, these two kinds are the ones that refresh the play button's text.
  if (nIndex == static_cast<int>(GameItem::CustoType::SuperEnergy) ||
      nIndex == static_cast<int>(GameItem::CustoType::KidPack))
    UpdatePlayButtonText();
}

void MainPlaceMenu::OnAvailablePackChange(const std::string& sPackId) { UpdateShopOffer(sPackId, false); }

void MainPlaceMenu::UpdateShopOffer(const std::string& sPackId, bool bInit) {
  const auto player = PlayerData::instance();
  const bool bFtueOver = player->IsFTUEEnded();
  // The offer needs both a finished first-time tutorial and a pack that is a bundle. An empty pack
  // id fails the second test without a lookup.
  const bool bShow = bFtueOver && IsBundleOffer(sPackId);
  MainPlaceNotificationsPopup* badge = notification(Batiment::shop);
  const float fEnd = player->playerShopData().sBundlePackEndTime();
  if (bInit) {
    if (badge != nullptr) badge->InitShop(bShow, fEnd);
  } else {
    // A pack change during the tutorial leaves badge, picture and shine as they are. The
    // first-time path above does not stop here, so the badge is still initialised with the offer
    // off.
    if (!bFtueOver) return;
    if (badge != nullptr) badge->UpdateShop(bShow, fEnd);
  }
  // The shop has the two extra pictures that SetNotificationSprite needs, so its look changes
  // together with the badge and the shine.
  if (auto* shop = batiment(Batiment::shop)) shop->SetNotificationSprite(bShow);
  if (m_shopShine) m_shopShine->SetActive(bShow);
}

void MainPlaceMenu::SetLevel(int nLevel) {
  // Levels count from 0 in the player data and from 1 on the label: level 0 reads "1".
  if (m_progressionLabel) m_progressionLabel->SetText(std::to_string(nLevel + 1));
}

void MainPlaceMenu::UpdatePlayButtonText() {
  if (!m_playButton) return;
  if (auto* label = m_playButton->gameObject().GetComponentInChildren<engine::ui::TextGraphic>())
    label->SetText(PlayerData::instance()->GetPlayButtonText(BattleType::normal));
}

void MainPlaceMenu::CheckAdReward() {
  if (PlayerData::instance()->IsAdReward()) {
    // The advert reward is created the first time it is needed and kept. Later enables start or
    // end the same object, and without a template m_adReward stays null and nothing starts.
    if (!m_adReward)
      if (engine::GameObject* object =
              Instantiate(gameObject().scene(), HudManager::instance()->adRewardPrefab(), gameObject()))
        m_adReward = object->GetComponent<AdReward>();
    if (m_adReward) m_adReward->StartAd();
  } else if (m_adReward) {
    m_adReward->EndAd();
  }
}

// --- Positions -----------------------------------------------------------------------------------

engine::Vector3 MainPlaceMenu::ComputePositionForBatiment(placeBatiment eBatiment, bool bNotif) const {
  const engine::GameObject* slot = building(eBatiment);
  if (slot == nullptr) return {};
  // The anchor is found by the child name that BuildBatiment gives it. Without one the badge falls
  // back to the middle of the building's top edge.
  if (bNotif)
    if (const engine::Transform* anchor = slot->transform().Find("NotificationAnchor")) return anchor->position();
  const auto* rect = engine::ui::RectTransform::Of(*slot);
  const float fHalfHeight = rect != nullptr ? rect->size().y * 0.5f : 0;
  const engine::Vector3 vPos = slot->transform().position();
  // Half the height is added to the building's own position: at y 260 with a height of 260 this
  // gives 260 + 130 = 390. Without a rect the half height is 0.
  return {vPos.x, vPos.y + fHalfHeight, vPos.z};
}

engine::Vector3 MainPlaceMenu::ComputeHandPositionForBatiment(placeBatiment eBatiment) const {
  const engine::GameObject* slot = building(eBatiment);
  if (slot == nullptr) return {};
  const engine::Vector3 vPos = slot->transform().position();
  // The hand goes 960 below its target, so a building at y 260 gives -700.
  // ComputeHandPositionForAnchor uses the same offset for the play button, and the two have to
  // change together.
  return {vPos.x, vPos.y - 960, vPos.z};
}

engine::Vector3 MainPlaceMenu::ComputePositionForAnchor(Anchor anchor, engine::Vector3 vDefault,
                                                        TutorialManager::popupTipPosition tip) const {
  // A bubble above its tip points down at the target's top; below it, up at its bottom.
  const float fSide = tip == TutorialManager::popupTipPosition::Up ? -1.0f : 1.0f;
  // For a target at y -700 with a height of 160, a tip of Up gives -780, the bottom edge, and any
  // other tip -620, the top edge. A missing building gives the origin, while a missing play button
  // gives vDefault.
  auto edge = [fSide](const engine::GameObject* target) -> engine::Vector3 {
    if (target == nullptr) return {};
    const auto* rect = engine::ui::RectTransform::Of(*target);
    const float fHalfHeight = rect != nullptr ? rect->size().y * 0.5f : 0;
    const engine::Vector3 vPos = target->transform().position();
    return {vPos.x, vPos.y + fSide * fHalfHeight, vPos.z};
  };
  switch (anchor) {
    case Anchor::ButtonPlay:
      return m_playButton ? edge(&m_playButton->gameObject()) : vDefault;
    case Anchor::Quests:
      return edge(building(Batiment::quests));
    case Anchor::Collection:
      return edge(building(Batiment::collection));
    case Anchor::Home:
      // Home takes the hand's position, so neither the tip's direction nor the building's height
      // counts for it.
      return ComputeHandPositionForBatiment(Batiment::home);
    default:
      return vDefault;
  }
}

engine::Vector3 MainPlaceMenu::ComputeHandPositionForAnchor(Anchor anchor, engine::Vector3 vDefault) const {
  switch (anchor) {
    case Anchor::ButtonPlay:
      if (m_playButton) {
        const engine::Vector3 vPos = m_playButton->transform().position();
        return {vPos.x, vPos.y - 960, vPos.z};
      }
      return vDefault;
    case Anchor::Collection:
      return ComputeHandPositionForBatiment(Batiment::collection);
    case Anchor::Home:
      return ComputeHandPositionForBatiment(Batiment::home);
    case Anchor::Castle:
      return ComputeHandPositionForBatiment(Batiment::castle);
    default:
      return vDefault;
  }
}

// --- Templates -----------------------------------------------------------------------------------

namespace {

engine::Color SkyColour(Skin eSkin, bool bParty) {
  // A party's sky wins over the skin, so eSkin has no effect when bParty is true.
  if (bParty) return engine::Color{0.1f, 0.1f, 0.3f, 1};
  switch (eSkin) {
    case Skin::halloween:
      return engine::Color{0.45f, 0.25f, 0.5f, 1};
    case Skin::winter:
      return engine::Color{0.8f, 0.9f, 1, 1};
    default:
      return engine::Color{0.55f, 0.8f, 1, 1};
  }
}

void BuildSky(engine::GameObject& root, engine::Color colour) {
  hud_widgets::Stretch(root);
  // The sky fills the whole screen and must not catch presses meant for what stands on it.
  hud_widgets::AddImage(root, colour).SetRaycastTarget(false);
}

void BuildDetails(engine::GameObject& root, const std::string& sPicture) {
  hud_widgets::Stretch(root);
  engine::GameObject& ground = hud_widgets::Child(root, "Ground", {0, -820}, {1080, 280});
  auto& image = hud_widgets::AddImage(ground);
  image.SetSprite(Picture(sPicture, 256));
  image.SetRaycastTarget(false);
}

void BuildBatiment(engine::GameObject& root, int nSlot) {
  MainPlaceBatiment::Build(root);
  auto* bat = root.GetComponent<MainPlaceBatiment>();
  const std::string sPath = "MainPlace/Batiment_" + BuildingName(nSlot);
  // The order matters: SetBatimentSprite and SetNotificationSprite pick by index, with day at 0
  // and night at 1.
  std::vector<MainPlaceBatiment::SpritePtr> sprites{Picture(sPath + "_day", 256), Picture(sPath + "_night", 256)};
  // The shop has a look of its own while an offer waits.
  if (nSlot == static_cast<int>(Batiment::shop)) {
    // These land at 2 and 3, where SetNotificationSprite looks. Buildings without them keep their
    // picture when a notification comes.
    sprites.push_back(Picture(sPath + "_dayNotif", 256));
    sprites.push_back(Picture(sPath + "_nightNotif", 256));
  }
  bat->batimentSprites(std::move(sprites));
  for (PartyType eType : {PartyType::champion, PartyType::gold, PartyType::maxPoints})
    if (nSlot == static_cast<int>(Batiment::castle))
      bat->specialEventSprite(eType, Picture(sPath + "_" + std::string(qvEnumName(eType)), 256));
  // The name is what ComputePositionForBatiment searches for, so the two must match.
  hud_widgets::Child(root, "NotificationAnchor", {100, 110}, {10, 10});
}

}  // namespace

// Pairs each template name with the function that fills its root. The functions run after this
// method has returned, so they capture their slot, skin or type by value.
std::vector<std::pair<std::string, std::function<void(engine::GameObject&)>>> MainPlaceMenu::PartTemplates() {
  std::vector<std::pair<std::string, std::function<void(engine::GameObject&)>>> templates;
  for (int n = 0; n < kBuildingSlots; ++n)
    templates.emplace_back(BatimentTemplateName(static_cast<Batiment>(n)), [n](engine::GameObject& root) {
      BuildBatiment(root, n);
      if (n == static_cast<int>(Batiment::castle)) CastleButton::AddTo(root);
      if (n == static_cast<int>(Batiment::home)) HomeButton::AddTo(root);
      // The quests building shows the progress of each daily quest.
      if (n == static_cast<int>(Batiment::quests))
        QuestMainPlaceButton::Build(hud_widgets::Child(root, "QuestLines", {0, -40}, {240, 200}));
    });
  templates.emplace_back(kFxConstructionTemplate, [](engine::GameObject& root) {
    hud_widgets::Stretch(root);
    // FxConstruction::AddTo animates a child called "Site", so this name has to stay the same as
    // the one in its controller.
    engine::GameObject& site = hud_widgets::Child(root, "Site", {}, {260, 260});
    hud_widgets::AddImage(site, engine::Color{0.6f, 0.5f, 0.3f, 1}).SetRaycastTarget(false);
    FxConstruction::AddTo(root);
  });
  for (Skin eSkin : qvEnumValueList<Skin>) {
    templates.emplace_back(SkyTemplateName(eSkin),
                           [eSkin](engine::GameObject& root) { BuildSky(root, SkyColour(eSkin, false)); });
    templates.emplace_back(DetailsTemplateName(eSkin), [eSkin](engine::GameObject& root) {
      BuildDetails(root, "MainPlace/Details_" + std::string(qvEnumName(eSkin)));
    });
  }
  for (PartyType eType : {PartyType::champion, PartyType::gold, PartyType::maxPoints}) {
    templates.emplace_back(PartyTypeSkyTemplateName(eType),
                           [](engine::GameObject& root) { BuildSky(root, SkyColour(Skin::none, true)); });
    templates.emplace_back(PartyTypeDetailsTemplateName(eType), [eType](engine::GameObject& root) {
      BuildDetails(root, "MainPlace/Details_party_" + std::string(qvEnumName(eType)));
      // A party's champion and banners stand above the castle.
      const engine::Vector2 vCastle = BuildingPosition(static_cast<int>(Batiment::castle));
      CastlePartyBatiment::AddTo(hud_widgets::Child(root, "CastleChampion", {vCastle.x, vCastle.y + 200}, {320, 140}));
    });
  }
  return templates;
}

void MainPlaceMenu::Build(engine::GameObject& root, bool bDay) {
  const SceneData& data = SceneData::Of(kMainPlaceData);
  hud_widgets::Stretch(root);
  auto& hub = root.AddComponent<MainPlaceMenu>();
  engine::GameObject& sky = hud_widgets::StretchedChild(root, "Sky");
  hub.m_skyRoot = &sky;
  for (Skin eSkin : qvEnumValueList<Skin>) {
    // Only names are stored here; PlaceEvent creates the one sky and the one set of details that
    // it chooses.
    hub.m_skyPrefab[static_cast<std::size_t>(eSkin)] = SkyTemplateName(eSkin);
    hub.m_detailsPrefab[static_cast<std::size_t>(eSkin)] = DetailsTemplateName(eSkin);
  }
  for (PartyType eType : {PartyType::champion, PartyType::gold, PartyType::maxPoints}) {
    hub.m_partyTypeSkyPrefab[static_cast<std::size_t>(eType)] = PartyTypeSkyTemplateName(eType);
    hub.m_partyTypeDetailsPrefab[static_cast<std::size_t>(eType)] = PartyTypeDetailsTemplateName(eType);
    // A party's crowd fills the castle.
    hub.m_partyCastleEmoteType[static_cast<std::size_t>(eType)] = CastleEmoteMode::fiesta;
  }
  engine::GameObject& details = hud_widgets::StretchedChild(root, "Details");
  hub.m_detailsRoot = &details;
  engine::GameObject& buildings = hud_widgets::StretchedChild(root, "Buildings");
  for (int n = 0; n < kBuildingSlots; ++n) {
    const auto i = static_cast<std::size_t>(n);
    // The parent already stands at the building's place, so both the building and its construction
    // site are put under it without a position of their own.
    hub.m_placeBatimentsRoot[i] = &hud_widgets::Child(buildings, BuildingName(n), BuildingPosition(n), {260, 260});
    hub.m_placeBatimentsPrefab[i] = BatimentTemplateName(static_cast<Batiment>(n));
  }
  // A child of the root for now; CreateBatiments moves it under the castle once that exists.
  engine::GameObject& soloEmote = hud_widgets::Child(root, "CastleSoloEmote", {0, 160}, {120, 120});
  hud_widgets::AddImage(soloEmote).SetRaycastTarget(false);
  hub.m_castleEmoteObject[0] = &soloEmote;
  hub.m_notificationPrefab = MainPlaceNotificationsPopup::kTemplateName;
  hub.m_batimentNotificationRoot = &hud_widgets::StretchedChild(root, "Notifications");

  hub.m_playButton = &hud_widgets::AddButton(root, "PlayButton", {0, data.Float("PlayButton.y", -700)}, {420, 160});
  // Rich: the label names its cost with the energy's icon.
  hud_widgets::AddRichLabel(hub.m_playButton->gameObject(), "Label", {0, 0}, {400, 140});
  // SetPlayButtonVisible switches each object in this list, so anything that should vanish
  // together with the button belongs in it.
  hub.m_playButtonRoot.emplace_back(&hub.m_playButton->gameObject());
  engine::GameObject& deco = hud_widgets::Child(hub.m_playButton->gameObject(), "Deco", {0, 90}, {420, 60});
  hub.m_playButtonDecoImage = &hud_widgets::AddImage(deco);
  hub.m_playButtonDecoImage->SetRaycastTarget(false);
  // Only these two skins have a decoration. The others hold null, which PlaceEvent tests for.
  for (Skin eSkin : {Skin::halloween, Skin::winter})
    hub.m_playButtonDecoSprites[static_cast<std::size_t>(eSkin)] =
        Picture("MainPlace/PlayDeco_" + std::string(qvEnumName(eSkin)), 128);
  hub.m_configButton = &hud_widgets::AddButton(root, "ConfigButton", {-440, -860}, {120, 120});
  hub.m_friendButton = &hud_widgets::AddButton(root, "FriendButton", {440, -860}, {120, 120});
  hub.m_progressionButton = &hud_widgets::AddButton(root, "ProgressionButton", {-440, 700}, {120, 120});
  hub.m_progressionLabel = &hud_widgets::AddLabel(hub.m_progressionButton->gameObject(), "Level", {0, 0}, {110, 80});
  engine::GameObject& shine =
      hud_widgets::Child(root, "ShopShine", BuildingPosition(static_cast<int>(Batiment::shop)), {320, 320});
  hud_widgets::AddImage(shine, engine::Color{1, 1, 0.7f, 0.4f}).SetRaycastTarget(false);
  // Hidden until UpdateShopOffer finds a bundle to show.
  shine.SetActive(false);
  hub.m_shopShine = &shine;
  hub.m_ftueIntroPrefab = FtueMainPlaceIntro::kTemplateName;
  engine::GameObject& instructor = hud_widgets::Child(root, "Instructor", {-300, -500}, {300, 500});
  hub.m_InstructorImage = &hud_widgets::AddImage(instructor);
  hub.m_InstructorImage->SetRaycastTarget(false);
  // Only stored here. The image receives it when a fall or an intro begins, and the instructor
  // starts hidden.
  hub.m_InstructorSprite = Picture(bDay ? "MainPlace/Instructor_day" : "MainPlace/Instructor_night", 300);
  instructor.SetActive(false);

  auto controller = std::make_shared<engine::AnimatorController>();
  // These names must equal the strings used by SetNewPlayer and PlayFallAnimation.
  controller->AddBool("NewPlayer").AddTrigger("NameCreated");
  const float fFall = data.Duration("MainPlace.Fall", 1.5f);
  controller->AddState("Idle");
  controller->AddState("NewPlayer");
  // The event sits at the state's full length, so with the default 1.5 seconds the stored callback
  // runs as the fall ends. Changing the duration in the scene data moves both together.
  controller->AddState("Fall", fFall).AddEvent(fFall, "OnEndFallAnimation");
  controller->AddTransition("Idle", "NewPlayer").When("NewPlayer");
  controller->AddAnyStateTransition("Fall").When("NameCreated");
  controller->AddTransition("Fall", "Idle").AtEnd();
  hub.m_animator = &hud_widgets::AddAnimator(root, controller);
}

std::vector<std::string> MainPlaceMenu::MissingFields() const {
  std::vector<std::string> missing;
  // Buildings and badges are checked slot by slot under one field name, so the same name can stand
  // for several empty slots.
  for (const auto& building : m_batimentsArray) RequireField(missing, "m_batimentsArray", building);
  for (const auto& badge : m_notificationsArray) RequireField(missing, "m_notificationsArray", badge);
  RequireField(missing, "m_playButton", m_playButton);
  RequireField(missing, "m_configButton", m_configButton);
  RequireField(missing, "m_friendButton", m_friendButton);
  RequireField(missing, "m_progressionButton", m_progressionButton);
  RequireField(missing, "m_progressionLabel", m_progressionLabel);
  RequireField(missing, "m_animator", m_animator);
  RequireField(missing, "m_skyRoot", m_skyRoot);
  RequireField(missing, "m_detailsRoot", m_detailsRoot);
  RequireField(missing, "m_InstructorImage", m_InstructorImage);
  RequireField(missing, "m_shopShine", m_shopShine);
  return missing;
}
