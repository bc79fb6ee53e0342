#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/DeviceStorage.h"
#include "engine/Event.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

namespace engine {

// A device's log: every entry reaches the listeners synchronously, in order, so a listener can
// read the game's state as it was when the entry was written.
class Logger {
 public:
  void Write(const LogEntry& entry);
  Event<const LogEntry&>& onEntry() { return m_onEntry; }
  void SetEcho(bool echo) { m_echo = echo; }
  void SetPrefix(std::string prefix) { m_prefix = std::move(prefix); }
  // Every entry of the run, for tests and the developer overlays; bounded.
  const std::vector<LogEntry>& history() const { return m_history; }
  void ClearHistory() { m_history.clear(); }
  std::size_t CountOf(LogType type) const;

 private:
  Event<const LogEntry&> m_onEntry;
  std::vector<LogEntry> m_history;
  std::string m_prefix;
  bool m_echo = false;
  int m_writing = 0;
};

// The device's type-indexed store of long-lived objects (the game's singletons live here, so two
// devices in one process never share one). Slots are created on first use.
class Registry {
 public:
  template <class T>
  T& Get() {
    auto& slot = m_slots[std::type_index(typeid(T))];
    if (!slot) {
      auto holder = std::make_unique<Holder<T>>();
      T& value = holder->value;
      slot = std::move(holder);
      m_order.push_back(std::type_index(typeid(T)));
      return value;
    }
    return static_cast<Holder<T>&>(*slot).value;
  }
  template <class T>
  T* Find() {
    auto it = m_slots.find(std::type_index(typeid(T)));
    return it == m_slots.end() ? nullptr : &static_cast<Holder<T>&>(*it->second).value;
  }
  // Destroys the slots, newest first.
  void Clear();

 private:
  struct HolderBase {
    virtual ~HolderBase() = default;
  };
  template <class T>
  struct Holder : HolderBase {
    T value{};
  };
  std::map<std::type_index, std::unique_ptr<HolderBase>> m_slots;
  std::vector<std::type_index> m_order;
};

// The phases of Context::Frame that engine services plug into, in frame order.
enum class FramePhase {
  Receive,  // network messages, then completed HTTP and SDK results
  Input,    // input and UI event dispatch
  Animate,  // after routines and delayed calls: animators advance and fire their events
  Physics,  // contacts, after all motion of the frame (and after LateUpdate)
  Send,     // dirty network state and queued messages
  GUI,      // the overlay pass, after components' OnGUI
  Render,   // after end-of-frame destruction
  Count
};

// Where a service's step stands within its phase. Steps run by rank, then in the order they were
// added, so that two devices handle the same inputs in the same order whatever service each
// happened to touch first.
enum class StepRank : int {
  Network = 0,        // inbound frames of the network session
  LocalService = 10,  // in-process stand-ins of outside servers
  Http = 20,          // completed HTTP transfers
  StoreSdk = 30,      // SDK answers, in a fixed order among themselves
  SocialSdk = 31,
  AdvertSdk = 32,
  WindowEvents = 39,  // the window's mouse and keyboard, turned into raw input
  DeviceInput = 40,   // raw input of the frame, then what reads it
  DebugInput = 41,
  Layout = 50,  // canvases laid out before anything reads the frame's result
  Default = 100,
  Draw = 200,  // last of the render phase: the window draws the frame as it stands
};

struct ContextOptions {
  std::string name = "device";
  // Shared clock of the outside world; the system clock when null.
  std::shared_ptr<IClockSource> clock;
  // The device's preference store; in memory when null.
  std::unique_ptr<IPreferenceStore> preferences;
  std::filesystem::path resourceRoot = Resources::DefaultRoot();
  std::uint64_t randomSeed = 0x5EED;
  std::string uniqueDeviceId;
  bool echoLog = false;
  // Entries logged before the device existed (an EarlyLog's), written first into its log.
  std::vector<LogEntry> earlyLog;
};

// One device: its scene, clocks, random source, log, preference store, resources, application
// services and singletons. The frame loop makes it current on the calling thread.
class Context {
 public:
  explicit Context(ContextOptions options = {});
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  static Context* Current();
  // The current device; calling it outside of one is a programming error and aborts with a message.
  static Context& Require();

  const std::string& name() const { return m_name; }
  Scene& scene() { return *m_scene; }
  Time& time() { return m_time; }
  const Time& time() const { return m_time; }
  Random& random() { return m_random; }
  Logger& log() { return m_logger; }
  Registry& registry() { return m_registry; }
  Application& application() { return m_application; }
  IPreferenceStore& preferences() { return *m_preferences; }
  DeviceStorage& storage() { return m_storage; }
  const Resources& resources() const { return m_resources; }
  Catalogue& catalogue() { return m_catalogue; }
  RoutineScheduler& routines() { return m_routines; }
  InvokeScheduler& invokes() { return m_invokes; }
  const IClockSource& clock() const { return *m_clock; }

  // Adds a service step to a frame phase, run by rank and then in the order added. A step may
  // add or remove steps (its own included): a removed one is not run afterwards, an added one
  // runs from the next frame.
  EventToken AddFrameStep(FramePhase phase, std::function<void()> step, StepRank rank = StepRank::Default);
  void RemoveFrameStep(FramePhase phase, EventToken token);

  // One frame of dt seconds of real time, in this order: Receive, Input, Start, Update,
  // routines, delayed calls, Animate, LateUpdate, Physics, Send, OnGUI + GUI, end-of-frame
  // destruction, Render.
  void Frame(double dt);

 private:
  std::string m_name;
  std::shared_ptr<IClockSource> m_clock;
  Time m_time;
  Random m_random;
  Logger m_logger;
  Registry m_registry;
  Application m_application;
  DeviceStorage m_storage;
  std::unique_ptr<IPreferenceStore> m_preferences;
  Resources m_resources;
  Catalogue m_catalogue;
  RoutineScheduler m_routines;
  InvokeScheduler m_invokes;
  struct FrameStep {
    StepRank rank;
    std::uint64_t id;
    std::function<void()> fn;
    bool removed = false;
  };
  void RunSteps(FramePhase phase);

  std::array<std::vector<std::shared_ptr<FrameStep>>, static_cast<std::size_t>(FramePhase::Count)> m_steps;
  std::uint64_t m_nextStepId = 0;
  std::unique_ptr<Scene> m_scene;
};

// Makes a device current for a scope and restores the previous one.
class ContextScope {
 public:
  explicit ContextScope(Context& context);
  ~ContextScope();
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  Context* m_previous;
};

}  // namespace engine
