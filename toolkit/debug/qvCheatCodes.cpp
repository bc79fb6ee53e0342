/*
 * Collects typed keys, or text from an on-screen keyboard opened by a touch gesture, and matches
 * them against cheat codes. OnStart lowers the listed codes; while enabled, OnFrame handles the
 * gesture and the keyboard first and then adds new keys to m_sKeys. Both inputs end in
 * TestInputKeys, which invokes m_cheatCodeCbk with a list index or passes a prefix and the rest to
 * the special subscribers. A handled code or a long enough pause empties the typed keys.
 */
#include "toolkit/debug/qvCheatCodes.h"

#include <algorithm>

#include "engine/Context.h"
#include "engine/Guard.h"
#include "engine/debug/DebugInput.h"
#include "toolkit/qvUtf16.h"

using engine::debug::DebugInput;

namespace {

constexpr float kGestureHoldSeconds = 1;
// On a screen 1000 wide the corners reach below 200 and above 800.
constexpr float kCornerFraction = 0.2f;

// Changes ASCII letters only; the bytes of other UTF-8 characters pass through.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

float qvCheatCodes::Now() const { return static_cast<float>(context().time().realtimeSinceStartup()); }

void qvCheatCodes::OnStart() {
  qvComponent::OnStart();
  m_fLastKeyTime = Now();
  for (std::string& code : m_sCodeList) code = Lower(code);
}

void qvCheatCodes::OnFrame() {
  qvComponent::OnFrame();
  // Input counts only when the component was enabled on the previous frame too, so the frame that
  // enables it is skipped.
  const bool bWasEnabled = m_bWasEnabled;
  m_bWasEnabled = m_bIsEnabled;
  if (!bWasEnabled || !m_bIsEnabled) return;

  if (IsMobileKeyboardTriggered()) OpenMobileKeyboard();
  UpdateMobileKeyboard();

  const DebugInput& input = DebugInput::Current();
  if (input.anyKey()) {
    m_fLastKeyTime = Now();
    m_sKeys += Lower(input.inputString());
    if (TestInputKeys(m_sKeys)) m_sKeys.clear();
  } else if (Now() - m_fLastKeyTime > m_fClearDelay) {
    m_sKeys.clear();
  }
}

int qvCheatCodes::GetKeysLength() const { return static_cast<int>(qvUtf16::CountUnits(m_sKeys)); }

bool qvCheatCodes::TestInputKeys(const std::string& sKeys) {
  // The whole text must equal a code: "xgod" does not match "god", and the extra key stays until
  // the pause clears it.
  const auto listed = std::find(m_sCodeList.begin(), m_sCodeList.end(), sKeys);
  if (listed != m_sCodeList.end()) {
    m_cheatCodeCbk.Invoke(static_cast<int>(listed - m_sCodeList.begin()));
    return true;
  }
  // Lengths are compared in UTF-16 units, as in GetKeysLength. With the prefix "lvl" and a total
  // of 5, "lvl12" hands "lvl" and "12" to the subscribers.
  const auto nLength = static_cast<std::int64_t>(qvUtf16::CountUnits(sKeys));
  for (const auto& [sPrefix, nTotalLength] : m_dictSpecialCodes) {
    if (nLength != nTotalLength || !sKeys.starts_with(sPrefix)) continue;
    // A matching code nobody listens to is passed over.
    if (m_specialCheatCodeCbk.empty()) continue;
    return CallSpecialSubscribers(sPrefix, sKeys.substr(sPrefix.size()));
  }
  return false;
}

bool qvCheatCodes::CallSpecialSubscribers(const std::string& sPrefix, const std::string& sRest) {
  bool bHandled = false;
  // Iterates over a copy, since a handler may add or remove subscribers while it runs.
  const auto subscribers = m_specialCheatCodeCbk;
  for (const auto& subscriber : subscribers) {
    bool bResult = false;
    engine::Guarded("Special cheat code handler", [&] { bResult = subscriber.second(sPrefix, sRest); });
    bHandled = bResult || bHandled;
  }
  return bHandled;
}

qvCheatCodes::SpecialToken qvCheatCodes::AddSpecialCheatCodeCbk(SpecialCheatCodeDelegate cbk) {
  m_specialCheatCodeCbk.emplace_back(m_nNextSpecialToken, std::move(cbk));
  return m_nNextSpecialToken++;
}

void qvCheatCodes::RemoveSpecialCheatCodeCbk(SpecialToken token) {
  std::erase_if(m_specialCheatCodeCbk, [token](const auto& entry) { return entry.first == token; });
}

bool qvCheatCodes::IsBottomLeftCornerTouched() const {
  const auto& app = context().application();
  const auto& touches = DebugInput::Current().touches();
  return std::any_of(touches.begin(), touches.end(), [&](const auto& touch) {
    return touch.position.x < kCornerFraction * app.screenWidth() &&
           touch.position.y < kCornerFraction * app.screenHeight();
  });
}

bool qvCheatCodes::IsTopRightCornerTouched() const {
  const auto& app = context().application();
  const auto& touches = DebugInput::Current().touches();
  return std::any_of(touches.begin(), touches.end(), [&](const auto& touch) {
    return touch.position.x > (1 - kCornerFraction) * app.screenWidth() &&
           touch.position.y > (1 - kCornerFraction) * app.screenHeight();
  });
}

bool qvCheatCodes::IsMobileKeyboardTriggered() {
  if (m_tsKeyboard) return false;
  const int nTouches = DebugInput::Current().touchCount();
  const bool bHolds = m_eTriggerMode == TriggerMode::Corners
                          ? nTouches == 2 && IsBottomLeftCornerTouched() && IsTopRightCornerTouched()
                          : nTouches == 3;
  if (!bHolds) {
    m_fTouchesDuration = 0;
    return false;
  }
  // m_fTouchesDuration holds the time at which the touches began, and 0 means that no gesture is
  // running.
  if (m_fTouchesDuration == 0) {
    m_fTouchesDuration = Now();
    return false;
  }
  return Now() - m_fTouchesDuration > kGestureHoldSeconds;
}

void qvCheatCodes::OpenMobileKeyboard() {
  m_tsKeyboard =
      DebugInput::Current().OpenKeyboard("", engine::debug::TouchScreenKeyboardType::Default, false, false, false);
}

void qvCheatCodes::UpdateMobileKeyboard() {
  if (!m_tsKeyboard || m_tsKeyboard->active()) return;
  // A cancelled keyboard is forgotten too, or the gesture could never open another one.
  if (m_tsKeyboard->done()) TestInputKeys(Lower(m_tsKeyboard->text()));
  m_tsKeyboard.reset();
}
