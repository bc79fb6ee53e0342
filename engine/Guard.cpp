/*
 * Reads the text of the exception being handled by rethrowing it; with none active, the rethrow
 * terminates.
 */
#include "engine/Guard.h"

#include <stdexcept>

namespace engine {

std::string DescribeCurrentException() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace engine
