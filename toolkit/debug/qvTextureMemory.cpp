/*
 * Shows a text list of the largest textures and refreshes it on request. Awake prepares the
 * snapshot object, OnStart fills it, and each OnGUI call builds the text again from the stored
 * entries, so the figures change only when a snapshot is taken.
 */
#include "toolkit/debug/qvTextureMemory.h"

#include <cstdio>

#include "toolkit/qvUtf16.h"

using engine::debug::GUI;

std::string qvTextureMemory::FormatSize(std::int64_t nBytes) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(nBytes) / 1048576.0);
  std::string sSize = text;
  while (sSize.back() == '0') sSize.pop_back();
  // The point ends the stripping of zeros, so 10.000 becomes "10" and not "1"; 1572864 bytes pass
  // through "1.500" to "1.5MB".
  if (sSize.back() == '.') sSize.pop_back();
  if (sSize == "-0") sSize = "0";
  return sSize + "MB";
}

std::string qvTextureMemory::FormatName(const std::string& sName) {
  static const std::string kAtlas = "SpriteAtlasTexture-";
  std::string sShown = sName;
  // The search resumes 8 characters on, the length of "[ATLAS] ".
  for (std::size_t at = sShown.find(kAtlas); at != std::string::npos; at = sShown.find(kAtlas, at + 8))
    sShown.replace(at, kAtlas.size(), "[ATLAS] ");
  std::u16string units = qvUtf16::FromUtf8(sShown);
  units.resize(kNameWidth, u' ');
  return qvUtf16::ToUtf8(units);
}

std::string qvTextureMemory::BuildText() const {
  if (!m_texMemory) return {};
  // The total covers all textures counted by the snapshot, not just the rows listed below it.
  std::string sText = "Texture Memory (" + FormatSize(m_texMemory->nDataSize()) + ")";
  for (int i = 0; i < m_texMemory->nDataCount(); ++i) {
    const auto& entry = m_texMemory->dataArray()[static_cast<std::size_t>(i)];
    sText.append("\n").append(FormatName(entry.m_sName)).append(":\t").append(FormatSize(entry.m_nBytes));
  }
  return sText;
}

void qvTextureMemory::Awake() {
  qvComponent::Awake();
  // The limit must be set before the object is made, because its constructor sizes the array from
  // it.
  qvMemory<engine::Texture2D>::SetMaxLineCount(kLineCount);
  m_texMemory = std::make_unique<qvMemory<engine::Texture2D>>();
  m_texMemory->Init();
}

void qvTextureMemory::OnStart() {
  qvComponent::OnStart();
  if (m_texMemory) m_texMemory->SnapMemory();
}

void qvTextureMemory::OnGUI() {
  if (m_skin) GUI::SetSkin(m_skin);
  GUI::Label(m_rectTextGui, BuildText(), GUI::skin().box);
  if (GUI::Button(m_rectButtonGui, "SNAP MEMORY") && m_texMemory) m_texMemory->SnapMemory();
}

void qvTextureMemory::OnDestroy() {
  if (m_texMemory) m_texMemory->Destroy();
  m_texMemory.reset();
  qvComponent::OnDestroy();
}
