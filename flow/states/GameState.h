#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/TypeName.h"

// Base of every game state. A state owns no scene object; what it shows belongs to the HUD manager.
// Each change of state makes a fresh object, so fields start from their constructor values. The
// machine holds states by shared pointer, so that a routine or callback of a state keeps its
// object alive and can ask whether it is still current before it acts.
class GameState : public std::enable_shared_from_this<GameState> {
 public:
  virtual ~GameState() = default;

  virtual void Enter() {}
  virtual void Update() {}
  virtual void Exit() {}
  virtual bool HandleMessage(const std::string& /*sMsg*/) { return false; }

  // The class name; it travels to the backend as "sCurrent", so it is part of the protocol.
  virtual std::string_view GetTypeName() const = 0;
};

// Gives a concrete state its class name.
template <class TDerived>
class GameStateOf : public GameState {
 public:
  std::string_view GetTypeName() const override { return engine::TypeName<TDerived>(); }

 protected:
  // This state, shared with the machine that owns it.
  std::shared_ptr<TDerived> Self() { return std::static_pointer_cast<TDerived>(shared_from_this()); }
};
