#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

// The numbers a designer tunes without rebuilding (clip lengths, delays, fade times), read once
// per device from a resource under "SceneData/" with the toolkit's XML reader:
//
//   <SCENEDATA>
//     <VALUE id="GenericTransition.TransitionIn" value="0.4"/>
//   </SCENEDATA>
//
// A value the file does not give keeps the default its reader passes, so a missing file only
// means the built-in numbers. A file that does not read, or a value that is not a finite number,
// is reported as an error; the values read before it stay.
class SceneData {
 public:
  // The device's copy of that resource ("SceneData/FlowHuds"), read on first use.
  static SceneData& Of(std::string_view sResource);

  float Float(std::string_view sId, float fDefault) const;
  // A length of time: a value below 0 is reported and the default used instead.
  float Duration(std::string_view sId, float fDefault) const;
  bool Has(std::string_view sId) const { return m_values.find(sId) != m_values.end(); }
  // Replaces a value on this device (tests that want other clip lengths set them before the
  // templates are first instantiated).
  void Set(std::string sId, float fValue) { m_values[std::move(sId)] = fValue; }

  // Reads a text as the file would be read; errors are logged with sName.
  static SceneData Parse(std::string_view sXml, std::string_view sName);

 private:
  std::map<std::string, float, std::less<>> m_values;
};

// The flow's HUD timings (clip lengths, event times, fade times), in seconds.
inline constexpr std::string_view kFlowHudsSceneData = "SceneData/FlowHuds";
inline float FlowHudValue(std::string_view sId, float fDefault) {
  return SceneData::Of(kFlowHudsSceneData).Duration(sId, fDefault);
}
