#pragma once

#include <string>

#include "account/design/Customisation.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
namespace ui {
class Text;
}
}  // namespace engine

// What the mini-game HUD asks of one player's panel: its set-up, the live round score and the
// leader mark. The panel's template puts a component with this face on its root.
class IMiniGamePlayerPanel {
 public:
  virtual ~IMiniGamePlayerPanel() = default;
  virtual void SetInfos(const std::string& sName, const std::string& sTitleId, const std::string& sBlasonId,
                        int nLevel) = 0;
  virtual void SetBanner(int nBannerId, const std::string& sBanName, Customisation::BannerType banType) = 0;
  virtual void SetScore(int nScore, bool bAdd) = 0;
  virtual void SetWinning(bool bWinning) = 0;
};

// The mini-games' player panel: name, level shown from 1, title, blason, banner, round score and
// leader mark, as texts and state a test or the display reads.
class MiniGamePlayerPanel : public engine::Component, public IMiniGamePlayerPanel {
 public:
  static constexpr const char* TEMPLATE = "MiniGame/PlayerPanel";
  static void Build(engine::GameObject& root);

  void SetInfos(const std::string& sName, const std::string& sTitleId, const std::string& sBlasonId,
                int nLevel) override;
  void SetBanner(int nBannerId, const std::string& sBanName, Customisation::BannerType banType) override;
  void SetScore(int nScore, bool bAdd) override;
  void SetWinning(bool bWinning) override;

  const std::string& sName() const { return m_sName; }
  const std::string& sTitleId() const { return m_sTitleId; }
  const std::string& sBlasonId() const { return m_sBlasonId; }
  int nLevel() const { return m_nLevel; }
  int nBannerId() const { return m_nBannerId; }
  const std::string& sBanName() const { return m_sBanName; }
  Customisation::BannerType banType() const { return m_banType; }
  int nScore() const { return m_nScore; }
  bool bWinning() const { return m_bWinning; }

 private:
  void Show(const char* sChild, const std::string& sText);

  std::string m_sName, m_sTitleId, m_sBlasonId, m_sBanName;
  int m_nLevel = 0;
  int m_nBannerId = -1;
  Customisation::BannerType m_banType = Customisation::BannerType::Center;
  int m_nScore = 0;
  bool m_bWinning = false;
};
