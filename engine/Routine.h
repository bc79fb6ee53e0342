#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Routine;

// What a suspended routine waits for. A routine never resumes in the frame it suspended in.
struct RoutineWait {
  enum class Kind { None, NextFrame, GameTime, RealTime, Until, Nested };
  Kind kind = Kind::None;
  std::uint64_t frame = 0;  // the frame it suspended in
  double until = 0;         // game or real time to reach
  std::function<bool()> predicate;
};

// A deferred routine (C++20 coroutine). Lazy: nothing of its body runs until it is started on a
// component or stepped by hand. Move-only; destroying it destroys the coroutine.
class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::unique_ptr<Routine> nested;  // the routine this one awaits, while it runs
    std::exception_ptr nestedError;   // what ended the nested routine, raised in the awaiter
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle handle) : m_handle(handle) {}
  Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})), m_started(other.m_started) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool Valid() const { return static_cast<bool>(m_handle); }
  bool Started() const { return m_started; }
  bool Done() const { return !m_handle || m_handle.done(); }
  // The exception that ended the routine, if one did.
  std::exception_ptr Error() const { return m_handle ? m_handle.promise().error : nullptr; }
  const RoutineWait& Wait() const { return m_handle.promise().wait; }
  // The routine this one currently awaits, or null.
  Routine* Nested() const { return m_handle ? m_handle.promise().nested.get() : nullptr; }

  // One step by hand, ignoring waits: a nested routine that is still running takes the step
  // instead; otherwise this one resumes. True while the routine has yielded again.
  bool Advance();

  // Resumes this routine (not a nested one). The engine's scheduler and Advance use it.
  void Resume();
  // Forgets the nested routine once it has ended, keeping its error for the awaiting one.
  void DropNested();

  struct NestedAwaiter;
  // `co_await std::move(other)` runs other inside this routine and resumes when it ends; an
  // exception that ended it is raised here.
  friend NestedAwaiter operator co_await(Routine&& inner);

 private:
  Handle m_handle{};
  bool m_started = false;
};

struct Routine::NestedAwaiter {
  Routine inner;
  Handle outer{};
  bool await_ready() const noexcept { return !inner.Valid() || inner.Done(); }
  void await_suspend(Handle awaiting);
  void await_resume();
};

inline Routine::NestedAwaiter operator co_await(Routine&& inner) { return Routine::NestedAwaiter{std::move(inner)}; }

// Awaitables. Each records the current device's frame and clocks when the routine suspends.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitSeconds {  // game time, affected by the time scale
  double seconds;
  explicit WaitSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitRealSeconds {  // real time since start-up, unaffected by the time scale
  double seconds;
  explicit WaitRealSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitUntil {  // checked once per frame, from the next frame on
  std::function<bool()> predicate;
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

// Identifies a started routine, for StopRoutine and for asking whether it still runs.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

}  // namespace engine
