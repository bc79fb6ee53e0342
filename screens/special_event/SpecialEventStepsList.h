#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"

class PartyInfo;
class SpecialEventInfoItem;
namespace engine {
class GameObject;
namespace ui {
class RichTextLabel;
}  // namespace ui
}  // namespace engine

// The panel listing every step of the current party, from the last to the first.
class SpecialEventStepsList : public engine::Component, public IScreenContract {
 public:
  static constexpr const char* kTemplateName = "Popup/SpecialEventStepsList";

  void Setup(const PartyInfo& partyInfo, const std::string& sEventInfoItemPrefab);
  void Close();

  std::vector<SpecialEventInfoItem*> cells() const;
  const engine::ui::RichTextLabel* descLabel() const { return m_descLabel.Get(); }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 private:
  engine::Ref<engine::GameObject> m_listRoot;
  engine::Ref<engine::ui::RichTextLabel> m_descLabel;
};
