#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"

namespace engine {
class GameObject;
class ParticleSystem;
namespace ui {
class Image;
class RichTextLabel;
}  // namespace ui
}  // namespace engine

// A friend challenges the player to a friendly duel: both blasons, the friend's name, accept or
// refuse. It shows the duel recorded in the battle context, each time it is shown.
class DuelPopup : public engine::Component, public IScreenContract {
 public:
  void AnswerDuel(bool bAccept);
  void Close();

  const engine::ui::RichTextLabel* friendTitle() const { return m_friendTitle.Get(); }
  const engine::ui::Image* blasonImg(std::size_t nIndex) const { return m_blasonsImg.at(nIndex).Get(); }
  const engine::ui::RichTextLabel* playTxt() const { return m_playTxt.Get(); }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  engine::Ref<engine::ui::RichTextLabel> m_friendTitle;
  std::array<engine::Ref<engine::ui::Image>, 2> m_blasonsImg;
  engine::Ref<engine::ui::RichTextLabel> m_playTxt;
  std::array<engine::Ref<engine::ParticleSystem>, 2> m_blasonfxSparkles;
};
