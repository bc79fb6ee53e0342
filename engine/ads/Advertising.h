#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Context;

// How a shown advert ended, numbered as the advertising SDK numbers them.
enum class AdShowResult : int { Failed = 0, Skipped = 1, Finished = 2 };

// The device's advertising service: rewarded and interstitial placements by id. Game code sees
// only this; a desktop has no advertising SDK, so the device gets the scripted stand-in unless
// something else was installed.
class Advertising {
 public:
  using ResultCallback = std::function<void(AdShowResult)>;

  virtual ~Advertising() = default;

  virtual void Initialize(const std::string& sGameId, bool bTestMode) = 0;
  virtual bool IsInitialized() const = 0;
  virtual bool IsReady(const std::string& sPlacementId) const = 0;
  // An advert on screen.
  virtual bool IsShowing() const = 0;
  // A placement that cannot show answers Failed within this call, as the SDK does; a shown
  // advert answers once it is closed, in the Receive phase of a later frame.
  virtual void Show(const std::string& sPlacementId, ResultCallback onResult) = 0;
  // The account rewarded adverts are watched for: the proof of a reward names it, as the
  // advertising network's server-side verification does.
  virtual void SetRewardUserId(const std::string& sUserId) = 0;
  // The proof that the last advert shown was watched to its end, for the backend to check; ""
  // when the last one was not.
  virtual std::string LastRewardToken() const = 0;

  static Advertising& Of(Context& device);
  static void Install(Context& device, std::unique_ptr<Advertising> service);
};

}  // namespace engine
