#pragma once

#include <exception>
#include <string>
#include <utility>

#include "engine/Log.h"

namespace engine {

std::string DescribeCurrentException();

// Every call from the engine into game code goes through here: an exception that escapes is
// logged at level "exception" and the frame goes on, as the engines the game was written for do.
template <class F>
bool Guarded(const char* where, F&& fn) {
  try {
    std::forward<F>(fn)();
    return true;
  } catch (...) {
    LogException(DescribeCurrentException(), where);
    return false;
  }
}

}  // namespace engine
