#pragma once

#include "engine/Object.h"
#include "engine/ui/Image.h"
#include "toolkit/localisation/qvLocalizedImageBase.h"

// A localised image on the UI image of its object.
class qvLocalizedImage : public qvLocalizedImageBase {
 protected:
  void Awake() override;
  void UpdateImageComponent() override;
  void OnRelease() override;

 private:
  engine::Ref<engine::ui::Image> m_imageComponent;
};
