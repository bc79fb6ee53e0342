#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

class Component;
class Time;

// Running routines of one device, resumed in start order once per frame.
class RoutineScheduler {
 public:
  RoutineHandle Start(Component& owner, Routine routine);
  void Stop(RoutineHandle handle);
  void StopAllOf(const Component& owner);
  bool IsRunning(RoutineHandle handle) const;
  std::size_t Count() const;

  void ResumeAll(const Time& time);
  static bool IsWaitOver(const RoutineWait& wait, const Time& time);

 private:
  struct Entry {
    std::uint64_t id;
    const Component* owner;
    Ref<Component> ownerRef;
    Routine routine;
    bool running = false;
    bool stopped = false;
  };
  // Returns false once the routine has ended.
  bool Tick(Routine& routine, const Time& time);
  void Finish(Entry& entry);
  void Compact();

  std::vector<std::unique_ptr<Entry>> m_entries;
  std::uint64_t m_nextId = 0;
  int m_depth = 0;
};

// Delayed calls by name ("a method called after a delay"), on game time.
class InvokeScheduler {
 public:
  void Add(Component& owner, std::string name, double due, double repeat, std::function<void()> fn);
  void Cancel(const Component& owner, const std::string* name);
  bool IsPending(const Component& owner, const std::string& name) const;
  void RunDue(const Time& time);

 private:
  struct Entry {
    const Component* owner;
    Ref<Component> ownerRef;
    std::string name;
    double due;
    double repeat;
    std::function<void()> fn;
    bool cancelled = false;
  };
  std::vector<std::shared_ptr<Entry>> m_entries;
};

}  // namespace engine
