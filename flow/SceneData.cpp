/*
 * Reads tuning numbers from XML resources and keeps them by id. Of loads a resource once per
 * device and returns the same object afterwards; Parse turns the text into values; Float and
 * Duration look them up with the caller's default. Problems in the data are logged and not thrown
 * to the caller.
 */
#include "flow/SceneData.h"

#include <cmath>
#include <exception>
#include <memory>
#include <optional>

#include "engine/Context.h"
#include "engine/Log.h"
#include "toolkit/xml/qvXmlReader.h"

namespace {

struct SceneDataCache {
  std::map<std::string, std::unique_ptr<SceneData>, std::less<>> files;
};

}  // namespace

SceneData SceneData::Parse(std::string_view sXml, std::string_view sName) {
  SceneData data;
  try {
    qvXmlReader xr;
    if (!xr.Init(sXml)) return data;
    while (xr.Read()) {
      if (!xr.IsNodeElement() || xr.Name() != "VALUE") continue;
      const std::optional<std::string> sId = xr.GetAttribute("id");
      const std::optional<std::string> sValue = xr.GetAttribute("value");
      if (!sId || !sValue) {
        engine::LogError("Scene data " + std::string(sName) + ": a VALUE without id or value is skipped");
        continue;
      }
      float fValue = 0;
      // A number that does not parse is caught here and turned into NAN, so it meets the same
      // check as an infinite one and costs only its own entry, not the rest of the file.
      try {
        fValue = qvXmlReader::ParseInvariantFloat(*sValue);
      } catch (const std::exception&) {
        fValue = NAN;
      }
      if (!std::isfinite(fValue)) {
        engine::LogError("Scene data " + std::string(sName) + ": '" + *sId + "' has no usable value ('" + *sValue +
                         "'); its default is kept");
        continue;
      }
      // If an id occurs twice, the later usable value replaces the earlier.
      data.m_values[*sId] = fValue;
    }
  } catch (const std::exception& e) {
    engine::LogError("Scene data " + std::string(sName) + " does not read: " + e.what());
  }
  return data;
}

SceneData& SceneData::Of(std::string_view sResource) {
  SceneDataCache& cache = engine::Context::Require().registry().Get<SceneDataCache>();
  if (const auto it = cache.files.find(sResource); it != cache.files.end()) return *it->second;
  const std::string sPath(sResource);
  const std::optional<std::string> sText = engine::Context::Require().resources().LoadText(sPath);
  if (!sText) engine::LogWarning("Scene data " + sPath + " not found: the built-in values are used");
  // A missing resource is stored as an empty SceneData, so the load and its warning are not
  // repeated at the next call.
  auto data = std::make_unique<SceneData>(sText ? Parse(*sText, sPath) : SceneData());
  SceneData& ref = *data;
  // The cache owns the object, and the reference given out stays good as long as its entry does.
  cache.files.emplace(sPath, std::move(data));
  return ref;
}

float SceneData::Float(std::string_view sId, float fDefault) const {
  const auto it = m_values.find(sId);
  return it == m_values.end() ? fDefault : it->second;
}

float SceneData::Duration(std::string_view sId, float fDefault) const {
  const float fValue = Float(sId, fDefault);
  // Zero is a valid duration; a value of -0.5 is logged and replaced by the default.
  if (fValue >= 0) return fValue;
  engine::LogError("Scene data: the duration '" + std::string(sId) + "' is below 0; " + std::to_string(fDefault) +
                   " is used");
  return fDefault;
}
