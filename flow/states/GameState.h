#pragma once

#include <string>
#include <string_view>

#include "engine/TypeName.h"

// Base of every game state. A state owns no scene object; what it shows belongs to the HUD manager.
// Each change of state makes a fresh object, so fields start from their constructor values.
class GameState {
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
};
