#pragma once

#include <functional>
#include <memory>

#include "engine/Component.h"
#include "engine/Object.h"

class PartyInfo;
namespace engine {
class Animator;
class GameObject;
namespace ui {
class Image;
class Sprite;
}  // namespace ui
}  // namespace engine

// The versus intro of a champion battle (HUD vsChampion), one template per special skin; the HUD
// manager makes it again when the skin changes.
class VsChampionHud : public engine::Component {
 public:
  static constexpr const char* kInState = "VersusChampion_in";

  // The party's champion emote ("sEmoticoneId") and the apparition; the callback runs at its end.
  void Init(const PartyInfo& partyInfo, std::function<void()> onEndApparitionDlg);
  void InitSpecialOpponent(std::shared_ptr<const engine::ui::Sprite> oppSprite,
                           std::function<void()> onEndApparitionDlg);
  void OnEndApparition();
  void Disappear();

  const engine::ui::Image* championImg() const { return m_championImg.Get(); }

  // The tree of every skin's template; sName tells the skins apart.
  static void Build(engine::GameObject& root, const std::string& sSkin);

 protected:
  void Awake() override;

 private:
  void Appear(std::shared_ptr<const engine::ui::Sprite> sprite, std::function<void()> onEndApparitionDlg);

  engine::Ref<engine::Animator> m_animator;
  engine::Ref<engine::ui::Image> m_championImg;
  std::function<void()> m_onEndApparitionDlg;
};
