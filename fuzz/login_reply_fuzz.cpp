// Any bytes as the login reply's parameters, through the real backend client into the account
// mirror of a game logged in to the stand-in. Nothing may crash, and a reply without the account's
// id and name must leave what the device stored untouched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "account/backend/NetworkBDDManager.h"
#include "engine/PreferenceStore.h"
#include "fuzz/support/FuzzGame.h"
#include "toolkit/json/qvJSON.h"

namespace {

// An independent reading of the two values the login stores: both there with their types.
bool NamesTheAccount(const std::string& sParams) {
  const qvJsonObjectPtr params = qvJSON::Deserialize(sParams).AsObject();
  if (!params) return false;
  const qvJsonValue* id = params->Find("nUserId");
  const qvJsonValue* name = params->Find("sPlayerName");
  return id != nullptr && (id->AsInteger() != nullptr || id->AsUnsignedInteger() != nullptr) && name != nullptr &&
         name->AsString() != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzGame& game = FuzzGame::Instance();
  const std::string sParams(reinterpret_cast<const char*>(data), size);
  engine::IPreferenceStore& stored = game.device().preferences();
  const int nStoredId = stored.GetInt("nPlayerId", -2);
  const std::string sStoredName = stored.GetString("PlayerName", "?");

  game.http().SetOverride([&sParams](std::string_view sMethod) -> std::optional<std::string> {
    if (sMethod != "user.login") return std::nullopt;
    return R"({"sMethod":"user.login","nError":0,"oParams":)" + sParams + "}";
  });
  {
    engine::ContextScope scope(game.device());
    game.backend().UserLogin();
  }
  game.Pump(4);
  game.http().SetOverride(nullptr);
  if (!NamesTheAccount(sParams) &&
      (stored.GetInt("nPlayerId", -2) != nStoredId || stored.GetString("PlayerName", "?") != sStoredName))
    std::abort();  // an invalid reply overwrote the stored account
  game.Recover();
  return 0;
}
