/*
 * Runs one device: Frame advances its clock, then interleaves the service steps of each phase with
 * the scene's hooks, routines and delayed calls in a fixed order. The device is current on the
 * calling thread only while a ContextScope lives; Frame and the destructor open one themselves.
 * Steps wait in one list per phase, sorted by rank, and run guarded.
 */
#include "engine/Context.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/Guard.h"

namespace engine {

namespace {
thread_local Context* t_current = nullptr;
constexpr std::size_t kMaxHistory = 4096;
}  // namespace

void Logger::Write(const LogEntry& entry) {
  // At 4096 entries the oldest 1024 go at once, so the remaining ones are shifted once per 1024
  // writes rather than on each.
  if (m_history.size() >= kMaxHistory) m_history.erase(m_history.begin(), m_history.begin() + kMaxHistory / 4);
  m_history.push_back(entry);
  if (m_echo) {
    std::fprintf(stderr, "%s[%s] %s\n", m_prefix.c_str(), LogTypeName(entry.type), entry.message.c_str());
  }
  // A listener that logs must not recurse into the listeners without end.
  if (m_writing > 2) return;
  // Counts nesting: entries written at depths 0, 1 and 2 are announced, a deeper one is only
  // recorded and echoed.
  ++m_writing;
  m_onEntry.Invoke(entry);
  --m_writing;
}

std::size_t Logger::CountOf(LogType type) const {
  std::size_t n = 0;
  for (const auto& e : m_history) n += e.type == type ? 1 : 0;
  return n;
}

void Registry::Clear() {
  // m_order is read again each turn, as a destructor that calls Get may add a slot, which is then
  // cleared too.
  while (!m_order.empty()) {
    auto key = m_order.back();
    m_order.pop_back();
    // Take the slot out first: a destructor that reads another singleton must not see a half-dead one.
    auto it = m_slots.find(key);
    if (it == m_slots.end()) continue;
    auto holder = std::move(it->second);
    m_slots.erase(it);
    holder.reset();
  }
}

Context::Context(ContextOptions options)
    : m_name(std::move(options.name)),
      m_clock(options.clock ? std::move(options.clock) : std::make_shared<SystemClock>()),
      m_time(*m_clock),
      m_random(options.randomSeed),
      m_preferences(options.preferences ? std::move(options.preferences) : std::make_unique<MemoryPreferenceStore>()),
      m_resources(options.resourceRoot) {
  m_preferences->ReportWritesTo(&m_storage);
  m_logger.SetEcho(options.echoLog);
  m_logger.SetPrefix(m_name + " ");
  m_application.AttachDevice(*this);
  m_application.SetDeviceUniqueIdentifier(options.uniqueDeviceId.empty() ? m_name : options.uniqueDeviceId);
  m_scene = std::make_unique<Scene>(*this);
  // Written once echo and prefix are set, so these entries are printed like later ones.
  for (const LogEntry& entry : options.earlyLog) m_logger.Write(entry);
}

Context::~Context() {
  ContextScope scope(*this);
  // Scene first: components' OnDestroy may still read singletons.
  m_scene->Clear();
  m_registry.Clear();
  // The emptied scene outlives the singletons, so their destructors can still call scene().
  m_scene.reset();
}

Context* Context::Current() { return t_current; }

Context& Context::Require() {
  if (t_current == nullptr) {
    std::fprintf(stderr, "engine: no current device; run this inside Context::Frame or a ContextScope\n");
    std::abort();
  }
  return *t_current;
}

EventToken Context::AddFrameStep(FramePhase phase, std::function<void()> step, StepRank rank) {
  auto& steps = m_steps[static_cast<std::size_t>(phase)];
  // Shared, so the snapshot in RunSteps keeps an entry alive when a running step removes itself.
  auto entry = std::make_shared<FrameStep>(FrameStep{rank, ++m_nextStepId, std::move(step)});
  // After every step of the same or a lower rank: equal ranks keep the order they were added in.
  const auto at = std::upper_bound(steps.begin(), steps.end(), rank,
                                   [](StepRank r, const std::shared_ptr<FrameStep>& s) { return r < s->rank; });
  // With ranks 20, 40, 40 in the list, a new 30 goes second and a new 40 last.
  steps.insert(at, std::move(entry));
  return EventToken{m_nextStepId};
}

void Context::RemoveFrameStep(FramePhase phase, EventToken token) {
  auto& steps = m_steps[static_cast<std::size_t>(phase)];
  for (auto it = steps.begin(); it != steps.end(); ++it) {
    if ((*it)->id != token.id) continue;
    (*it)->removed = true;
    steps.erase(it);
    return;
  }
}

void Context::RunSteps(FramePhase phase) {
  // A snapshot: steps may come and go while the phase runs.
  const auto steps = m_steps[static_cast<std::size_t>(phase)];
  // The copy is taken per phase: a step added to a later phase still runs in this frame.
  for (const auto& step : steps) {
    if (step->removed) continue;
    Guarded("Frame step", step->fn);
  }
}

void Context::Frame(double dt) {
  ContextScope scope(*this);
  auto run = [this](FramePhase phase) { RunSteps(phase); };
  m_time.BeginFrame(dt);
  run(FramePhase::Receive);
  run(FramePhase::Input);
  m_scene->RunStarts();
  m_scene->RunUpdates();
  m_routines.ResumeAll(m_time);
  m_invokes.RunDue(m_time);
  run(FramePhase::Animate);
  m_scene->RunLateUpdates();
  run(FramePhase::Physics);
  run(FramePhase::Send);
  m_scene->RunGUI();
  run(FramePhase::GUI);
  m_scene->FlushDestroyed();
  run(FramePhase::Render);
}

// The old device is saved before it is replaced, so nested scopes unwind in order.
ContextScope::ContextScope(Context& context) : m_previous(t_current) { t_current = &context; }
ContextScope::~ContextScope() { t_current = m_previous; }

}  // namespace engine
