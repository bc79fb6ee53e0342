/*
 * Lays the collection's cards on an arc and turns pointer drags into a selection. One float,
 * m_cursorPosition, drives the layout: a drag or the snap changes it, NearestCard turns it into an
 * index, and UpdateCardsPositions places the cards by their distance to it. Init must run before
 * the first layout, since it makes both the cards and the arc's geometry. The end of a drag starts
 * a routine that brings the cursor onto the selected card, and a new drag stops it. A change in
 * the available mini-games rebuilds the cards at the next enabling, not at once.
 */
#include "screens/collection/CollectionMiniGameRoulette.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "account/game/MiniGames.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/ui/Canvas.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180;

}  // namespace

// --- Layout --------------------------------------------------------------------------------------

void CollectionMiniGameRoulette::ComputeGeometry() {
  // Two neighbours are the ends of a chord, so the radius is half the chord over the sine of half
  // the angle. With the defaults 100 and 15 that is 50 / sin(7.5°), about 383. The angle must not
  // be zero.
  m_fDistToCenter = m_fDistanceBetween2Position * 0.5f / std::sin(m_fAngleBetween2Position * 0.5f * kDegToRad);
  // The top of the arc is the carousel's origin.
  m_vCenter = {0, -m_fDistToCenter, 0};
}

engine::Vector3 CollectionMiniGameRoulette::CardPosition(float fPosId) const {
  // The 90 puts place 0 at the top of the circle. With the defaults, place 1 stands at 105
  // degrees, about (-99, -13), hence to the left and a little lower.
  const float a = (m_fAngleBetween2Position * fPosId + 90) * kDegToRad;
  return {m_vCenter.x + m_fDistToCenter * std::cos(a), m_vCenter.y + m_fDistToCenter * std::sin(a), 0};
}

// Without the 90 of CardPosition, so the card at the top stands upright and its neighbour leans by
// one step.
float CollectionMiniGameRoulette::CardAngle(float fPosId) const { return m_fAngleBetween2Position * fPosId; }

// The top card gets 50, a card one place away on either side 40, and one at 0.25 gets 48, as the
// cast drops the fraction of 2.5.
int CollectionMiniGameRoulette::CardOrder(float fPosId) { return 50 - static_cast<int>(std::fabs(fPosId * 10)); }

int CollectionMiniGameRoulette::NearestCard(float fCursor, int nCardCount) {
  // An empty carousel would otherwise divide by zero in the modulo below.
  if (nCardCount <= 0) return 0;
  // nearbyint rounds halves to the even integer under the default rounding mode.
  const int nNearest = static_cast<int>(std::nearbyint(fCursor));
  // The remainder keeps the sign of its left operand, so the count is added before a second
  // modulo: with 9 cards, -1 becomes 8 and 9 becomes 0.
  return ((nNearest % nCardCount) + nCardCount) % nCardCount;
}

void CollectionMiniGameRoulette::SetCardPosition(MiniGameCard& card, float fPosId) const {
  card.SetPositionAndOrderInLayer(CardPosition(fPosId), CardOrder(fPosId));
  card.SetAngle(CardAngle(fPosId));
}

void CollectionMiniGameRoulette::UpdateCardsPositions() {
  const int n = cardCount();
  struct Placed {
    MiniGameCard* card;
    int nIndex;
    float fAbs;
  };
  std::vector<Placed> placed;
  placed.reserve(m_miniGameCards.size());
  // Half the loop: with 9 cards it is 4, so four cards fit on each side of a cursor that stands on
  // a card.
  const float fHalf = static_cast<float>(n - 1) / 2;
  for (int k = 0; k < n; ++k) {
    MiniGameCard* card = Card(k);
    // An empty slot still counts in n, so the other cards keep their places.
    if (card == nullptr) continue;
    // The cards form a loop centred on the cursor.
    float f = static_cast<float>(k) - m_cursorPosition;
    // With 9 cards and the cursor at 0, card 8 goes from 8 to -1, just right of the top. The
    // second test reads the result of the first: 4.25 becomes -4.75, then 4.25 again, so places
    // run from -fHalf to just under fHalf + 1.
    if (f > fHalf) f -= static_cast<float>(n);
    if (f < -fHalf) f += static_cast<float>(n);
    SetCardPosition(*card, f);
    placed.push_back({card, k, std::fabs(f)});
  }
  // Without their own canvases the cards draw in sibling order: the farthest goes first, and of
  // two at the same distance the lower index ends above.
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    if (a.fAbs != b.fAbs) return a.fAbs > b.fAbs;
    return a.nIndex > b.nIndex;
  });
  // Each call moves its card behind all its siblings, so the last one in the list, the nearest to
  // the cursor, is drawn on top.
  for (const Placed& p : placed) p.card->transform().SetAsLastSibling();
}

// --- Cards ---------------------------------------------------------------------------------------

MiniGameCard* CollectionMiniGameRoulette::Card(int nIndex) const {
  // Callers may pass an unchecked index, such as a mini-game id, and test the result for null.
  if (nIndex < 0 || nIndex >= cardCount()) return nullptr;
  return m_miniGameCards[static_cast<std::size_t>(nIndex)].Get();
}

void CollectionMiniGameRoulette::Init() {
  m_miniGameAvailableMask = PlayerData::instance()->ComputeAvailableMiniGameMask();
  // The old objects must be destroyed while the references to them still exist, before the list is
  // cleared.
  for (auto& card : m_miniGameCards)
    if (card) gameObject().scene().Destroy(card->gameObject());
  m_miniGameCards.clear();
  const int nMiniGames = MiniGameCatalogue::miniGameCount;
  // One turn more than there are mini-games: the last one makes the card of the mini-game to come.
  for (int i = 0; i <= nMiniGames; ++i) {
    engine::GameObject* object = gameObject().scene().Instantiate(miniGameCardPrefab, &transform(), true);
    MiniGameCard* card = object != nullptr ? object->GetComponent<MiniGameCard>() : nullptr;
    if (card == nullptr) {
      // An instance without the card component is removed at once, so it does not stay in the
      // carousel as a stray child.
      if (object != nullptr) gameObject().scene().Destroy(*object);
      continue;
    }
    card->Init(i);
    // The card of the mini-game to come always counts as available.
    card->SetAvailable(i == nMiniGames || (m_miniGameAvailableMask & (1 << i)) != 0);
    card->RemoveCanvas();
    m_miniGameCards.emplace_back(card);
  }
  // Only the arc is computed here; the new cards stay unplaced until the caller runs
  // UpdateCardsPositions.
  ComputeGeometry();
}

void CollectionMiniGameRoulette::UpgradeMiniGame(int nMiniGameId, int nLevel) {
  if (MiniGameCard* card = Card(nMiniGameId)) card->SetLevel(nLevel);
}

RoundSpritePtr CollectionMiniGameRoulette::GetMiniGameSprite(int nMiniGame) const {
  // Any card can supply the picture of any mini-game, so the first one that exists is asked.
  for (const auto& card : m_miniGameCards)
    if (card) return card->GetMiniGameSprite(nMiniGame);
  return nullptr;
}

// --- Lifecycle -----------------------------------------------------------------------------------

void CollectionMiniGameRoulette::Awake() {
  const SceneData& data = SceneData::Of(kSceneData);
  // The geometry values are read before Init, which computes the arc from them. A value absent
  // from the scene data leaves the field as it was.
  m_fAngleBetween2Position = data.Float("Carousel.AngleBetween2Position", m_fAngleBetween2Position);
  m_fDistanceBetween2Position = data.Float("Carousel.DistanceBetween2Position", m_fDistanceBetween2Position);
  m_fSnapDuration = data.Duration("Carousel.SnapDuration", m_fSnapDuration);
  Init();
  m_cursorPosition = 0;
  m_nSelectedCard = 0;
  UpdateCardsPositions();
  // The event only raises a flag; OnEnable does the rebuild, so the cards are not replaced under a
  // drag in progress.
  m_availableToken = PlayerData::instance()->m_onMiniGameAvailableChange.Add(*this, [this] { m_bNeedRefresh = true; });
  m_bCreated = true;
}

void CollectionMiniGameRoulette::OnEnable() {
  // Before Awake has finished there is nothing to rebuild, and without a change the existing cards
  // are kept.
  if (!m_bCreated || !m_bNeedRefresh) return;
  // Cursor and selection stay where the player left them.
  Init();
  UpdateCardsPositions();
  m_bNeedRefresh = false;
}

void CollectionMiniGameRoulette::Update() {
  if (!m_bConfigPosAndAngle) return;
  ComputeGeometry();
  UpdateCardsPositions();
}

void CollectionMiniGameRoulette::OnDestroy() {
  PlayerData::instance()->m_onMiniGameAvailableChange.Remove(m_availableToken);
}

// --- Drag ----------------------------------------------------------------------------------------

engine::Vector2 CollectionMiniGameRoulette::CanvasPoint(engine::Vector2 screen) const {
  auto* canvas = const_cast<engine::GameObject&>(gameObject()).GetComponentInParent<engine::ui::Canvas>();
  if (canvas == nullptr) return screen;
  const engine::Vector3 world = canvas->ScreenToWorldPoint(screen);
  return {world.x, world.y};
}

void CollectionMiniGameRoulette::StopSnap() {
  // The handle is cleared as well, so a second call finds nothing to stop.
  if (m_replaceCardRoutine) StopRoutine(m_replaceCardRoutine);
  m_replaceCardRoutine = {};
}

bool CollectionMiniGameRoulette::bIsSnapping() const {
  return m_replaceCardRoutine && context().routines().IsRunning(m_replaceCardRoutine);
}

void CollectionMiniGameRoulette::OnBeginDrag(engine::ui::PointerEventData& eventData) {
  if (!m_bCanBeMove) return;
  // A snap still running would write m_cursorPosition each frame, against the drag.
  StopSnap();
  // From the press, so that the whole movement counts, the part before the drag began included.
  m_vDragStartPosition = CanvasPoint(eventData.pressPosition);
}

void CollectionMiniGameRoulette::OnDrag(engine::ui::PointerEventData& eventData) {
  if (!m_bCanBeMove) return;
  const engine::Vector2 vPoint = CanvasPoint(eventData.position);
  const float fDeltaX = vPoint.x - m_vDragStartPosition.x;
  // The start follows the pointer, so each event counts only the movement since the one before.
  m_vDragStartPosition = vPoint;
  MoveCursor(fDeltaX);
}

void CollectionMiniGameRoulette::MoveCursor(float fDeltaX) {
  const int n = cardCount();
  if (n == 0 || m_fDistanceBetween2Position == 0) return;
  // The factor 2 makes the cursor run ahead of the pointer: at a distance of 100, a movement of 50
  // units passes a whole card.
  m_cursorPosition += fDeltaX * 2 / m_fDistanceBetween2Position;
  const auto fCount = static_cast<float>(n);
  // The cursor is brought back into the loop: with 9 cards, -0.5 becomes 8.5. A cursor of exactly
  // 9 stays and selects card 0.
  if (m_cursorPosition < 0) m_cursorPosition += fCount;
  if (m_cursorPosition > fCount) m_cursorPosition -= fCount;
  const int nSelected = NearestCard(m_cursorPosition, n);
  if (nSelected != m_nSelectedCard) {
    m_nSelectedCard = nSelected;
    // The call goes through a copy, so the callback may set another one through onSelectedCard
    // without destroying the function that is running.
    if (const auto cbk = m_onSelectedCard) cbk(nSelected);
  }
  UpdateCardsPositions();
}

void CollectionMiniGameRoulette::OnEndDrag(engine::ui::PointerEventData&) {
  if (!m_bCanBeMove) return;
  StopSnap();
  m_replaceCardRoutine = StartRoutine(ReplaceCardRoutine());
}

engine::Routine CollectionMiniGameRoulette::ReplaceCardRoutine() {
  const float fFrom = m_cursorPosition;
  // The target can be the card count itself: with 9 cards, 8.6 runs to 9 rather than back across
  // the loop to 0, while the selected card is already 0.
  const float fTo = std::nearbyint(m_cursorPosition);
  const float fDuration = m_fSnapDuration;
  double fElapsed = 0;
  // A duration of zero skips the loop, and the cursor lands on the selected card at once.
  while (fElapsed < fDuration) {
    m_cursorPosition = fFrom + static_cast<float>(fElapsed / fDuration) * (fTo - fFrom);
    UpdateCardsPositions();
    co_await engine::NextFrame();
    fElapsed += context().time().deltaTime();
  }
  // The same place as the target, modulo the card count.
  m_cursorPosition = static_cast<float>(m_nSelectedCard);
  UpdateCardsPositions();
  m_replaceCardRoutine = {};
}

// --- Template ------------------------------------------------------------------------------------

void CollectionMiniGameRoulette::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of(kSceneData);
  auto& rect = root.GetComponent<engine::ui::RectTransform>() != nullptr
                   ? *root.GetComponent<engine::ui::RectTransform>()
                   : root.AddComponent<engine::ui::RectTransform>();
  // A default size only; CollectionPopup::Build sets its own on the same rectangle afterwards.
  rect.SetSizeDelta({data.Float("Carousel.DragWidth", 1080), data.Float("Carousel.DragHeight", 620)});
  // The drag area: an invisible image over the whole carousel.
  hud_widgets::AddImage(root, engine::Color{1, 1, 1, 0});
  root.AddComponent<CollectionMiniGameRoulette>();
}

std::vector<std::string> CollectionMiniGameRoulette::MissingFields() const {
  std::vector<std::string> missing;
  // The cards exist only after Init, so the check fails before Awake and also when one of them
  // could not be made.
  if (m_miniGameCards.size() != static_cast<std::size_t>(MiniGameCatalogue::miniGameCount + 1))
    missing.emplace_back("miniGameCards");
  return missing;
}
