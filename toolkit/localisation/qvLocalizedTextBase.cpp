#include "toolkit/localisation/qvLocalizedTextBase.h"

#include "engine/Object.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvUtf16.h"

namespace {

char32_t UpperInvariant(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c < 0xE0) return c;
  if (c <= 0xFE) return c == 0xF7 ? c : c - 0x20;  // Latin-1 letters, the division sign aside
  if (c == 0xFF) return 0x178;
  if (c == 0x131 || c == 0x17F) return c == 0x131 ? 'I' : 'S';  // dotless i, long s
  // Latin Extended-A runs capital, small in pairs (odd-started in two stretches); two letters have no capital.
  if (c >= 0x100 && c <= 0x17E && c != 0x138 && c != 0x149) {
    const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    return (oddPairs ? c % 2 == 0 : c % 2 == 1) ? c - 1 : c;
  }
  if (c >= 0x3B1 && c <= 0x3CB) return c == 0x3C2 ? 0x3A3 : c - 0x20;  // Greek, final sigma too
  if (c >= 0x3AC && c <= 0x3AF) return c == 0x3AC ? 0x386 : c - 0x25;  // Greek with tonos
  if (c >= 0x3CC && c <= 0x3CE) return c == 0x3CC ? 0x38C : c - 0x3F;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;  // Cyrillic
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

}  // namespace

std::string qvLocalizedTextBase::ToUpperInvariant(const std::string& sText) {
  std::string out;
  out.reserve(sText.size());
  std::size_t i = 0;
  while (i < sText.size()) qvUtf16::AppendUtf8(out, UpperInvariant(qvUtf16::DecodeUtf8(sText, i)));
  return out;
}

void qvLocalizedTextBase::Init(const std::string& sCurrentTextInTextComponent) {
  m_sText = sCurrentTextInTextComponent;
  if (m_manager.expired()) {
    std::shared_ptr<qvLanguageManager> manager = qvLanguageManager::instance();
    m_manager = manager;
    m_token = manager->m_onLanguageChangedEvent.Add([self = engine::Ref<qvLocalizedTextBase>(this)] {
      if (self) self->UpdateText();
    });
  }
  UpdateText();
  m_bFreshlyInitialised = true;
}

void qvLocalizedTextBase::UpdateText() {
  if (hasLocalizationKey()) m_sText = qvLanguageManager::instance()->GetString(m_sTextID);
  if (m_bForceUpperCase) m_sText = ToUpperInvariant(m_sText);
  UpdateTextComponent();
  if (m_onTranslationUpdatedCbk) m_onTranslationUpdatedCbk(m_sText);
}

void qvLocalizedTextBase::SetText(const std::string& sText) {
  if (!hasLocalizationKey() && sText == m_sText) return;
  m_sText = sText;
  m_sTextID.clear();
  UpdateText();
}

void qvLocalizedTextBase::SetTextId(const std::string& sTextId) {
  if (sTextId == m_sTextID) return;
  m_sTextID = sTextId;
  m_sText = sTextId;
  UpdateText();
}

void qvLocalizedTextBase::Start() { UpdateText(); }

void qvLocalizedTextBase::OnEnable() {
  // Waking has just refreshed it; later enables catch up with switches made while it was hidden.
  if (!m_bFreshlyInitialised) UpdateText();
  m_bFreshlyInitialised = false;
}

void qvLocalizedTextBase::OnDestroy() { OnRelease(); }

void qvLocalizedTextBase::OnRelease() {
  // Only the manager it joined, and only while that one still lives: nothing is created here.
  if (std::shared_ptr<qvLanguageManager> manager = m_manager.lock()) manager->m_onLanguageChangedEvent.Remove(m_token);
  m_manager.reset();
}
