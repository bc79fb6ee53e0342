// The save file's text form: any text reads into entries, and what is written reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "fuzz/FuzzDevice.h"
#include "toolkit/save/qvGameSave.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::ContextScope scope(FuzzDevice());
  std::map<std::string, std::string> first;
  qvGameSave::ParseFileText(std::string_view(reinterpret_cast<const char*>(data), size), first);
  std::map<std::string, std::string> again;
  qvGameSave::ParseFileText(qvGameSave::ToFileText(first), again);
  if (again != first) std::abort();  // a round trip that changes the data loses a player's save
  FuzzDevice().log().ClearHistory();
  return 0;
}
