/*
 * Steps suspended routines and fires delayed calls for the components that own them. Start runs a
 * routine's first step itself; each later ResumeAll takes the live entries in start order and lets
 * Tick advance those whose wait is over. Stopping or cancelling only marks an entry, since the
 * request may come from inside a step or a delayed call. Marked entries are erased at the end of
 * ResumeAll or RunDue.
 */
#include "engine/Scheduler.h"

#include <algorithm>

#include "engine/Clock.h"
#include "engine/Component.h"
#include "engine/Context.h"
#include "engine/Guard.h"

namespace engine {

// Except for None, a wait holds until the frame count passes wait.frame: with frame 10 it ends at
// frame 11 at the earliest, even if its time is already reached.
bool RoutineScheduler::IsWaitOver(const RoutineWait& wait, const Time& time) {
  if (wait.kind != RoutineWait::Kind::None && time.frameCount() <= wait.frame) return false;
  switch (wait.kind) {
    case RoutineWait::Kind::None:
    case RoutineWait::Kind::NextFrame:
    case RoutineWait::Kind::Nested:
      return true;
    case RoutineWait::Kind::GameTime:
      return time.time() >= wait.until;
    case RoutineWait::Kind::RealTime:
      return time.realtimeSinceStartup() >= wait.until;
    case RoutineWait::Kind::Until:
      return !wait.predicate || wait.predicate();
  }
  return true;
}

// Advances the innermost nested routine first and returns true while the routine is still
// suspended. When a nested routine ends, its parent resumes in the same call without a wait check,
// so a chain of finishing routines unwinds in one step.
bool RoutineScheduler::Tick(Routine& routine, const Time& time) {
  for (;;) {
    if (Routine* nested = routine.Nested()) {
      if (Tick(*nested, time)) return true;
      routine.DropNested();
    } else if (routine.Started() && !IsWaitOver(routine.Wait(), time)) {
      return true;
    }
    routine.Resume();
    if (routine.Done()) return false;
    // Awaiting a routine that has not begun: it starts within this same step.
    if (routine.Nested() == nullptr || routine.Nested()->Started()) return true;
  }
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
  if (!routine.Valid()) return {};
  // Entries live on the heap, so e stays valid when the first step starts further routines and
  // m_entries grows.
  auto entry = std::make_unique<Entry>(Entry{++m_nextId, &owner, Ref<Component>(owner), std::move(routine)});
  Entry& e = *entry;
  const RoutineHandle handle{e.id};
  m_entries.push_back(std::move(entry));
  // The first step runs at once, as engines do: the caller sees its effects on return.
  const Time& time = owner.context().time();
  ++m_depth;
  e.running = true;
  // Stays false if an exception leaves Tick, so that routine is finished like one that ended.
  bool alive = false;
  Guarded("Routine", [&] { alive = Tick(e.routine, time); });
  e.running = false;
  --m_depth;
  if (!alive) {
    Finish(e);
  } else if (e.stopped) {
    e.routine = Routine();
  }
  return handle;
}

void RoutineScheduler::Finish(Entry& entry) {
  if (entry.stopped) return;
  entry.stopped = true;
  if (auto error = entry.routine.Error()) {
    Guarded("Routine", [&] { std::rethrow_exception(error); });
  }
  // A routine stopped from inside its own step is destroyed only once it has suspended.
  if (!entry.running) entry.routine = Routine();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  for (auto& e : m_entries)
    if (e->id == handle.id && !e->stopped) {
      e->stopped = true;
      if (!e->running) e->routine = Routine();
    }
}

void RoutineScheduler::StopAllOf(const Component& owner) {
  for (auto& e : m_entries)
    if (e->owner == &owner && !e->stopped) {
      e->stopped = true;
      if (!e->running) e->routine = Routine();
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  return std::any_of(m_entries.begin(), m_entries.end(),
                     [&](const auto& e) { return e->id == handle.id && !e->stopped; });
}

std::size_t RoutineScheduler::Count() const {
  return static_cast<std::size_t>(
      std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return !e->stopped; }));
}

void RoutineScheduler::ResumeAll(const Time& time) {
  ++m_depth;
  const std::size_t count = m_entries.size();  // routines started during this pass wait a frame
  // By index, since a step may call Start and reallocate m_entries.
  for (std::size_t i = 0; i < count; ++i) {
    Entry& e = *m_entries[i];
    if (e.stopped) continue;
    if (!e.ownerRef) {
      e.stopped = true;
      e.routine = Routine();
      continue;
    }
    e.running = true;
    bool alive = false;
    Guarded("Routine", [&] { alive = Tick(e.routine, time); });
    e.running = false;
    if (!alive) {
      Finish(e);
    } else if (e.stopped) {
      e.routine = Routine();
    }
  }
  // Must drop before Compact, which does nothing while a step or pass is under way.
  --m_depth;
  Compact();
}

void RoutineScheduler::Compact() {
  if (m_depth > 0) return;
  // Covers a routine that ended in the very step that stopped it, where Finish returned early
  // without releasing it.
  for (auto& e : m_entries)
    if (e->stopped && !e->running) e->routine = Routine();
  std::erase_if(m_entries, [](const auto& e) { return e->stopped && !e->running; });
}

void InvokeScheduler::Add(Component& owner, std::string name, double due, double repeat, std::function<void()> fn) {
  m_entries.push_back(
      std::make_shared<Entry>(Entry{&owner, Ref<Component>(owner), std::move(name), due, repeat, std::move(fn)}));
}

void InvokeScheduler::Cancel(const Component& owner, const std::string* name) {
  for (auto& e : m_entries)
    if (e->owner == &owner && (name == nullptr || e->name == *name)) e->cancelled = true;
}

bool InvokeScheduler::IsPending(const Component& owner, const std::string& name) const {
  return std::any_of(m_entries.begin(), m_entries.end(),
                     [&](const auto& e) { return e->owner == &owner && e->name == name && !e->cancelled; });
}

void InvokeScheduler::RunDue(const Time& time) {
  // Due calls run in the order they were scheduled; calls added now wait for the next frame.
  auto snapshot = m_entries;
  // The snapshot shares its entries with m_entries, so a call that cancels a later one still takes
  // effect in this pass.
  for (auto& e : snapshot) {
    if (e->cancelled || !e->ownerRef) {
      e->cancelled = true;
      continue;
    }
    if (time.time() < e->due) continue;
    if (e->repeat > 0) {
      // Counts from the previous due time, not from now, so late frames cause no drift. With due
      // 1.0 and repeat 0.5, a pass at 2.2 runs the call once and leaves 1.5; the following passes
      // catch up one call each.
      e->due += e->repeat;
    } else {
      // Marked before the call, so IsPending reads false inside it and the function may add itself
      // again.
      e->cancelled = true;
    }
    Guarded("Invoke", [&] { e->fn(); });
  }
  std::erase_if(m_entries, [](const auto& e) { return e->cancelled; });
}

}  // namespace engine
