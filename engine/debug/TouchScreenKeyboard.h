#pragma once

#include <string>

namespace engine::debug {

enum class TouchScreenKeyboardType {
  Default,
  ASCIICapable,
  NumbersAndPunctuation,
  URL,
  NumberPad,
  PhonePad,
  EmailAddress
};

// The on-screen keyboard of a device. The player (or a test) types into it and closes it; the
// game polls `done` and reads the text.
class TouchScreenKeyboard {
 public:
  enum class Status { Visible, Done, Canceled };

  TouchScreenKeyboard(std::string text, TouchScreenKeyboardType type, bool autocorrection, bool multiline, bool secure)
      : m_sText(std::move(text)),
        m_eType(type),
        m_bAutocorrection(autocorrection),
        m_bMultiline(multiline),
        m_bSecure(secure) {}

  const std::string& text() const { return m_sText; }
  void SetText(std::string text) { m_sText = std::move(text); }
  Status status() const { return m_eStatus; }
  bool done() const { return m_eStatus == Status::Done; }
  bool active() const { return m_eStatus == Status::Visible; }

  TouchScreenKeyboardType type() const { return m_eType; }
  bool autocorrection() const { return m_bAutocorrection; }
  bool multiline() const { return m_bMultiline; }
  bool secure() const { return m_bSecure; }

  // What the player does with it.
  void Submit() { m_eStatus = Status::Done; }
  void Cancel() { m_eStatus = Status::Canceled; }

 private:
  std::string m_sText;
  TouchScreenKeyboardType m_eType;
  bool m_bAutocorrection;
  bool m_bMultiline;
  bool m_bSecure;
  Status m_eStatus = Status::Visible;
};

}  // namespace engine::debug
