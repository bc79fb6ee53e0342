// The XML parser reports malformed input with its own exception only.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzDevice.h"
#include "toolkit/xml/qvXmlParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::ContextScope scope(FuzzDevice());
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Any other exception type leaves the function and ends the run as a crash.
  try {
    qvXmlParser parser;
    parser.Create(text);
    // The cap bounds the loop should Read keep returning true without reaching an end.
    for (int guard = 0; guard < 1000000 && parser.Read(); ++guard) (void)parser.GetAttributeNames();
  } catch (const qvXmlParserException&) {
  }
  FuzzDevice().log().ClearHistory();
  return 0;
}
