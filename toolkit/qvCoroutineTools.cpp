/*
 * Advances a routine by one step and rethrows, in the caller, the exception that ended it.
 */
#include "toolkit/qvCoroutineTools.h"

#include <exception>

bool qvCoroutineTools::ContinueRoutine(engine::Routine* oEnumerator) {
  if (oEnumerator == nullptr || oEnumerator->Done()) return false;
  if (oEnumerator->Advance()) return true;
  if (const std::exception_ptr error = oEnumerator->Error()) std::rethrow_exception(error);
  return false;
}
