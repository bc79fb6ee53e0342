#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Context.h"
#include "engine/Event.h"

namespace engine {

// Answers of a platform SDK stand-in. Real SDKs never answer inside the call that asked, so the
// stand-ins queue their answers and hand them to the game in the Receive phase of the next frame,
// each one guarded like any other call into game code.
class SdkAnswerQueue {
 public:
  SdkAnswerQueue(Context& device, std::string where, StepRank rank);
  ~SdkAnswerQueue();
  SdkAnswerQueue(const SdkAnswerQueue&) = delete;
  SdkAnswerQueue& operator=(const SdkAnswerQueue&) = delete;

  void Post(std::function<void()> answer) { m_pending.push_back(std::move(answer)); }
  std::size_t PendingCount() const { return m_pending.size(); }

 private:
  // Answers posted while delivering wait for the next frame, as a real SDK's would.
  void Deliver();

  Context& m_device;
  std::string m_where;
  EventToken m_step;
  std::vector<std::function<void()>> m_pending;
};

}  // namespace engine
