#pragma once

#include <functional>
#include <string>

#include "account/backend/IBackendClientHost.h"
#include "account/game/MiniGames.h"
#include "account/shop/ShopInfo.h"

// The popups of subsystem 5 whose set-up the flow calls, each the component on its popup's
// template. The caller opens the popup through the HUD manager, then takes this component from
// the returned object.

// The blocking error popup (no-main-place popup ErrorPopup).
class IErrorPopup {
 public:
  virtual ~IErrorPopup() = default;
  // Remembers the kind and shows its localised text.
  virtual void Setup(ErrorPopupType errorType) = 0;
};

// A one-text information popup (InfoPopup).
class IInfoPopup {
 public:
  virtual ~IInfoPopup() = default;
  // Shows the localised text of the key.
  virtual void Setup(const std::string& sTxtId) = 0;
  // Shows the text unchanged.
  virtual void SetupWithTxt(const std::string& sTxt) = 0;
};

// The new player's intro popup (intro), which the HUD manager keeps on screen while the player is new.
class IIntroPopup {
 public:
  virtual ~IIntroPopup() = default;
  virtual void SetEndCallback(std::function<void()> onEndDlg) = 0;
  // The end of its animation: the account counts as ready, the popup hides, the callback runs.
  virtual void OnEndAnim() = 0;
};

// The special-currency popup shown when an event starts (specialCurrency).
class ISpecialCurrencyPopup {
 public:
  virtual ~ISpecialCurrencyPopup() = default;
  // Fills it from the running event.
  virtual void Setup() = 0;
};

// The golden-ticket popup of a party (GoldenTicketPopup).
class IGoldenTicketPopup {
 public:
  virtual ~IGoldenTicketPopup() = default;
  // Fills it with the bundle offer of that shop item.
  virtual void Setup(const ShopInfo& shopInfo) = 0;
};

// A mini-game's rules popup (FtuePopup), set up by whoever opened it through the HUD manager.
class IFtuePopup {
 public:
  virtual ~IFtuePopup() = default;
  // Shows that game's rules; onCloseDlg runs once the popup is closed again, which hides itself
  // with the animation flag it was opened with (the popup root's, which hides every popup, or
  // its own alone).
  virtual void Setup(MiniGames miniGame, std::function<void()> onCloseDlg, bool bUsePopupRootAnimator) = 0;
  // Hides itself with the animation flag it was opened with and calls its close callback.
  virtual void Close() = 0;
};

// The social-network confirmation popup (facebookConfirm): the social account already belongs to
// another game account, whose player data it shows.
class IFacebookConfirmPopup {
 public:
  virtual ~IFacebookConfirmPopup() = default;
  virtual void Setup(const qvJsonObjectPtr& friendDico) = 0;
};
