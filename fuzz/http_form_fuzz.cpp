// The stand-in's form decoder over any body and content type: URL-encoded and multipart forms.
// A body that is no well-formed form reads as nothing; a URL-encoded form, written again with
// every byte escaped, reads back the same.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/http/HttpForm.h"
#include "fuzz/FuzzDevice.h"

namespace {

// Turns each byte into three characters: the high four bits and then the low four pick the hex
// digits, so '/' (0x2F) becomes "%2F". Empty text stays empty.
std::string Escaped(const std::string& sText) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string sOut;
  // The unsigned type matters: a signed byte from 0x80 up would shift to a negative index into
  // kHex.
  for (const unsigned char c : sText) {
    sOut += '%';
    sOut += kHex[c >> 4];
    sOut += kHex[c & 0xF];
  }
  return sOut;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::ContextScope scope(FuzzDevice());
  FuzzedDataProvider input(data, size);
  static const char* const kTypes[] = {"application/x-www-form-urlencoded",
                                       "multipart/form-data; boundary=------------------------d74496d66958873e",
                                       "multipart/form-data; boundary=\"b\"", "multipart/form-data; boundary=", ""};
  const std::uint8_t nType = input.ConsumeIntegral<std::uint8_t>();
  // Values 0 to 199 pick one of the five fixed types, 40 values each; 200 to 255 take up to 128
  // input bytes as the type.
  const std::string sType = nType < 200 ? kTypes[nType % std::size(kTypes)] : input.ConsumeRandomLengthString(128);
  const std::string sBody = input.ConsumeRemainingBytesAsString();

  const auto fields = engine::ParseHttpForm(sType, sBody);
  (void)engine::UrlDecode(sBody);
  if (fields) {
    // Duplicate names pass, since the lookup only has to find some field of that name.
    for (const engine::HttpFormField& field : *fields)
      if (engine::FindFormField(*fields, field.name) == nullptr) std::abort();
    if (sType == kTypes[0]) {
      // The separator test works even for a nameless, valueless first field, which still adds "=":
      // such a field followed by a=b gives "=&%61=%62".
      std::string sAgain;
      for (const engine::HttpFormField& field : *fields)
        sAgain += (sAgain.empty() ? "" : "&") + Escaped(field.name) + "=" + Escaped(field.value);
      const auto again = engine::ParseHttpForm(sType, sAgain);
      // The sizes must match before the loop below indexes both lists with the same n.
      if (!again || again->size() != fields->size()) std::abort();
      for (std::size_t n = 0; n < fields->size(); ++n)
        if ((*again)[n].name != (*fields)[n].name || (*again)[n].value != (*fields)[n].value) std::abort();
    }
  }
  FuzzDevice().log().ClearHistory();
  return 0;
}
