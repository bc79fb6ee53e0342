#pragma once

#include "engine/Routine.h"

// Steps a deferred routine by hand, outside the engine's scheduler.
class qvCoroutineTools {
 public:
  qvCoroutineTools() = delete;

  // One step: a routine it awaits that is still running takes the step instead. True while the
  // routine has yielded again, false once it has finished (or for a missing routine). An
  // exception that ends the routine in this step is raised to the caller.
  static bool ContinueRoutine(engine::Routine* oEnumerator);
};
