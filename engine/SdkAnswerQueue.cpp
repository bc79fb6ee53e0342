/*
 * Registers a Receive step for its own lifetime and runs the queued answers there in posting
 * order.
 */
#include "engine/SdkAnswerQueue.h"

#include "engine/Context.h"
#include "engine/Guard.h"

namespace engine {

SdkAnswerQueue::SdkAnswerQueue(Context& device, std::string where, StepRank rank)
    : m_device(device), m_where(std::move(where)) {
  m_step = device.AddFrameStep(
      FramePhase::Receive, [this] { Deliver(); }, rank);
}

SdkAnswerQueue::~SdkAnswerQueue() { m_device.RemoveFrameStep(FramePhase::Receive, m_step); }

void SdkAnswerQueue::Deliver() {
  std::vector<std::function<void()>> answers;
  // Swapping first lets an answer call Post without growing the vector being walked.
  answers.swap(m_pending);
  for (auto& answer : answers) Guarded(m_where.c_str(), answer);
}

}  // namespace engine
