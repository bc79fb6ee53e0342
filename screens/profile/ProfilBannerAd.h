#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"

namespace engine {
class Animator;
class GameObject;
namespace ui {
class Image;
}  // namespace ui
}  // namespace engine

// The profile's banner of what the shop sells: the blasons and emotes on sale, then the weekly
// ones, one picture at a time, round and round; hidden while nothing is on sale and during a
// tutorial step.
class ProfilBannerAd : public engine::Component, public IScreenContract {
 public:
  static constexpr const char* kVisibleBool = "ProfilAd_visible";
  static constexpr int kListCount = 4;

  bool ComputeNextItemToShow();
  void CheckNextItemToShow();

  int nListId() const { return m_nListId; }
  int nItemId() const { return m_nItemId; }
  const engine::Animator* animator() const { return m_animator.Get(); }
  const engine::ui::Image* itemImage() const { return m_itemImage.Get(); }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;

 private:
  engine::Ref<engine::Animator> m_animator;
  float m_fItemShowTime = 0.5f;
  engine::Ref<engine::ui::Image> m_itemImage;
  // 0 blasons on sale, 1 emotes on sale, 2 weekly blasons, 3 weekly emotes.
  std::array<std::vector<std::string>, kListCount> m_items;
  int m_nListId = 0;
  int m_nItemId = -1;
  float m_fTimer = 0;
};
