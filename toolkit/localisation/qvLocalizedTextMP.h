#pragma once

#include "engine/Object.h"
#include "engine/ui/Text.h"
#include "toolkit/localisation/qvLocalizedTextBase.h"

// A localised label on the rich-text label of its object.
class qvLocalizedTextMP : public qvLocalizedTextBase {
 protected:
  void Awake() override;
  void UpdateTextComponent() override;
  void OnRelease() override;

 private:
  engine::Ref<engine::ui::RichTextLabel> m_textComponent;
};
