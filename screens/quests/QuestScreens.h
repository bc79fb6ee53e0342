#pragma once

#include <string>
#include <string_view>

class NetworkBDDManager;
class SceneData;

// What the quests, progression and party screens share: their scene numbers, the backend client
// they send through and the filling of a text's placeholder.
namespace quest_screens {

inline constexpr std::string_view kSceneData = "SceneData/QuestScreens";
const SceneData& Data();

// The device's backend client; null (and said in the log) when the scene has none.
NetworkBDDManager* Backend();

// The localised text of sId with every sToken replaced by sValue.
std::string LocalisedWith(const std::string& sId, std::string_view sToken, std::string_view sValue);
// sText with every sToken replaced by sValue.
std::string Replaced(std::string sText, std::string_view sToken, std::string_view sValue);

}  // namespace quest_screens
