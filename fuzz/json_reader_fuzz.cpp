// The JSON reader must turn any bytes into a value (null when malformed), never crash or hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzDevice.h"
#include "toolkit/json/qvJSON.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::ContextScope scope(FuzzDevice());
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const qvJsonValue value = qvJSON::Deserialize(text);
  // What was read must write and read back without trouble.
  (void)qvJSON::Deserialize(qvJSON::Serialize(value));
  FuzzDevice().log().ClearHistory();
  return 0;
}
