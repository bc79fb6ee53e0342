// Any request text into the stand-in backend's dispatch, with a live session, none or a forged
// one: every remote method with arbitrary parameters, and envelopes that are not envelopes.
// Every request gets an envelope back with its error in "nError"; nothing may crash.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "account/backend/NetworkBDDMethods.h"
#include "fuzz/FuzzDevice.h"
#include "services/backend/BackendServer.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/qvDicTools.h"

namespace {

// One stand-in for the whole run, with two accounts logged in.
struct StandIn {
  std::int64_t nNow = 1767225600;
  backend::BackendServer server{[this] {
    backend::BackendConfig config;
    config.fnNow = [this] { return nNow; };
    config.fnLog = [](engine::LogType, const std::string&) {};
    return config;
  }()};
  std::string sSessions[2];

  StandIn() {
    for (int n = 0; n < 2; ++n) {
      const std::string sReply = server.dispatcher().Dispatch(
          R"({"sMethod":"user.login","oParams":{"sVersion":"17","sUniqueDeviceId":"fuzz-)" + std::to_string(n) +
              R"(","eSource":1,"nUserId":-1}})",
          "");
      const qvJsonObjectPtr params = qvDicTools::GetValueDictionary(qvJSON::Deserialize(sReply).AsObject(), "oParams");
      sSessions[n] = qvDicTools::GetValueString(params, "PHPSESSID", "");
      if (sSessions[n].empty()) std::abort();
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::ContextScope scope(FuzzDevice());
  static StandIn standIn;
  FuzzedDataProvider input(data, size);
  standIn.nNow += input.ConsumeIntegralInRange<int>(0, 3600);
  for (int nCall = 0; nCall < 8 && input.remaining_bytes() > 0; ++nCall) {
    const std::size_t nMethod = input.ConsumeIntegralInRange<std::size_t>(0, NetworkBDDMethods::kMethodCount);
    const std::uint8_t nSession = input.ConsumeIntegral<std::uint8_t>();
    const bool bRawEnvelope = input.ConsumeIntegral<std::uint8_t>() >= 240;
    const std::string sText = input.ConsumeRandomLengthString(2048);
    const std::string sMethod(nMethod == 0 ? std::string_view("no.such.method")
                                           : NetworkBDDMethods::METHODS[nMethod].sWireName);
    const std::string sRequest = bRawEnvelope ? sText : R"({"sMethod":")" + sMethod + R"(","oParams":)" + sText + "}";
    const std::string sSession = nSession < 96    ? standIn.sSessions[0]
                                 : nSession < 192 ? standIn.sSessions[1]
                                 : nSession < 224 ? std::string()
                                                  : standIn.sSessions[0].substr(0, 63) + "0";
    const std::string sReply = standIn.server.dispatcher().Dispatch(sRequest, sSession);
    const qvJsonObjectPtr envelope = qvJSON::Deserialize(sReply).AsObject();
    if (!envelope || envelope->Find("nError") == nullptr || envelope->Find("nError")->AsInteger() == nullptr)
      std::abort();  // every request gets an envelope with its error number
  }
  FuzzDevice().log().ClearHistory();
  return 0;
}
