/*
 * Steps coroutines and records what they wait for. Awaiting another routine parks it in the
 * awaiting promise; Advance steps the innermost one, and when that ends, DropNested saves its
 * error and the outer routine resumes. The other awaitables just fill in the promise's wait,
 * leaving it to whoever steps the routine to honour it.
 */
#include "engine/Routine.h"

#include "engine/Context.h"

namespace engine {

// Destroys its own coroutine before taking the other's, and with it any routine nested in its
// promise.
Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (m_handle) m_handle.destroy();
    m_handle = std::exchange(other.m_handle, {});
    m_started = other.m_started;
  }
  return *this;
}

Routine::~Routine() {
  if (m_handle) m_handle.destroy();
}

void Routine::Resume() {
  if (Done()) return;
  m_started = true;
  // Cleared before resuming, because the body records its next wait during resume.
  m_handle.promise().wait = RoutineWait{};
  m_handle.resume();
}

void Routine::DropNested() {
  auto& promise = m_handle.promise();
  // The error is copied out first: reset destroys the nested promise that holds it.
  if (promise.nested) promise.nestedError = promise.nested->Error();
  promise.nested.reset();
}

bool Routine::Advance() {
  if (Done()) return false;
  if (Routine* nested = Nested()) {
    // A nested routine that yields again uses up the step; one that ends lets this routine resume
    // in the same call.
    if (nested->Advance()) return true;
    DropNested();
  }
  Resume();
  return !Done();
}

void Routine::NestedAwaiter::await_suspend(Handle awaiting) {
  // A set outer tells await_resume that the routine really suspended, so the error lies in the
  // promise; inner has been moved from by then.
  outer = awaiting;
  auto& promise = awaiting.promise();
  promise.nested = std::make_unique<Routine>(std::move(inner));
  promise.wait.kind = RoutineWait::Kind::Nested;
}

void Routine::NestedAwaiter::await_resume() {
  std::exception_ptr error;
  if (outer) {
    error = std::exchange(outer.promise().nestedError, nullptr);
  } else if (inner.Valid()) {
    error = inner.Error();  // it had already ended when awaited
  }
  if (error) std::rethrow_exception(error);
}

namespace {
// A routine stepped by hand outside any device waits on nothing real; its clocks read zero.
const Time* CurrentTime() {
  Context* context = Context::Current();
  return context != nullptr ? &context->time() : nullptr;
}

RoutineWait& Suspend(Routine::Handle h, RoutineWait::Kind kind) {
  auto& wait = h.promise().wait;
  wait.kind = kind;
  const Time* time = CurrentTime();
  wait.frame = time != nullptr ? time->frameCount() : 0;
  return wait;
}

double GameNow() { return CurrentTime() != nullptr ? CurrentTime()->time() : 0.0; }
double RealNow() { return CurrentTime() != nullptr ? CurrentTime()->realtimeSinceStartup() : 0.0; }
}  // namespace

void NextFrame::await_suspend(Routine::Handle h) const { Suspend(h, RoutineWait::Kind::NextFrame); }

void WaitSeconds::await_suspend(Routine::Handle h) const {
  // Stores a deadline, not a duration: 2.5 seconds awaited at time 10 gives 12.5.
  Suspend(h, RoutineWait::Kind::GameTime).until = GameNow() + seconds;
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const {
  Suspend(h, RoutineWait::Kind::RealTime).until = RealNow() + seconds;
}

void WaitUntil::await_suspend(Routine::Handle h) {
  Suspend(h, RoutineWait::Kind::Until).predicate = std::move(predicate);
}

}  // namespace engine
