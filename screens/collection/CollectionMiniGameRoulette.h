#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/EventData.h"
#include "flow/round/MiniGameCard.h"
#include "screens/ScreenContract.h"

namespace engine {
class GameObject;
}

// The collection screen's carousel: one card per mini-game plus the card of the mini-game to
// come, laid on an arc that the player drags sideways. The card at the top of the arc is the
// selected one. The pointer's movement is measured in canvas units, so a drag moves the cards by
// the same amount whatever the window's size.
class CollectionMiniGameRoulette : public engine::Component,
                                   public engine::ui::IBeginDragHandler,
                                   public engine::ui::IDragHandler,
                                   public engine::ui::IEndDragHandler,
                                   public IScreenContract {
 public:
  static constexpr const char* kTemplateName = "Collection/MiniGameRoulette";
  static constexpr const char* kSceneData = "SceneData/CollectionCarousel";
  static constexpr float kDefaultAngle = 15;
  static constexpr float kDefaultDistance = 100;
  static constexpr float kDefaultSnapDuration = 0.2f;

  // --- Scene values --------------------------------------------------------------------------
  std::string miniGameCardPrefab = MiniGameCard::kTemplate;
  float m_fAngleBetween2Position = kDefaultAngle;
  float m_fDistanceBetween2Position = kDefaultDistance;
  float m_fSnapDuration = kDefaultSnapDuration;
  // A tuning switch: the arc is recomputed and the cards re-laid every frame.
  bool m_bConfigPosAndAngle = false;

  // --- What the collection screen uses -------------------------------------------------------
  void onSelectedCard(std::function<void(int)> cbk) { m_onSelectedCard = std::move(cbk); }
  void canBeMove(bool bCanBeMove) { m_bCanBeMove = bCanBeMove; }
  bool canBeMove() const { return m_bCanBeMove; }
  // Shows the new level on that mini-game's card; an id outside the cards is ignored.
  void UpgradeMiniGame(int nMiniGameId, int nLevel);
  // A mini-game's picture; null for a value that is no mini-game.
  RoundSpritePtr GetMiniGameSprite(int nMiniGame) const;

  // --- Drag events ---------------------------------------------------------------------------
  void OnBeginDrag(engine::ui::PointerEventData& eventData) override;
  void OnDrag(engine::ui::PointerEventData& eventData) override;
  void OnEndDrag(engine::ui::PointerEventData& eventData) override;

  // --- Layout --------------------------------------------------------------------------------
  // The arc's radius and centre from the two geometry values.
  void ComputeGeometry();
  // Places the card at relative place f (0 the top of the arc, positive to the left).
  void SetCardPosition(MiniGameCard& card, float fPosId) const;
  // Every card at its place around the cursor, the nearest drawn on top.
  void UpdateCardsPositions();
  // Moves the cursor by a pointer movement (canvas units) and reports a new selection.
  void MoveCursor(float fDeltaX);

  // Where and how a card stands at relative place f.
  engine::Vector3 CardPosition(float fPosId) const;
  float CardAngle(float fPosId) const;
  static int CardOrder(float fPosId);
  // The card index nearest to the cursor, halves to the even index, modulo the card count.
  static int NearestCard(float fCursor, int nCardCount);

  float distToCenter() const { return m_fDistToCenter; }
  engine::Vector3 center() const { return m_vCenter; }
  float cursorPosition() const { return m_cursorPosition; }
  int selectedCard() const { return m_nSelectedCard; }
  bool bIsSnapping() const;
  int miniGameAvailableMask() const { return m_miniGameAvailableMask; }
  const std::vector<engine::Ref<MiniGameCard>>& miniGameCards() const { return m_miniGameCards; }
  MiniGameCard* Card(int nIndex) const;
  int cardCount() const { return static_cast<int>(m_miniGameCards.size()); }

  std::vector<std::string> MissingFields() const override;

  // The carousel on root: its drag area and the component; the cards are made when it wakes.
  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Init();
  // The pointer's position in canvas units.
  engine::Vector2 CanvasPoint(engine::Vector2 screen) const;
  void StopSnap();
  engine::Routine ReplaceCardRoutine();

  std::function<void(int)> m_onSelectedCard;
  float m_fDistToCenter = 0;
  engine::Vector3 m_vCenter;
  std::vector<engine::Ref<MiniGameCard>> m_miniGameCards;
  float m_cursorPosition = 0;
  int m_nSelectedCard = 0;
  engine::Vector2 m_vDragStartPosition;
  engine::RoutineHandle m_replaceCardRoutine;
  bool m_bCanBeMove = true;
  bool m_bNeedRefresh = false;
  int m_miniGameAvailableMask = 0;
  engine::EventToken m_availableToken;
  bool m_bCreated = false;
};
