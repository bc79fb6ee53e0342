#pragma once

#include "engine/Object.h"
#include "engine/ui/Text.h"
#include "toolkit/localisation/qvLocalizedTextBase.h"

// A localised label on the UI toolkit's plain text element of its object.
class qvLocalizedText : public qvLocalizedTextBase {
 protected:
  void Awake() override;
  void UpdateTextComponent() override;
  void OnRelease() override;

 private:
  engine::Ref<engine::ui::Text> m_textComponent;
};
