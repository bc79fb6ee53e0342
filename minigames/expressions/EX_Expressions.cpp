/*
 * Controls a round of the expressions game, from building the scene to scoring. The host picks the
 * level record and a seed and fills the network config with them; the other device asks for that
 * data and reports ready once it has arrived. During warm-up and play the config says which
 * characters are due, and each is taken from a pool and given callbacks into this controller. Taps
 * on characters or on HUD slots end in AddPoint, while the bot scores from a plan computed once.
 */
#include "minigames/expressions/EX_Expressions.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/input/Camera.h"
#include "engine/physics/Physics2DRaycaster.h"
#include "engine/ui/Sprite.h"
#include "flow/SceneData.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "minigames/framework/MiniGameSprite.h"

namespace {

using RefreshAsk = EX_NetworkConfig::RefreshAsk;

// A callback that reaches the controller only while it exists.
template <class F>
auto Bound(EX_Expressions& game, F call) {
  // The callback holds a Ref and looks it up on each call, so it may be stored by characters, the
  // HUD or the network config beyond the controller's life.
  return [self = engine::Ref<EX_Expressions>(game), call](auto&&... args) {
    using Result = std::invoke_result_t<F, EX_Expressions&, decltype(args)...>;
    if (EX_Expressions* alive = self.Get()) return call(*alive, std::forward<decltype(args)>(args)...);
    // With the controller gone the caller gets a default value: false for a press, an empty
    // optional for the game data, nothing for a void call.
    return Result();
  };
}

// The scene's hiding spots, behind the hedges, the walls and the windows of the village square:
// where a character hides, where it stands when out, and its drawing order (the back row lowest).
struct Spot {
  engine::Vector2 vStart;
  engine::Vector2 vEnd;
  int nOrder;
};
constexpr Spot kSpots[] = {
    {{-320, 380}, {-320, 520}, 1}, {{0, 400}, {0, 540}, 1},     {{320, 380}, {320, 520}, 1},
    {{-420, -60}, {-260, -60}, 3}, {{420, -60}, {260, -60}, 3}, {{0, -360}, {0, -200}, 5},
};

}  // namespace

// --- Templates ----------------------------------------------------------------------------------

std::shared_ptr<const engine::ui::Sprite> EX_Expressions::LoadSprite(const std::string& sPath, int nWidth,
                                                                     int nHeight) {
  if (auto loaded = engine::ui::Sprite::Load(sPath)) return loaded;
  return engine::ui::Sprite::Create(sPath, nWidth, nHeight);
}

void EX_Expressions::Build(engine::GameObject& root) {
  engine::Scene& scene = root.scene();
  const SceneData& data = SceneData::Of(SCENE_DATA);
  auto& balancing = root.AddComponent<EX_Balancing>();
  // Has to come before the arrival curves are copied into the controller further down; copied
  // earlier, they would be empty and every spawn would be refused.
  balancing.LoadResource();

  engine::GameObject& eye = scene.CreateObject("ExpressionsCamera", &root.transform());
  // The camera stands at z = -100 and looks at objects around z = 0, so a larger z is farther
  // away; the glow behind a character relies on this.
  eye.transform().SetPosition({0, 0, -100});
  eye.AddComponent<engine::Camera>().SetOrthographicSize(960);
  eye.AddComponent<engine::Physics2DRaycaster>();

  std::vector<engine::Ref<EX_MoveConfig>> spots;
  // Tuned numbers are held to what a screen can show before they become counts and orders.
  const int nSpots = static_cast<int>(std::clamp(data.Float("Spot.Count", HIDE_SPOT_COUNT_DEFAULT), 0.0f, 32.0f));
  for (int i = 0; i < nSpots; ++i) {
    // More spots than table entries start over from the first: spot 6 takes the defaults of entry
    // 0 and lies exactly on top of it unless the scene data gives it coordinates of its own.
    const Spot& def = kSpots[static_cast<std::size_t>(i) % std::size(kSpots)];
    const std::string sId = "Spot" + std::to_string(i);
    engine::GameObject& object = scene.CreateObject("HideSpot" + std::to_string(i), &root.transform());
    auto& spot = object.AddComponent<EX_MoveConfig>();
    spot.m_vStartPoint = {data.Float(sId + ".StartX", def.vStart.x), data.Float(sId + ".StartY", def.vStart.y), 0};
    spot.m_vEndPoint = {data.Float(sId + ".EndX", def.vEnd.x), data.Float(sId + ".EndY", def.vEnd.y), 0};
    spot.m_nOrderLayer =
        static_cast<int>(std::clamp(data.Float(sId + ".Order", static_cast<float>(def.nOrder)), -1000.0f, 1000.0f));
    spots.emplace_back(&spot);
  }
  engine::GameObject* itemTemplate = scene.Instantiate(EX_Character::TEMPLATE, &root.transform(), false);

  auto& game = root.AddComponent<EX_Expressions>();
  game.m_miniGameHudPrefab = ExpressionsHud::TEMPLATE;
  game.m_sMusicAmbName = "event:/Expressions/Ambiance";
  game.m_networkConfigPrefab = EX_NetworkConfig::TEMPLATE;
  game.m_gameBalancing = &balancing;
  game.m_apparitionAnimationDataArray = balancing.m_apparitions;
  // A spawn names its spot by the index in this array, so both devices need the same spots in the
  // same order.
  game.m_hideSpotArray = std::move(spots);
  // Faces are told apart by their eyes and mouths: art-less, each kind has a colour of its own.
  for (int i = 0; i < EYE_SPRITE_COUNT; ++i)
    game.m_eyeSpritesArray.push_back(
        MiniGameSprite::LoadKind("Sprites/Expressions/Eye_" + std::to_string(i), 50, 50, i));
  for (int i = 0; i < MOUTH_SPRITE_COUNT; ++i)
    game.m_mouthSpritesArray.push_back(
        MiniGameSprite::LoadKind("Sprites/Expressions/Mouth_" + std::to_string(i), 90, 50, i));
  // If the template could not be made, the item prefab stays unset.
  if (itemTemplate != nullptr) game.m_itemPrefab = itemTemplate->GetComponent<EX_Character>();
}

// Registers the controller together with everything it creates by template name: the HUD, its
// slots, the network config and the character.
void RegisterExpressionsContent(engine::Catalogue& catalogue) {
  catalogue.RegisterPrefab(EX_Expressions::TEMPLATE, &EX_Expressions::Build);
  catalogue.RegisterPrefab(ExpressionsHud::TEMPLATE, &ExpressionsHud::Build);
  ExpressionSlot::RegisterTemplates(catalogue);
  EX_NetworkConfig::RegisterTemplates(catalogue);
  EX_Character::RegisterTemplates(catalogue);
}

// --- Creation -----------------------------------------------------------------------------------

void EX_Expressions::Awake() {
  // Characters live under an object of their own, not under the controller, which is why Clean has
  // to destroy it explicitly.
  engine::GameObject& root = context().scene().CreateObject(ITEM_ROOT_NAME);
  m_itemRoot = &root;
  m_itemPool.Init(m_itemPrefab.Get(), ITEM_POOL_SIZE, &root.transform());

  InitGameDataAndBot(MiniGames::Expressions);
  const bool bHost =
      GenerateNetworkConfig(Bound(*this, [](EX_Expressions& g) { g.ServerAskAfterGettingNetworkConfig(); }));
  // The guest stops here. It has no data yet and reports ready from GetInitialData, once the
  // host's data has come in.
  if (!bHost) return;
  EX_NetworkConfig& config = *m_networkConfig;
  // The record and its index go into the config before InitData, which builds on them. The index
  // lets the other device look up the same record in its own table.
  config.m_gameData = m_gameData;
  config.m_nGameDataId = m_nMiniGameDataSelected;
  const std::uint32_t nSeed = DrawInitSeed();
  config.m_nInitSeed = nSeed;
  config.InitData(nSeed, *this);
  ReportMiniGameReady();
}

void EX_Expressions::SetupNetworkConfigDelegate() {
  EX_NetworkConfig* config = m_networkConfig.Get();
  if (config == nullptr) return;
  // Two steps for arriving data: the first turns the received index into a record, the second runs
  // when the initial data is there.
  config->recoverGameData(Bound(*this, [](EX_Expressions& g, int nDataId) { return g.RecoverGameData(nDataId); }));
  config->onInitialDataGet(Bound(*this, [](EX_Expressions& g) { g.GetInitialData(); }));
}

void EX_Expressions::ServerAskAfterGettingNetworkConfig() {
  AskServerToRefresh(static_cast<std::uint8_t>(RefreshAsk::recoverGameData));
}

std::optional<EX_ExpressionsTypes::ExpressionsData> EX_Expressions::RecoverGameData(int nDataId) {
  // The range test comes before the cast, because 256 cut down to one byte would become 0 and
  // quietly select the wrong record. An index that can't be applied gives an empty result.
  if (nDataId < 0 || nDataId > 255 || !ApplyRecord(static_cast<std::uint8_t>(nDataId))) return std::nullopt;
  if (EX_NetworkConfig* config = m_networkConfig.Get()) config->m_expressionRoot = this;
  return m_gameData;
}

// The data may arrive before or after the HUD exists, so this and Init both call SetupHud, and the
// later of the two does the work.
void EX_Expressions::GetInitialData() {
  SetupHud();
  ReportMiniGameReady();
}

// --- Lifecycle ----------------------------------------------------------------------------------

void EX_Expressions::Init() {
  MiniGameTemplate::Init();
  InstanciateHud();
  // Slot 0 counts good taps and slot 1 bad ones; AddPoint relies on this order.
  m_gameStats = std::vector<int>(2, 0);
  SetupHud();
}

void EX_Expressions::SetupHud() {
  const EX_NetworkConfig* config = m_networkConfig.Get();
  ExpressionsHud* hud = m_hud.Get();
  // Leaves quietly while the HUD or the config's data is still to come, since another call follows
  // when the last of them is ready.
  if (config == nullptr || !config->bIsInitialized() || hud == nullptr) return;
  std::vector<SpriteArray> sprites;
  // One sprite set for each wanted face, in the same order as the masks, so that index i means the
  // same face in both arrays.
  for (std::uint16_t nMask : config->goodExpressionArray()) sprites.push_back(GenerateSpriteArrayFromMask(nMask));
  hud->Setup(config->goodExpressionArray(), sprites, m_nGoodPointsWin,
             Bound(*this, [](EX_Expressions& g, int nMask, engine::Vector3 v) { return g.OnSlotPress(nMask, v); }));
}

EX_Expressions::SpriteArray EX_Expressions::GenerateSpriteArrayFromMask(int nMask) const {
  auto pick = [](const std::vector<std::shared_ptr<const engine::ui::Sprite>>& sprites, int n) {
    // An index outside the array gives no sprite instead of reading past the end.
    return n >= 0 && static_cast<std::size_t>(n) < sprites.size() ? sprites[static_cast<std::size_t>(n)] : nullptr;
  };
  const auto nFace = static_cast<std::uint16_t>(nMask);
  // The body entry is left empty on purpose of the receiver: a character skips empty entries and
  // keeps its own body picture.
  SpriteArray sprites;
  sprites[static_cast<std::size_t>(CharacterPart::leftEye)] = pick(m_eyeSpritesArray, LeftEyeOf(nFace));
  sprites[static_cast<std::size_t>(CharacterPart::rightEye)] = pick(m_eyeSpritesArray, RightEyeOf(nFace));
  sprites[static_cast<std::size_t>(CharacterPart::mouth)] = pick(m_mouthSpritesArray, MouthOf(nFace));
  return sprites;
}

void EX_Expressions::Clean() {
  // The pool goes first, while the root that its characters hang under still exists; the network
  // config follows, and the base class cleans up last.
  m_itemPool.Destroy();
  if (engine::GameObject* root = m_itemRoot.Get()) root->scene().Destroy(*root);
  m_itemRoot.Reset();
  DestroyNetworkConfig();
  MiniGameTemplate::Clean();
}

// Characters come out during the 3-2-1 already; taps count only in play.
void EX_Expressions::UpdateWarmUp() { CheckSpawn(); }

bool EX_Expressions::UpdateGamePlay() {
  // Characters due in this frame come out before the clock is checked, and the return value is the
  // clock's answer alone.
  CheckSpawn();
  return CheckAndUpdateTime();
}

// --- Characters ---------------------------------------------------------------------------------

void EX_Expressions::CheckSpawn() {
  // The loop below empties everything that is due, not just one character, so after a long frame
  // the schedule catches up at once.
  EX_NetworkConfig* config = m_networkConfig.Get();
  if (config == nullptr) return;
  while (std::optional<ItemSpawnInfo> spawn = config->CheckIfItemToSpawn()) SpawnItem(*spawn);
}

EX_Character* EX_Expressions::SpawnItem(const ItemSpawnInfo& spawn) {
  const auto nSpot = static_cast<std::size_t>(spawn.nSpotId);
  const auto nCurve = static_cast<std::size_t>(spawn.nComeInCurve);
  // The sign is tested before the index is used, because a negative id cast to an unsigned type
  // would turn into a huge number.
  EX_MoveConfig* spot = spawn.nSpotId >= 0 && nSpot < m_hideSpotArray.size() ? m_hideSpotArray[nSpot].Get() : nullptr;
  if (spot == nullptr || spawn.nComeInCurve < 0 || nCurve >= m_apparitionAnimationDataArray.size()) {
    engine::LogError("EX_Expressions: no hiding spot " + std::to_string(spawn.nSpotId) + " or arrival curve " +
                     std::to_string(spawn.nComeInCurve) + " for a character");
    return nullptr;
  }
  engine::GameObject* root = m_itemRoot.Get();
  // The character starts at the hidden point, so it is not seen out of place before its first
  // update; the depth is the controller's.
  const engine::Vector3 vLocal{spot->m_vStartPoint.x, spot->m_vStartPoint.y, transform().position().z};
  EX_Character* item = m_itemPool.GetInstance(vLocal, root != nullptr ? &root->transform() : nullptr);
  // The pool may have nothing to give; that character is then left out and the round goes on.
  if (item == nullptr) return nullptr;
  // The spawn entry travels along whole, as the character takes its appear, idle and disappear
  // times from it.
  item->Setup(GenerateSpriteArrayFromMask(spawn.nExpressionMask), spawn.nExpressionMask,
              m_apparitionAnimationDataArray[nCurve].m_translationCurve, *spot, spawn,
              Bound(*this, [](EX_Expressions& g, EX_Character& c) { g.DeleteItem(c); }),
              Bound(*this, [](EX_Expressions& g, EX_Character& c) { return g.OnItemPress(c); }));
  return item;
}

void EX_Expressions::DeleteItem(EX_Character& item) { m_itemPool.PoolObject(&item); }

// --- Scoring ------------------------------------------------------------------------------------

bool EX_Expressions::OnItemPress(EX_Character& item) {
  // Characters are already visible during the warm-up, so a touch can arrive before play.
  // Returning false leaves the character open for a later tap.
  if (m_miniGameState != MiniGameState::playing) return false;
  const EX_NetworkConfig* config = m_networkConfig.Get();
  const int nWanted = config != nullptr ? static_cast<int>(config->goodExpressionArray().size()) : 0;
  // All wanted faces are passed as the count, so any of them is accepted, whichever slot it
  // belongs to.
  if (config != nullptr && config->IsGood(item.nExpressionMask(), nWanted)) {
    ComputeAndAddPointForItem(item);
    if (ExpressionsHud* hud = m_hud.Get()) hud->PlaySpotGoodAnim(item.nExpressionMask());
    return true;
  }
  AddPoint(false, item.transform().position(), m_nBadPointsLost);
  // A tapped decoy is never handed back to the pool during the round, as the game always did.
  item.BadMove();
  return true;
}

bool EX_Expressions::OnSlotPress(int nExpressionMask, engine::Vector3 vSlotPos) {
  if (m_miniGameState != MiniGameState::playing) return false;
  // Takes the first character in use that wears the slot's face and was not tapped yet. Tapped
  // ones stay among the used instances for the round, so without the bFound test one character
  // could be scored again and again.
  for (const auto& ref : m_itemPool.UsedInstanceArray()) {
    EX_Character* item = ref.Get();
    if (item == nullptr || item->bFound() || item->nExpressionMask() != nExpressionMask) continue;
    ComputeAndAddPointForItem(*item);
    return true;
  }
  // No such character is out: the player pays the same price as for a wrong character, shown at
  // the slot because there is no character to show it at.
  AddPoint(false, vSlotPos, m_nBadPointsLost);
  return false;
}

void EX_Expressions::ComputeAndAddPointForItem(EX_Character& item) {
  // A found character stays as it is until the round ends; it never goes back to the pool.
  item.Found();
  const auto fAge = static_cast<float>(context().time().time() - item.fSetupTimer());
  const float T = m_fTimeToSeeCharacter;
  // The value falls in a straight line with age. With T = 2 s and 100 points to win, a tap after
  // 0.5 s gives (1 - 0.25) * 100 = 75, and from 2 s on it gives 0, because the age is capped at T.
  // Fractions are cut off.
  const auto nPoints = static_cast<int>((1 - std::min(fAge, T) / T) * static_cast<float>(m_nGoodPointsWin));
  AddPoint(true, item.transform().position(), nPoints);
}

// nPoints is an amount, not a signed change: for a bad tap the sign is turned here, so a caller
// passing 50 takes 50 points away.
void EX_Expressions::AddPoint(bool bGood, engine::Vector3 vPos, int nPoints) {
  const auto battle = BattleContext::instance();
  HudManager& hud = *HudManager::instance();
  if (bGood) {
    battle->AddPoint(nPoints, 0);
    hud.SpawnWinScore(vPos, nPoints, "", "");
  } else {
    battle->AddPoint(-nPoints, 0);
    hud.SpawnLoseScore(vPos, -nPoints);
  }
  // The counters exist only after Init has made them.
  if (m_gameStats) ++(*m_gameStats)[bGood ? 0 : 1];
}

// --- Bot ----------------------------------------------------------------------------------------

void EX_Expressions::UpdatePlayerBoot(MV_NetworkPlayer& player) {
  const EX_NetworkConfig* config = m_networkConfig.Get();
  if (m_miniGameState != MiniGameState::playing || config == nullptr) return;
  // Only what is still to come at the start of play is in the plan.
  if (!m_botItemInfoList)
    m_botItemInfoList = config->ComputeItemBotInfo(m_currentBoot.characterAnimationRatioReactionTime,
                                                   m_currentBoot.fRandomGapForReactionTime);
  // Time since the start of play, on the config's clock, which is the scale the plan's times are
  // compared on.
  const float t = config->EngineTime() - config->fGameStartTime();
  // The chance curves run over the share of the round: 15 s into a 60 s game they are read at
  // 0.25.
  const float p = t / static_cast<float>(m_gameData.gameTime);
  const auto g = static_cast<int>(m_currentBoot.goodReactionPercentWithGoodElement.Evaluate(p) * 100);
  const auto b = static_cast<int>(m_currentBoot.goodReactionPercentWithBadElement.Evaluate(p) * 100);
  std::vector<ItemBotInfo>& plan = *m_botItemInfoList;
  std::size_t index = 0;
  while (index < plan.size()) {
    const ItemBotInfo& e = plan[index];
    // Ending the loop here relies on the plan being in order of spawn time: once one character is
    // still to come, so are those after it.
    if (!(t > e.fSpawnTime)) break;
    // The character is out but the bot has not reacted yet. The entry stays, and the search goes
    // on, because a later character may have an earlier reaction time.
    if (!(t > e.fIATime)) {
      ++index;
      continue;
    }
    // Drawn once per entry, in the frame its reaction falls due, and the entry is removed
    // afterwards whatever the outcome.
    const int r = context().random().Range(0, 100);
    if (e.bGood) {
      if (r <= g) {
        // Points fall over the character's visible time down to 0; a reaction in the frame after
        // it hid is worth nothing rather than a loss.
        const float fLeft = 1 - (t - e.fSpawnTime) / (e.fEndTime - e.fSpawnTime);
        // For a character visible from 10 s to 14 s, a reaction at 11 s leaves 0.75 of the value,
        // so 40 points to win become 30.
        player.AddLocalCurrentScore(
            std::max(0, static_cast<int>(fLeft * static_cast<float>(m_currentBoot.m_nGoodActionPointWin))));
      }
    } else if (r > b) {
      // The curve gives the chance of leaving a decoy alone, so a higher value means fewer
      // mistakes; only a draw above it costs points.
      player.AddLocalCurrentScore(-m_nBadPointsLost);
    }
    // Erasing moves the next entry to this index, so the index must not advance here. The
    // reference e is no longer valid after this.
    plan.erase(plan.begin() + static_cast<std::ptrdiff_t>(index));
  }
}
