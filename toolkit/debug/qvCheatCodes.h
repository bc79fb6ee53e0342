#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Event.h"
#include "engine/debug/TouchScreenKeyboard.h"
#include "toolkit/qvComponent.h"

// Developer cheat-code entry: collects typed characters, or the text of an on-screen keyboard that
// a held touch gesture opens, and reports a listed code (by its index) or a special code (a prefix
// and a total length; its subscribers get the rest of the text). The game registers no
// subscriber, so nothing typed here has an effect of its own.
class qvCheatCodes : public qvComponent {
 public:
  enum class TriggerMode {
    Corners = 0,  // exactly two touches, bottom-left and top-right fifth of the screen, held > 1 s
    Touch3 = 1,   // exactly three touches held > 1 s
  };
  using CheatCodeDelegate = std::function<void(int nCode)>;
  using SpecialCheatCodeDelegate = std::function<bool(const std::string& sLeftCode, const std::string& sRightCode)>;
  using SpecialToken = std::uint64_t;

  // Scene data.
  void SetTriggerMode(TriggerMode eMode) { m_eTriggerMode = eMode; }
  void SetCodeList(std::vector<std::string> sCodeList) { m_sCodeList = std::move(sCodeList); }
  // Prefix and the total length the typed text must have, matched in this order.
  void SetSpecialCodes(std::vector<std::pair<std::string, int>> dictSpecialCodes) {
    m_dictSpecialCodes = std::move(dictSpecialCodes);
  }
  void SetClearDelay(float fDelay) { m_fClearDelay = fDelay; }
  void SetIsEnabled(bool bEnabled) { m_bIsEnabled = bEnabled; }

  bool TestInputKeys(const std::string& sKeys);
  int GetKeysLength() const;

  engine::EventToken SetCheatCodeCbk(CheatCodeDelegate cbk) { return m_cheatCodeCbk.Set(std::move(cbk)); }
  engine::EventToken AddCheatCodeCbk(CheatCodeDelegate cbk) { return m_cheatCodeCbk.Add(std::move(cbk)); }
  void RemoveCheatCodeCbk(engine::EventToken token) { m_cheatCodeCbk.Remove(token); }
  SpecialToken AddSpecialCheatCodeCbk(SpecialCheatCodeDelegate cbk);
  void RemoveSpecialCheatCodeCbk(SpecialToken token);

  bool IsMobileKeyboardTriggered();
  bool IsBottomLeftCornerTouched() const;
  bool IsTopRightCornerTouched() const;
  void OpenMobileKeyboard();
  void UpdateMobileKeyboard();

  const std::vector<std::string>& codeList() const { return m_sCodeList; }
  bool IsKeyboardOpen() const { return m_tsKeyboard != nullptr; }

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  float Now() const;
  bool CallSpecialSubscribers(const std::string& sPrefix, const std::string& sRest);

  TriggerMode m_eTriggerMode = TriggerMode::Corners;
  std::shared_ptr<engine::debug::TouchScreenKeyboard> m_tsKeyboard;
  float m_fTouchesDuration = 0;
  std::string m_sKeys;
  float m_fLastKeyTime = 0;
  engine::Event<int> m_cheatCodeCbk;
  std::vector<std::pair<SpecialToken, SpecialCheatCodeDelegate>> m_specialCheatCodeCbk;
  SpecialToken m_nNextSpecialToken = 1;
  std::vector<std::string> m_sCodeList;
  std::vector<std::pair<std::string, int>> m_dictSpecialCodes;
  float m_fClearDelay = 1;
  bool m_bIsEnabled = true;
  bool m_bWasEnabled = false;
};
