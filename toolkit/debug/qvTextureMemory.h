#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets/Texture2D.h"
#include "engine/debug/GUI.h"
#include "toolkit/debug/qvMemory.h"
#include "toolkit/qvComponent.h"

// Developer overlay: the largest loaded textures with their memory, and a button that takes a new
// snapshot.
class qvTextureMemory : public qvComponent {
 public:
  static constexpr int kLineCount = 20;
  static constexpr std::size_t kNameWidth = 30;

  void SetSkin(std::shared_ptr<engine::debug::GUISkin> skin) { m_skin = std::move(skin); }
  const qvMemory<engine::Texture2D>* texMemory() const { return m_texMemory.get(); }

  // bytes / 1048576 in the format "0.###", then "MB".
  static std::string FormatSize(std::int64_t nBytes);
  // "SpriteAtlasTexture-" shown as "[ATLAS] ", cut or padded with blanks to kNameWidth characters.
  static std::string FormatName(const std::string& sName);
  std::string BuildText() const;

 protected:
  void Awake() override;
  void OnStart() override;
  void OnGUI() override;
  void OnDestroy() override;

 private:
  engine::debug::Rect m_rectTextGui{5, 5, 800, 800};
  engine::debug::Rect m_rectButtonGui{5, 805, 800, 50};
  std::shared_ptr<engine::debug::GUISkin> m_skin;
  std::unique_ptr<qvMemory<engine::Texture2D>> m_texMemory;
};
