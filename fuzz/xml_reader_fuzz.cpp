// The design-table reader: parser errors, malformed numbers and unknown enum names raise their own
// exception kinds; nothing else may escape.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "fuzz/FuzzDevice.h"
#include "toolkit/xml/qvXmlParserException.h"
#include "toolkit/xml/qvXmlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::ContextScope scope(FuzzDevice());
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    qvXmlReader reader;
    if (reader.Init(text)) {
      for (int guard = 0; guard < 1000000 && reader.Read(); ++guard) {
        (void)reader.GetName();
        (void)reader.GetValue();
        (void)reader.GetAttribute("value");
      }
    }
  } catch (const qvXmlParserException&) {
  } catch (const std::invalid_argument&) {
  } catch (const std::out_of_range&) {
  }
  FuzzDevice().log().ClearHistory();
  return 0;
}
