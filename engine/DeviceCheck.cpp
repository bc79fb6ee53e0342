/*
 * Compares the current context with the owner by address and, on a mismatch, throws an error that
 * names the operation, the object and both devices; built only when device checks are on.
 */
#include "engine/DeviceCheck.h"

#include <string>

#include "engine/Context.h"

namespace engine {

#if MERRYVALE_DEVICE_CHECKS
void CheckCurrentDevice(const Context& owner, std::string_view operation, std::string_view objectName) {
  const Context* current = Context::Current();
  if (current == nullptr || current == &owner) return;
  throw WrongDeviceError(std::string(operation) + " on '" + std::string(objectName) + "' of " + owner.name() +
                         " while " + current->name() +
                         " is current; make the object's device current first (engine::ContextScope)");
}
#endif

}  // namespace engine
