#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"

namespace engine {
class GameObject;
class ParticleSystem;
namespace ui {
class Button;
class Image;
class Outline;
class Text;
}  // namespace ui
}  // namespace engine

// One cell of a profile tab: an owned piece (its id as key) or an empty place ("" key) for a
// piece still to collect. A tap on an owned cell hands its key to the tab.
class ProfilTabItem : public engine::Component, public IScreenContract {
 public:
  const std::string& sKey() const { return m_sKey; }
  void onButtonClick(std::function<void(const std::string&)> cbk) { m_onButtonClick = std::move(cbk); }
  void OnButtonClick();
  void SetInteractable(bool bInteractable);
  engine::ui::Button* button() const { return m_button.Get(); }

  std::vector<std::string> MissingFields() const override { return {}; }

 protected:
  void Awake() override;
  // Key and button of a cell: interactable exactly when it holds a piece.
  void SetKey(std::string sKey);

  engine::Ref<engine::ui::Button> m_button;
  std::string m_sKey;
  std::function<void(const std::string&)> m_onButtonClick;
};

class BlasonTabItem : public ProfilTabItem {
 public:
  static constexpr const char* kTemplateName = "Profil/BlasonTabItem";

  void Init(const std::string& sId);
  void InitNotOwned();
  void SetSelected(bool bSelected);

  const engine::ui::Image* blasonImage() const { return m_blasonImage.Get(); }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 private:
  engine::Ref<engine::ui::Image> m_blasonImage;
  engine::Ref<engine::ParticleSystem> m_blasonfxSparkles;
};

class TitleTabItem : public ProfilTabItem {
 public:
  static constexpr const char* kTemplateName = "Profil/TitleTabItem";
  // Entry 0 the background's colour, entry 1 the label's.
  using ColorPair = std::array<engine::Color, 2>;

  void Init(const std::string& sId);
  void InitNotOwned(const std::string& sId);
  void SetSelected(bool bSelected);

  const engine::ui::Text* titleLabel() const { return m_titleLabel.Get(); }
  const engine::ui::Image* bkgImage() const { return m_bkgImage.Get(); }
  const ColorPair& selectedColor() const { return m_selectedColor; }
  const ColorPair& classicColor() const { return m_classicColor; }
  const ColorPair& disableColor() const { return m_disableColor; }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 private:
  void Paint(const ColorPair& colors);

  engine::Ref<engine::ui::Text> m_titleLabel;
  engine::Ref<engine::ui::Image> m_bkgImage;
  ColorPair m_selectedColor{};
  ColorPair m_classicColor{};
  ColorPair m_disableColor{};
};

class EmoticoneTabItem : public ProfilTabItem {
 public:
  static constexpr const char* kTemplateName = "Profil/EmoticoneTabItem";

  void Init(const std::string& sId);
  void InitNotOwned(const std::string& sId);
  void SetSelected(bool bSelected);
  // Marked: the outline and the selected image are on.
  bool IsMarked() const;

  const engine::ui::Image* emoticoneImage() const { return m_emoticoneImage.Get(); }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 private:
  engine::Ref<engine::ui::Image> m_emoticoneImage;
  engine::Ref<engine::ui::Image> m_fxGlowImage;
  engine::Ref<engine::ui::Image> m_selectedImage;
  engine::Ref<engine::ui::Outline> m_outline;
};
