#pragma once

#include <string>
#include <string_view>

#include "toolkit/json/qvJsonValue.h"

// Texts that come from the backend or from other players (names, last activity, dates) reach
// the social screens' rich-text labels only through these: escaped, so that no markup of theirs
// takes effect, and cut to the lengths of "SceneData/Social".
namespace social_texts {

inline constexpr std::string_view kSocialData = "SceneData/Social";

// A player's name, shown as written and cut to "Social.NameMaxLength" characters.
std::string Name(std::string_view sName);
// Any other received text ("lastAction", "dTime", a reward parameter), cut to "Social.TextMaxLength".
std::string Received(std::string_view sText);
// The localised text of sKey with sToken replaced by the player's name, shown as written.
std::string WithName(const std::string& sKey, std::string_view sToken, std::string_view sName);
// The value of sKey as received: a text as it is, a number in its JSON form; sDefault when absent.
std::string ReceivedValue(const qvJsonObjectPtr& dic, std::string_view sKey, std::string sDefault = "");

}  // namespace social_texts
