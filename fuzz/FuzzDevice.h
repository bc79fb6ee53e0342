#pragma once

#include <memory>

#include "engine/Context.h"

// Decoders log through the current device; a fuzz run keeps one quiet device for its whole life.
inline engine::Context& FuzzDevice() {
  static engine::Context device([] {
    engine::ContextOptions options;
    options.name = "fuzz";
    return options;
  }());
  return device;
}
