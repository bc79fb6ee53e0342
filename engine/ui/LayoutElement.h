#pragma once

#include "engine/Component.h"

namespace engine::ui {

// Sizes an object asks of the layout group above it; a negative value leaves that size to the
// object's content. With ignoreLayout the group leaves the object where it is.
class LayoutElement : public Component {
 public:
  bool ignoreLayout() const { return m_bIgnoreLayout; }
  void SetIgnoreLayout(bool ignore) {
    m_bIgnoreLayout = ignore;
    MarkLayoutDirty();
  }
  float minWidth() const { return m_fMinWidth; }
  void SetMinWidth(float v) {
    m_fMinWidth = v;
    MarkLayoutDirty();
  }
  float minHeight() const { return m_fMinHeight; }
  void SetMinHeight(float v) {
    m_fMinHeight = v;
    MarkLayoutDirty();
  }
  float preferredWidth() const { return m_fPreferredWidth; }
  void SetPreferredWidth(float v) {
    m_fPreferredWidth = v;
    MarkLayoutDirty();
  }
  float preferredHeight() const { return m_fPreferredHeight; }
  void SetPreferredHeight(float v) {
    m_fPreferredHeight = v;
    MarkLayoutDirty();
  }

 private:
  bool m_bIgnoreLayout = false;
  float m_fMinWidth = -1;
  float m_fMinHeight = -1;
  float m_fPreferredWidth = -1;
  float m_fPreferredHeight = -1;
};

}  // namespace engine::ui
