#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"

class qvLanguageManager;

// Binds a displayed text to the language manager: shows the text of its key in the current
// language (in capitals when forced) and shows it again after every language switch, when the
// component starts and whenever it is enabled again.
class qvLocalizedTextBase : public engine::Component {
 public:
  using OnTranslationUpdated = std::function<void(const std::string&)>;

  // Given the new text after every refresh.
  OnTranslationUpdated m_onTranslationUpdatedCbk;
  // Scene values: the key (empty for a label without key) and the capitals flag.
  std::string m_sTextID;
  bool m_bForceUpperCase = false;

  void Init(const std::string& sCurrentTextInTextComponent);
  void UpdateText();
  void SetText(const std::string& sText);
  void SetTextId(const std::string& sTextId);

  bool hasLocalizationKey() const { return !m_sTextID.empty(); }
  const std::string& text() const { return m_sText; }
  const std::string& textID() const { return m_sTextID; }

  // Upper case as the invariant culture writes it (accented Latin, Greek and Cyrillic letters too).
  static std::string ToUpperInvariant(const std::string& sText);

 protected:
  virtual void OnRelease();
  virtual void UpdateTextComponent() = 0;

  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;

  std::string m_sText;

 private:
  std::weak_ptr<qvLanguageManager> m_manager;
  engine::EventToken m_token;
  bool m_bFreshlyInitialised = false;
};
