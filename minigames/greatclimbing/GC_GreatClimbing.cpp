/*
 * Runs a climbing round: the player holds grips and drags the camera up a wall that is generated
 * around the view. Awake sets up the pools, the records and the bot, then either builds the wall
 * from the spawned configuration or searches for the configuration and asks the host for its
 * record. During play, UpdateGamePlay first settles which fingers still hold, then moves or drops
 * the camera, which refreshes the visible cells and the score. The greatest height reached gives
 * the points, so falling costs time but no points. Clean returns the camera and destroys the wall.
 */
#include "minigames/greatclimbing/GC_GreatClimbing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <type_traits>

#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/input/Camera.h"
#include "engine/physics/Physics2DRaycaster.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Sprite.h"
#include "flow/SceneData.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "minigames/framework/MiniGameData.h"

namespace {

using RefreshAsk = GC_NetworkConfig::RefreshAsk;
// Stretches the 0 to 1 fall ramp over the rising quarter of a sine.
constexpr float HALF_PI = 1.5707964f;

// Reads a tuning value from the scene data, with a default for an entry that is not there.
float Value(std::string_view sId, float fDefault) {
  return SceneData::Of(GC_GreatClimbing::SCENE_DATA).Float(sId, fDefault);
}

// For the log only; snprintf cuts a text that is too long for the buffer instead of overrunning
// it.
std::string PointText(float x, float y) {
  char sText[64];
  std::snprintf(sText, sizeof sText, "(%.1f, %.1f)", static_cast<double>(x), static_cast<double>(y));
  return sText;
}

// A callback that reaches the controller only while it exists.
template <class F>
auto Bound(GC_GreatClimbing& game, F call) {
  // The lambda holds a Ref and not a plain pointer, because the configuration and the grips may
  // call back after the controller is gone. In that case the caller gets a default result: 0 for
  // an altitude, an empty optional for a record.
  return [self = engine::Ref<GC_GreatClimbing>(game), call](auto&&... args) {
    using Result = std::invoke_result_t<F, GC_GreatClimbing&, decltype(args)...>;
    if (GC_GreatClimbing* alive = self.Get()) return call(*alive, std::forward<decltype(args)>(args)...);
    return Result();
  };
}

}  // namespace

// --- Templates ----------------------------------------------------------------------------------

void GC_GreatClimbing::Build(engine::GameObject& root) {
  engine::Scene& scene = root.scene();
  engine::GameObject* wallTemplate = scene.Instantiate(GC_WallElement::TEMPLATE, &root.transform(), false);
  engine::GameObject* gripTemplate = scene.Instantiate(GC_Grip::TEMPLATE, &root.transform(), false);
  GC_WallElement* wallPrefab = wallTemplate != nullptr ? wallTemplate->GetComponent<GC_WallElement>() : nullptr;
  // The cell size comes from the wall template, with 1 as the fallback. It is needed before the
  // balancing is loaded, because the distance checks are made against it.
  const float S = wallPrefab != nullptr ? wallPrefab->GetEltSize() : 1;

  auto& balancing = root.AddComponent<GC_Balancing>();
  balancing.LoadResource(S);

  // The wall's cells are placed in its local coordinates, which are the world's.
  engine::GameObject& wallRoot = scene.CreateObject("WallRoot", &root.transform());

  engine::GameObject& eye = scene.CreateObject("GreatClimbingCamera", &root.transform());
  // The camera stands at z -100 and the background at z 50, with the wall at 0 between them.
  eye.transform().SetPosition({Value("Camera.X", 0), Value("Camera.Y", 960), -100});
  eye.AddComponent<engine::Camera>().SetOrthographicSize(Value("Camera.OrthographicSize", 960));
  eye.AddComponent<engine::Physics2DRaycaster>();

  engine::GameObject& background = scene.CreateObject("WallBackground", &root.transform());
  background.transform().SetPosition({0, Value("Camera.Y", 960), 50});
  auto& backgroundRenderer = background.AddComponent<engine::SpriteRenderer>();
  std::shared_ptr<const engine::ui::Sprite> backgroundSprite =
      engine::ui::Sprite::Load("Sprites/GreatClimbing/Background");
  if (!backgroundSprite) backgroundSprite = engine::ui::Sprite::Create("Sprites/GreatClimbing/Background", 1080, 1920);
  backgroundRenderer.SetSprite(std::move(backgroundSprite));

  auto& game = root.AddComponent<GC_GreatClimbing>();
  game.m_miniGameHudPrefab = GreatClimbingHud::TEMPLATE;
  // Each tuning value falls back on the member's own initial value when the scene data does not
  // give it.
  game.m_fFallSpeed = Value("Fall.Speed", game.m_fFallSpeed);
  game.m_fTimeBeforeFall = Value("Fall.TimeBeforeFall", game.m_fTimeBeforeFall);
  game.m_fTimeToReachFallSpeed = Value("Fall.TimeToReachFallSpeed", game.m_fTimeToReachFallSpeed);
  game.m_greatClimbingBalancing = &balancing;
  game.m_wallRoot = &wallRoot;
  game.m_wallBkg = &background;
  game.m_mainCamera = eye.GetComponent<engine::Camera>();
  if (wallPrefab != nullptr) game.m_wallPrefab = wallPrefab;
  if (gripTemplate != nullptr) game.m_gripPrefab = gripTemplate->GetComponent<GC_Grip>();
}

// Registers the templates of the game, its HUD, its configuration, its wall cells and its grips.
// Build instantiates the wall and grip templates by name, so they have to be registered before a
// game is built.
void RegisterGreatClimbingContent(engine::Catalogue& catalogue) {
  catalogue.RegisterPrefab(GC_GreatClimbing::TEMPLATE, &GC_GreatClimbing::Build);
  catalogue.RegisterPrefab(GreatClimbingHud::TEMPLATE, &GreatClimbingHud::Build);
  GC_NetworkConfig::RegisterTemplates(catalogue);
  GC_WallElement::RegisterTemplates(catalogue);
  GC_Grip::RegisterTemplates(catalogue);
}

// --- Creation -----------------------------------------------------------------------------------

void GC_GreatClimbing::Awake() {
  engine::Transform* wallRoot = m_wallRoot ? &m_wallRoot->transform() : nullptr;
  // Both pools put their objects under the wall root, whose local coordinates GenerateWall uses to
  // place cells.
  m_wallPool.Init(m_wallPrefab.Get(), POOL_SIZE, wallRoot);
  m_gripPool.Init(m_gripPrefab.Get(), POOL_SIZE, wallRoot);
  // The points for one metre climbed; ManageScroll multiplies the greatest height by it.
  m_nMeterPointsWin = ComputeGoodActionPoints(MiniGames::GreatClimbing);

  if (engine::Transform* eye = CameraTransform()) {
    // This position is the floor of all scrolling and the zero of the altitude, and Clean puts the
    // camera back on it.
    m_mainCameraInitialPosition = eye->position();
    // Hung on the camera, the background stays in view however high the player climbs.
    if (engine::GameObject* background = m_wallBkg.Get()) background->transform().SetParent(eye, true);
  }

  const auto battle = BattleContext::instance();
  const GC_Balancing* balancing = m_greatClimbingBalancing.Get();
  const bool bHasRecords =
      balancing != nullptr && !balancing->m_greatClimbingDatas.empty() && !balancing->m_greatClimbingBootDatas.empty();
  if (!bHasRecords) {
    // Without records there is no wall to climb: nobody reports ready and the wait drops the link.
    engine::LogError("GC_GreatClimbing: no great climbing records, the round cannot start");
  } else {
    // Chosen by this player's level. On a client it is provisional: RecoverGameData replaces it
    // with the record of the host's index.
    m_nMiniGameDataSelected = MiniGameBalancingData::GetDataId(balancing->m_greatClimbingDatas,
                                                               PlayerData::instance()->levelInfos().nLevel());
    m_greatClimbingData = balancing->m_greatClimbingDatas[m_nMiniGameDataSelected];
  }
  // Set before the configuration is used, since Init, the altitude function and the cell placement
  // all rely on it.
  m_fWallEltSize = m_wallPrefab ? m_wallPrefab->GetEltSize() : 1;
  m_wallElementDico.clear();
  m_wallTouchList.clear();

  engine::Random& random = context().random();
  if (bHasRecords) {
    const int nBot = MiniGameBootData::GetDataId(balancing->m_greatClimbingBootDatas, battle->botDifficulty());
    m_currentBoot = balancing->m_greatClimbingBootDatas[static_cast<std::size_t>(nBot)];
  }
  m_currentBoot.ComputeGoodActionPointWin(MiniGames::GreatClimbing);
  // -1 marks the timer as not yet armed; UpdatePlayerBoot tests for it.
  m_fBootNextActionTimer = -1;
  // One final altitude and one curve are drawn for the whole round, so the bot's climb varies
  // between rounds but stays consistent within one.
  m_fBootFinalAltitude = random.Range(m_currentBoot.finalAltitude.x, m_currentBoot.finalAltitude.y);
  // Without records there is no curve to draw; UpdatePlayerBoot checks the index against the list
  // before using it.
  m_nBootAnimCurveSelected = random.Range(0, static_cast<int>(m_currentBoot.altEvolution.size()));

  if (bHasRecords) {
    // Getting an object means this device owns the configuration and can build the wall at once;
    // getting none sends it to the search below.
    if (engine::GameObject* object = battle->SpawnElement(m_networkConfigPrefab)) {
      m_networkConfig = object->GetComponent<GC_NetworkConfig>();
      if (GC_NetworkConfig* config = m_networkConfig.Get()) {
        // The handlers are bound before Init and before any cell is asked for, so the
        // configuration can already call back for altitudes.
        SetupNetworkConfigDelegate();
        config->Init(m_greatClimbingData, m_nMiniGameDataSelected, m_fWallEltSize);
        // The first window is centred on column 0 and starts at row 0, as there is no wall below
        // the ground.
        GenerateWall(
            config->GetWallElt(-m_nGeneratedWallOffsetInX, m_nGeneratedWallOffsetInX, 0, m_nGeneratedWallOffsetInY));
        // Reported last, when the wall is standing.
        ReportMiniGameReady();
      } else {
        engine::LogError("GC_GreatClimbing: " + m_networkConfigPrefab + " carries no configuration");
      }
    } else {
      StartRoutine(FindNetworkConfigRoutine());
    }
  }
  m_fTotalFall = 0;
  m_nFlowerKills = 0;
}

engine::Routine GC_GreatClimbing::FindNetworkConfigRoutine() {
  // Looks once a frame until the spawned copy turns up in the scene.
  while (!m_networkConfig) {
    m_networkConfig = context().scene().FindObjectOfType<GC_NetworkConfig>();
    if (!m_networkConfig) co_await engine::NextFrame{};
  }
  // The size and the handlers go in before the request is sent, because the host's answer arrives
  // through those handlers.
  m_networkConfig->fWallEltSize(m_fWallEltSize);
  SetupNetworkConfigDelegate();
  const auto battle = BattleContext::instance();
  if (!battle->AmITheServer())
    if (MV_NetworkPlayer* local = battle->GetPlayer(0))
      local->AskServerToRefresh(static_cast<std::uint8_t>(RefreshAsk::recoverGameData));
}

// Both sides bind the same two handlers: one computes a cell's altitude, the other takes over the
// host's record.
void GC_GreatClimbing::SetupNetworkConfigDelegate() {
  GC_NetworkConfig* config = m_networkConfig.Get();
  if (config == nullptr) return;
  config->computeAltFunc(Bound(*this, [](GC_GreatClimbing& g, int nX, int nY) { return g.ComputeAltFunc(nX, nY); }));
  config->recoverGameData(Bound(*this, [](GC_GreatClimbing& g, int n) { return g.RecoverGameData(n); }));
}

// Runs when the host's record index arrives. It adopts this device's record of that index,
// finishes the configuration with it, builds the first wall window and reports ready. The record
// is also returned to the caller, and an unusable index gives nullopt and changes nothing.
std::optional<GC_GreatClimbingTypes::GreatClimbingData> GC_GreatClimbing::RecoverGameData(int nDataId) {
  const GC_Balancing* balancing = m_greatClimbingBalancing.Get();
  GC_NetworkConfig* config = m_networkConfig.Get();
  // The negative test comes before the cast, which would turn -1 into a huge unsigned index.
  if (balancing == nullptr || config == nullptr || nDataId < 0 ||
      static_cast<std::size_t>(nDataId) >= balancing->m_greatClimbingDatas.size()) {
    engine::LogError("GC_GreatClimbing: no record " + std::to_string(nDataId) + " for the host's level");
    return std::nullopt;
  }
  m_nMiniGameDataSelected = static_cast<std::uint8_t>(nDataId);
  // The round is timed with the host's record.
  m_greatClimbingData = balancing->m_greatClimbingDatas[static_cast<std::size_t>(nDataId)];
  // The configuration has to know the record before it is asked for cells.
  config->InitAfterRecover(m_greatClimbingData);
  GenerateWall(config->GetWallElt(-m_nGeneratedWallOffsetInX, m_nGeneratedWallOffsetInX, 0, m_nGeneratedWallOffsetInY));
  ReportMiniGameReady();
  return m_greatClimbingData;
}

void GC_GreatClimbing::ServerRefreshAsk(int nAskId) {
  // Only the request for the game data is passed on; other request numbers are ignored.
  if (GC_NetworkConfig* config = m_networkConfig.Get())
    if (nAskId == static_cast<int>(RefreshAsk::recoverGameData)) config->ServerRefreshAsk(RefreshAsk::recoverGameData);
}

// Altitude of a cell in metres, reduced by its sideways distance from column 0 and never below 0.
// With cells one metre wide, cell (2, 5) gives 5 - 2 = 3 and cell (4, 3) gives 0.
float GC_GreatClimbing::ComputeAltFunc(int nX, int nY) const {
  const float S = m_fWallEltSize;
  const auto U = static_cast<float>(m_nMeterUnits);
  return std::max(0.0f, S * static_cast<float>(nY) / U - std::abs(S * static_cast<float>(nX) / U));
}

// --- Lifecycle ----------------------------------------------------------------------------------

void GC_GreatClimbing::Init() {
  // The base comes first, because it makes the HUD that is fetched next.
  MiniGame::Init();
  m_hud = HudManager::instance()->GetHud<GreatClimbingHud>(GameHudType::miniGame);
  if (GreatClimbingHud* hud = m_hud.Get()) {
    // -1 blanks the timer until play begins.
    hud->UpdateTime(-1);
    hud->UpdateAltitude(0);
  }
}

void GC_GreatClimbing::Clean() {
  // Undoes the attachment made in Awake, so the background belongs to the controller again.
  if (engine::GameObject* background = m_wallBkg.Get()) background->transform().SetParent(&transform(), true);
  // Cells on screen are out of the pool, so they are destroyed here one by one.
  for (auto& [sKey, ref] : m_wallElementDico)
    if (GC_WallElement* element = ref.Get()) element->gameObject().scene().Destroy(element->gameObject());
  m_wallElementDico.clear();
  m_wallTouchList.clear();
  m_gripPool.Destroy();
  m_wallPool.Destroy();
  if (GC_NetworkConfig* config = m_networkConfig.Get()) context().scene().Destroy(config->gameObject());
  m_networkConfig.Reset();
  if (engine::Transform* eye = CameraTransform()) eye->SetPosition(m_mainCameraInitialPosition);
  MiniGame::Clean();
}

std::optional<MiniGame::StatsDic> GC_GreatClimbing::ComputeStatsDic() {
  // Heights are reported in hundredths of a metre, cut to whole numbers: 2.5 m climbed gives 250.
  const auto U = static_cast<float>(m_nMeterUnits);
  return StatsDic{{0, static_cast<int>(m_nMaxAltitudeReach / U * 100)},
                  {1, static_cast<int>(m_fTotalFall / U * 100)},
                  {2, m_nFlowerKills}};
}

// --- The wall on screen -------------------------------------------------------------------------

void GC_GreatClimbing::GenerateWall(const std::vector<WallEltPtr>& dataList) {
  engine::Transform* wallRoot = m_wallRoot ? &m_wallRoot->transform() : nullptr;
  const float S = m_fWallEltSize;
  // A click does nothing; grips react when the pointer goes down, since climbing is about holding.
  const GC_Grip::PointerDlg onClick = [](engine::ui::PointerEventData&, GC_Grip&) {};
  const GC_Grip::PointerDlg onDown = Bound(
      *this, [](GC_GreatClimbing& g, engine::ui::PointerEventData& e, GC_Grip& grip) { g.OnGripDownDlg(e, grip); });
  const std::function<void()> onObstacle = Bound(*this, [](GC_GreatClimbing& g) { g.OnFlowerHit(); });
  for (const WallEltPtr& data : dataList) {
    // Empty entries are skipped, and so is a cell already on screen, which would otherwise be
    // shown twice.
    if (!data) continue;
    const std::string sKey = CellKey(data->nX, data->nY);
    if (m_wallElementDico.count(sKey) != 0) continue;
    GC_WallElement* element = m_wallPool.GetInstance(wallRoot);
    if (element == nullptr) continue;
    // Columns are centred on x = nX * S, while rows stand on their lower edge: with cells of 200,
    // cell (1, 0) is centred at (200, 100).
    element->transform().SetLocalPosition(
        {S * static_cast<float>(data->nX), S * (static_cast<float>(data->nY) + 0.5f), 0});
    element->Setup(data, m_gripPool, onClick, onDown, onObstacle);
    m_wallElementDico[sKey] = element;
  }
}

// Moves the window of visible cells along with the camera: missing cells are requested, and cells
// left outside go back to the pool. With a sideways offset of 1, a step from column 0 to column 1
// requests column 2 and releases column -1.
void GC_GreatClimbing::CheckAndGenerateNewWallElements(Cell vOld, Cell vNew) {
  // Most scrolling stays inside one cell and needs no work.
  if (vOld == vNew) return;
  std::set<std::string> shown;
  for (const auto& [sKey, element] : m_wallElementDico) shown.insert(sKey);
  std::vector<int> request;
  for (int x = vNew.nX - m_nGeneratedWallOffsetInX; x <= vNew.nX + m_nGeneratedWallOffsetInX; ++x)
    for (int y = std::max(0, vNew.nY - m_nGeneratedWallOffsetInY); y <= vNew.nY + m_nGeneratedWallOffsetInY; ++y) {
      // Erasing does two jobs: it tells whether the cell is already shown, and it leaves in the
      // set only the cells outside the new window.
      if (shown.erase(CellKey(x, y)) != 0) continue;
      // The request is a flat list of x, y pairs, so the two pushes belong together.
      request.push_back(x);
      request.push_back(y);
    }
  // New cells are taken before old ones are returned, so for a moment both are out of the pool.
  if (GC_NetworkConfig* config = m_networkConfig.Get(); config != nullptr && !request.empty())
    GenerateWall(config->GetWallElt(request));
  // The loop runs over a copy of the keys, so erasing from the map is harmless to it.
  for (const std::string& sKey : shown) {
    auto it = m_wallElementDico.find(sKey);
    if (it == m_wallElementDico.end()) continue;
    if (GC_WallElement* element = it->second.Get()) {
      element->Clean();
      m_wallPool.PoolObject(element);
    }
    m_wallElementDico.erase(it);
  }
}

// --- Climbing -----------------------------------------------------------------------------------

engine::Transform* GC_GreatClimbing::CameraTransform() const {
  engine::Camera* eye = m_mainCamera.Get();
  return eye != nullptr ? &eye->transform() : nullptr;
}

engine::Vector3 GC_GreatClimbing::cameraPosition() const {
  const engine::Transform* eye = CameraTransform();
  return eye != nullptr ? eye->position() : engine::Vector3{};
}

GC_GreatClimbingTypes::Cell GC_GreatClimbing::CameraCell() const {
  const engine::Vector3 v = cameraPosition();
  return CellOf(v.x, v.y, m_fWallEltSize);
}

// Divides by the screen size to get a 0 to 1 viewport point, so x = 540 on a 1080 wide screen is
// 0.5. Without a camera the screen point itself is returned.
engine::Vector3 GC_GreatClimbing::TouchWorldPoint(engine::Vector2 vScreen) const {
  const engine::Camera* eye = m_mainCamera.Get();
  if (eye == nullptr) return {vScreen.x, vScreen.y, 0};
  const auto& application = context().application();
  return eye->ViewportToWorldPoint({vScreen.x / static_cast<float>(application.screenWidth()),
                                    vScreen.y / static_cast<float>(application.screenHeight()), 0});
}

const engine::Touch* GC_GreatClimbing::FindTouch(int nFingerId) const {
  for (const engine::Touch& touch : engine::Input::Current().touches())
    if (touch.fingerId == nFingerId) return &touch;
  // Null tells the callers that the finger is no longer on the screen.
  return nullptr;
}

// Finds the finger behind the event by its exact position and records it with the grip and the
// world point it took hold of. New fingers go to the end of the list, so the earliest one still
// holding stays in front as the strong hand.
void GC_GreatClimbing::OnGripDownDlg(engine::ui::PointerEventData& eventData, GC_Grip& grip) {
  for (const engine::Touch& touch : engine::Input::Current().touches()) {
    if (!(touch.position == eventData.position)) continue;
    const engine::Vector3 vWorld = TouchWorldPoint(touch.position);
    engine::LogInfo("OnGripDownDlg! " + PointText(touch.position.x, touch.position.y) + " / " +
                    PointText(vWorld.x, vWorld.y));
    m_wallTouchList.push_back({&grip, touch.fingerId, vWorld});
    grip.SetHold(true);
  }
}

// Drops the fingers that lifted or vanished and releases their grips. Whichever entry ends up
// first leads the scroll.
void GC_GreatClimbing::ManageStrongHand() {
  bool bNewFirst = false;
  for (std::size_t i = 0; i < m_wallTouchList.size();) {
    WallTouch& entry = m_wallTouchList[i];
    const engine::Touch* touch = FindTouch(entry.m_nFingerId);
    const bool bHolding =
        touch != nullptr && (touch->phase == engine::TouchPhase::Began || touch->phase == engine::TouchPhase::Moved ||
                             touch->phase == engine::TouchPhase::Stationary);
    if (!bHolding) {
      if (GC_Grip* grip = entry.m_grip.Get()) grip->SetHold(false);
      m_wallTouchList.erase(m_wallTouchList.begin() + static_cast<std::ptrdiff_t>(i));
      // Stays set through several removals in a row: if the first two of three fingers lift in the
      // same frame, the third becomes the strong hand and has its point renewed.
      if (i == 0) bNewFirst = true;
      // The index stays put, because the next entry has moved into this place.
      continue;
    }
    // The finger that becomes the strong hand holds its point from here: the view does not jump.
    if (i == 0 && bNewFirst) entry.m_vPosition = TouchWorldPoint(touch->position);
    bNewFirst = false;
    ++i;
  }
}

// Moves the camera with the strong hand, or lets it fall when nothing is held, then updates the
// wall and the best height.
void GC_GreatClimbing::ManageScroll() {
  engine::Transform* eye = CameraTransform();
  if (eye == nullptr) return;
  // Taken before any movement, so the change of cell can be seen afterwards.
  const Cell vOld = CameraCell();
  const float fStartY = m_mainCameraInitialPosition.y;
  if (!m_wallTouchList.empty()) {
    // Taking hold ends the fall, and the next release starts its delay afresh.
    m_fFallTime = -1;
    WallTouch& strong = m_wallTouchList.front();
    if (const engine::Touch* touch = FindTouch(strong.m_nFingerId)) {
      const engine::Vector3 W = TouchWorldPoint(touch->position);
      engine::Vector3 d = W - strong.m_vPosition;
      const engine::Vector3 vCamera = eye->position();
      // The view stops exactly at its starting height.
      if (vCamera.y - d.y < fStartY) d.y = vCamera.y - fStartY;
      // The camera moves against the drag: pulling the finger down lifts the view. If the camera
      // is 40 above its start and the drag would lower it by 60, d.y is cut to 40.
      eye->SetPosition(vCamera - d);
      // Read again after the move, because the same screen point now lies over another world
      // point; keeping the old one would count the movement twice.
      strong.m_vPosition = TouchWorldPoint(touch->position);
    }
  } else {
    const auto dt = static_cast<float>(context().time().deltaTime());
    // A negative value means the hand was holding until now, so counting starts with this frame.
    m_fFallTime = m_fFallTime < 0 ? dt : m_fFallTime + dt;
    if (m_fFallTime >= m_fTimeBeforeFall) {
      // A fall that reaches its speed at once when no ramp time is given.
      const float fRamp =
          m_fTimeToReachFallSpeed > 0
              ? std::clamp(m_fFallTime - m_fTimeBeforeFall, 0.0f, m_fTimeToReachFallSpeed) / m_fTimeToReachFallSpeed
              : 1.0f;
      // The fall eases in: halfway through the ramp the speed is sin(0.785), about 0.71 of the
      // full speed.
      const float fSpeed = std::sin(fRamp * HALF_PI) * m_fFallSpeed;
      engine::Vector3 vCamera = eye->position();
      const float fNewY = std::max(fStartY, vCamera.y - dt * fSpeed);
      // Counts the distance really dropped: a step of 8 that is stopped after 5 by the floor adds
      // 5.
      m_fTotalFall += vCamera.y - fNewY;
      vCamera.y = fNewY;
      eye->SetPosition(vCamera);
    }
  }
  CheckAndGenerateNewWallElements(vOld, CameraCell());
  const float fHeight = eye->position().y - fStartY;
  // Only a new greatest height changes the score and the HUD, so climbing back over lost ground
  // earns nothing.
  if (fHeight > m_nMaxAltitudeReach) {
    m_nMaxAltitudeReach = fHeight;
    // With 100 units to a metre and 10 points a metre, a height of 250 units is 2.5 m and 25
    // points.
    const float fMeters = fHeight / static_cast<float>(m_nMeterUnits);
    BattleContext::instance()->SetPoint(static_cast<int>(fMeters * static_cast<float>(m_nMeterPointsWin)), 0);
    if (GreatClimbingHud* hud = m_hud.Get()) hud->UpdateAltitude(fMeters);
  }
}

bool GC_GreatClimbing::UpdateGamePlay() {
  // Lifted fingers have to leave the list first, since ManageScroll treats a non-empty list as a
  // held wall.
  ManageStrongHand();
  ManageScroll();
  const int nLeft = m_greatClimbingData.gameTime - static_cast<int>(context().time().time() - m_fStartTimer);
  // The last second shows 0: with a game time of 30, play goes on at 30.9 s and ends at 31 s.
  if (nLeft < 0) return false;
  if (GreatClimbingHud* hud = m_hud.Get()) hud->UpdateTime(nLeft);
  return true;
}

// --- Bot ----------------------------------------------------------------------------------------

void GC_GreatClimbing::UpdatePlayerBoot(MV_NetworkPlayer& player) {
  if (m_miniGameState != MiniGameState::playing) return;
  const double fNow = context().time().time();
  // The timer limits the bot to one update per period.
  if (!(fNow > m_fBootNextActionTimer)) return;
  // The bot's first call only arms its timer.
  if (m_fBootNextActionTimer != -1 && m_nBootAnimCurveSelected >= 0 &&
      static_cast<std::size_t>(m_nBootAnimCurveSelected) < m_currentBoot.altEvolution.size()) {
    // Share of the round that has passed: 15 s into 30 s gives 0.5.
    const auto u = static_cast<float>((fNow - m_fStartTimer) / m_greatClimbingData.gameTime);
    // Scored like a player, height times points per metre: a curve value of 0.5, a final altitude
    // of 20 and 100 points give 1000.
    const float v = m_currentBoot.altEvolution[static_cast<std::size_t>(m_nBootAnimCurveSelected)].Evaluate(u) *
                    m_fBootFinalAltitude * static_cast<float>(m_currentBoot.m_nGoodActionPointWin);
    // As for the player, only a new best counts, so a dip in the curve does not lower the bot's
    // score.
    if (v > m_fBootMaxScore) {
      m_fBootMaxScore = v;
      player.SetLocalCurrentScore(static_cast<int>(v));
    }
  }
  m_fBootNextActionTimer = fNow + BOOT_UPDATE_PERIOD;
}
