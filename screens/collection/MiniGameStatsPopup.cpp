/*
 * Fills, opens and closes the statistics window of one mini-game. Setup empties both boards, then
 * adds one row per statistic by instantiating the line template and handing its StatsLine a
 * translated label and a formatted value. Show activates the window and plays its opening, while
 * Hide only sets a trigger; the window is deactivated later, by an event at the end of the closing
 * animation. Build creates the object tree and the animator controller, whose child names,
 * triggers and events the other methods depend on.
 */
#include "screens/collection/MiniGameStatsPopup.h"

#include <cmath>
#include <cstdlib>

#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"
#include "screens/shop/ShopViews.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

using Board = MiniGameStatsPopup::StatsBoard;
using Global = MiniGameStats::MiniGameGlobalStats;
using StatType = MiniGameStats::MiniGameStatType;

constexpr std::string_view kScreensData = "SceneData/Screens";

}  // namespace

// --- Row -----------------------------------------------------------------------------------------

void StatsLine::Setup(const std::string& sLabel, const std::string& sValue, int nColorId) {
  if (m_label) m_label->SetText(sLabel);
  if (m_value) m_value->SetText(sValue);
  // The texts are already set, so an index outside the array only leaves the row in the colours it
  // had. With two entries, 1 passes while -1 and 2 return here.
  if (nColorId < 0 || static_cast<std::size_t>(nColorId) >= m_colorArray.size()) return;
  const engine::Color color = m_colorArray[static_cast<std::size_t>(nColorId)];
  if (m_label) m_label->SetColor(color);
  if (m_value) m_value->SetColor(color);
}

std::vector<std::string> StatsLine::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_label", m_label);
  RequireField(missing, "m_value", m_value);
  // Two entries are required because MiniGameStatsPopup::Setup passes colour indices 0 and 1.
  RequireField(missing, "m_colorArray", m_colorArray.size() >= 2);
  return missing;
}

void StatsLine::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of(kScreensData);
  const engine::Vector2 vLine{data.Float("StatsLine.Width", 820), data.Float("StatsLine.Height", 70)};
  shop_views::Sized(root, vLine);
  auto& line = root.AddComponent<StatsLine>();
  // Label and value split the row two to one without a gap. For a width of 820 the label is
  // centred at about -137 and about 547 wide, so it runs from -410 to 137; the value then fills
  // 137 to 410.
  line.m_label = &hud_widgets::AddLabel(root, "Label", {-vLine.x / 6, 0}, {vLine.x * 2 / 3, vLine.y});
  line.m_label->SetAlignment(engine::ui::TextAnchor::MiddleLeft);
  line.m_value = &hud_widgets::AddLabel(root, "Value", {vLine.x / 3, 0}, {vLine.x / 3, vLine.y});
  line.m_value->SetAlignment(engine::ui::TextAnchor::MiddleRight);
  // Entry 0 the ordinary rows, entry 1 the highlighted one.
  line.m_colorArray = {engine::Color{0.3f, 0.15f, 0.05f}, engine::Color{0.8f, 0.35f, 0.05f}};
}

// --- Popup ---------------------------------------------------------------------------------------

void MiniGameStatsPopup::Awake() {
  // The closing animation raises this event, and this handler is what finally deactivates the
  // window. Without it a hidden popup would stay active.
  if (m_animator) m_animator->AddEventHandler(kEndHideEvent, *this, [this] { OnEndHideAnim(); });
  // The path has to match the child names given in Build. If the child or its button is not found,
  // no click handler is added and nothing is reported.
  if (auto* back = gameObject().transform().Find("Window/BackButton"))
    if (auto* button = back->gameObject().GetComponent<engine::ui::Button>())
      button->onClick().Add(*this, [this] { Hide(); });
}

void MiniGameStatsPopup::Setup(MiniGames miniGame, std::shared_ptr<const engine::ui::Sprite> miniCardSpr) {
  if (m_miniCardFrame) m_miniCardFrame->SetSprite(std::move(miniCardSpr));
  // Both boards are emptied before the check on the mini-game, so an id that is not a mini-game
  // leaves a title and no rows, never the rows of the previous call.
  for (Board eBoard : qvEnumValueList<Board>)
    if (m_boardTransform[eBoard]) CleanBoard(m_boardTransform[eBoard]->transform());
  // The enumerator's name becomes part of the translation keys: GreatClimbing asks for
  // str_miniGameTitle_GreatClimbing. Renaming an enumerator therefore changes the keys that are
  // looked up.
  const std::string sGame(qvEnumName(miniGame));
  if (m_title) m_title->SetText(qvLanguageManager::instance()->GetString("str_miniGameTitle_" + sGame));
  if (!MiniGameCatalogue::IsMiniGame(static_cast<int>(miniGame))) return;
  const MiniGameStats stats = PlayerData::instance()->GetMiniGameStats(miniGame);
  // The last argument picks the row's colour; games played is the one highlighted row.
  AddLineGlobalStat(stats, Global::gamePlayed, Board::statsBoard, 1);
  AddLineGlobalStat(stats, Global::gameWon, Board::statsBoard, 0);
  AddLineGlobalStat(stats, Global::bestScoreNormal, Board::recordBoard, 0);
  const std::optional<std::vector<std::string>> names = MiniGameStats::GetMiniGameEnumStringArray(miniGame);
  // A mini-game without names for its own counters keeps just the three global rows.
  if (!names) return;
  // The index n is both the place in the name list and the id of the counter, so the order of the
  // names must match the numbering of the counters. Three names give four rows here, since the
  // first counter gets a total and a best.
  for (std::size_t n = 0; n < names->size(); ++n) {
    // The climbing counts centimetres and shows metres.
    const float fMul = miniGame == MiniGames::GreatClimbing && n < 2 ? 0.01f : 1.0f;
    const int nStat = static_cast<int>(n);
    AddDedicatedLine(stats, miniGame, (*names)[n], Board::statsBoard, 0, nStat, StatType::total, fMul);
    if (n == 0) AddDedicatedLine(stats, miniGame, (*names)[n], Board::statsBoard, 0, nStat, StatType::best, fMul);
  }
}

void MiniGameStatsPopup::CleanBoard(engine::Transform& board) {
  // The list is copied first so that the loop does not depend on the transform's own list while
  // rows are being destroyed.
  const std::vector<engine::Transform*> children = board.children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) context().scene().Destroy((*it)->gameObject());
}

// Returns null when the board is unset, the template yields no object, or the object has no
// StatsLine. Both callers then skip the row, so one failure does not stop the rest of the board.
StatsLine* MiniGameStatsPopup::AddLine(StatsBoard eBoard) {
  if (!m_boardTransform[eBoard]) return nullptr;
  engine::GameObject* object = context().scene().Instantiate(m_statLinePrefab, &m_boardTransform[eBoard]->transform());
  return object != nullptr ? object->GetComponent<StatsLine>() : nullptr;
}

void MiniGameStatsPopup::AddLineGlobalStat(const MiniGameStats& stats, MiniGameStats::MiniGameGlobalStats eStat,
                                           StatsBoard eBoard, int nColorId) {
  if (StatsLine* line = AddLine(eBoard))
    line->Setup(qvLanguageManager::instance()->GetString("str_statsGlobal_" + std::string(qvEnumName(eStat))),
                std::to_string(stats.GetGloablStatsValue(eStat)), nColorId);
}

void MiniGameStatsPopup::AddDedicatedLine(const MiniGameStats& stats, MiniGames miniGame, const std::string& sStatName,
                                          StatsBoard eBoard, int nColorId, int nStatId,
                                          MiniGameStats::MiniGameStatType eStatType, float fMul) {
  StatsLine* line = AddLine(eBoard);
  if (line == nullptr) return;
  const int nValue = stats.GetMiniGameStatsValue(nStatId, eStatType);
  // Comparing floats exactly works because Setup passes the literal 1.0f for unscaled counters.
  // These print as plain integers, while a climbing value of 1234 with factor 0.01 becomes 12.34.
  const std::string sValue =
      fMul == 1.0f ? std::to_string(nValue) : FormatScaled(static_cast<double>(nValue) * static_cast<double>(fMul));
  // The key joins mini-game, counter and kind, so the climbing's total ends in _total and its best
  // in _best. Each combination that Setup asks for needs its own translation.
  const std::string sKey =
      "str_stats" + std::string(qvEnumName(miniGame)) + "_" + sStatName + "_" + std::string(qvEnumName(eStatType));
  line->Setup(qvLanguageManager::instance()->GetString(sKey), sValue, nColorId);
}

// Works on whole hundredths, so a rounding carry reaches the integer part: 1.999 becomes 200
// hundredths and prints as 2.00. A value of 0.5 prints as .50 and zero as .00. The sign is taken
// after rounding, so -0.004 prints as .00 without a minus.
std::string MiniGameStatsPopup::FormatScaled(double fValue) {
  // Rounded to hundredths, halves away from zero, as the number format rounds.
  const long long nHundredths = std::llround(fValue * 100.0);
  // The remainder of a negative number is negative in C++ and would give characters below '0', so
  // the digits come from the absolute value. For -7 hundredths the whole part is 0 and the
  // fraction 7, which prints as -.07.
  const long long nAbs = std::llabs(nHundredths);
  const long long nWhole = nAbs / 100;
  const long long nFraction = nAbs % 100;
  std::string sText = nHundredths < 0 ? "-" : "";
  if (nWhole != 0) sText += std::to_string(nWhole);
  sText += '.';
  sText += static_cast<char>('0' + nFraction / 10);
  sText += static_cast<char>('0' + nFraction % 10);
  return sText;
}

void MiniGameStatsPopup::Show() {
  // The previous hide left the object inactive, so it is activated before the animation is played.
  gameObject().SetActive(true);
  // The controller has no transition out of the closing state, so reopening has to play the
  // opening state directly.
  if (m_animator) m_animator->Play(kOpenState);
}

// Returns at once while the window is still visible; it goes inactive only when the closing
// animation ends. Without an animator this does nothing.
void MiniGameStatsPopup::Hide() {
  if (m_animator) m_animator->SetTrigger(kBackTrigger);
}

void MiniGameStatsPopup::OnEndHideAnim() { gameObject().SetActive(false); }

std::vector<StatsLine*> MiniGameStatsPopup::Lines(StatsBoard eBoard) const {
  std::vector<StatsLine*> lines;
  if (!m_boardTransform[eBoard]) return lines;
  // After a repeated Setup a board can still list old rows that await destruction beside the new
  // ones. The filter leaves those out, along with any child that is not a StatsLine.
  for (engine::Transform* child : m_boardTransform[eBoard]->transform().children())
    if (!child->gameObject().IsPendingDestroyInHierarchy())
      if (auto* line = child->gameObject().GetComponent<StatsLine>()) lines.push_back(line);
  return lines;
}

std::vector<std::string> MiniGameStatsPopup::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_title", m_title);
  // Both boards report under the same name, so the result can contain it twice.
  for (Board eBoard : qvEnumValueList<Board>) RequireField(missing, "m_boardTransform", m_boardTransform[eBoard]);
  RequireField(missing, "m_statLinePrefab", !m_statLinePrefab.empty());
  RequireField(missing, "m_miniCardFrame", m_miniCardFrame);
  RequireField(missing, "m_animator", m_animator);
  return missing;
}

void MiniGameStatsPopup::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of(kScreensData);
  const engine::Vector2 vWindow{data.Float("MiniGameStatsPopup.Width", 920),
                                data.Float("MiniGameStatsPopup.Height", 1300)};
  hud_widgets::Stretch(root);
  // A full-screen backing: the collection under the statistics takes no taps.
  hud_widgets::AddImage(root, engine::Color{0, 0, 0, 0.5f});
  engine::GameObject& window = hud_widgets::Child(root, "Window", {0, 0}, vWindow);
  hud_widgets::AddImage(window);
  auto& popup = root.AddComponent<MiniGameStatsPopup>();
  popup.m_title = &hud_widgets::AddLabel(window, "Title", {0, vWindow.y / 2 - 80}, {vWindow.x - 280, 110});
  engine::GameObject& card = hud_widgets::Child(window, "Card", {0, vWindow.y / 2 - 300}, {260, 260});
  popup.m_miniCardFrame = &hud_widgets::AddImage(card);
  const std::pair<Board, const char*> boards[] = {{Board::statsBoard, "StatsBoard"},
                                                  {Board::recordBoard, "RecordBoard"}};
  const float fBoardHeight = data.Float("MiniGameStatsPopup.BoardHeight", 420);
  float fY = vWindow.y / 2 - 480 - fBoardHeight / 2;
  for (const auto& [eBoard, sName] : boards) {
    engine::GameObject& board = hud_widgets::Child(window, sName, {0, fY}, {vWindow.x - 60, fBoardHeight});
    auto& layout = board.AddComponent<engine::ui::VerticalLayoutGroup>();
    layout.SetChildAlignment(engine::ui::TextAnchor::UpperCenter);
    // Without forced expansion a few rows stay packed at the top of the board instead of spreading
    // over its height.
    layout.SetChildForceExpand(false, false);
    layout.SetSpacing(data.Float("MiniGameStatsPopup.LineSpacing", 10));
    popup.m_boardTransform[eBoard] = &board;
    fY -= fBoardHeight + 20;
  }
  auto& back = hud_widgets::AddButton(window, "BackButton", {0, -vWindow.y / 2 + 90}, {360, 120});
  hud_widgets::AddLabel(back.gameObject(), "Label", {0, 0}, {350, 110})
      .SetText(qvLanguageManager::instance()->GetString("str_stats_back"));
  const float fOpen = data.Duration("MiniGameStatsPopup.Open", 0.3f);
  const float fClose = data.Duration("MiniGameStatsPopup.Close", 0.25f);
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddTrigger(kBackTrigger);
  controller->AddState(kOpenState, fOpen);
  controller->AddState("Opened");
  // The event sits at the very end of the state, so the closing animation plays in full before the
  // window is deactivated.
  controller->AddState("Record_close", fClose).AddEvent(fClose, kEndHideEvent);
  controller->AddTransition(kOpenState, "Opened").AtEnd();
  // The trigger is accepted during the opening as well as after it, so an early press on the back
  // button closes the window without waiting.
  controller->AddTransition(kOpenState, "Record_close").When(kBackTrigger);
  controller->AddTransition("Opened", "Record_close").When(kBackTrigger);
  popup.m_animator = &hud_widgets::AddAnimator(root, controller);
}
