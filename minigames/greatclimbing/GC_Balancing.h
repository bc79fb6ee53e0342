#pragma once

#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "minigames/greatclimbing/GC_GreatClimbingTypes.h"

class qvXmlReader;

// The great climbing's records: its level set-ups (the wall's growth bands) and its bot
// set-ups, read from the design table "GameDesign/GreatClimbing" when the controller's template
// is built.
class GC_Balancing : public engine::Component, public GC_GreatClimbingTypes {
 public:
  static constexpr std::string_view RESOURCE_PATH = "GameDesign/GreatClimbing";

  struct Records {
    std::vector<GreatClimbingData> m_greatClimbingDatas;
    std::vector<GreatClimbingBootData> m_greatClimbingBootDatas;
  };

  // Reads a text of the table; raises DesignTableError naming the table when it does not read or
  // when a record could not be played: no record or no bot, more than 255 records, records of
  // different game times (both devices must end together), a record without bands or with bands
  // out of altitude order, a distance range upside down or that never leaves the parent's
  // cell, a child count range upside down or below 0, a size curve that leaves the grip sprites
  // or a life curve that leaves 0..3, a missing curve, a bot without altitude curves, a bot
  // curve outside 0..1, or a final altitude range upside down or below 0.
  static Records ReadRecords(std::string_view sXml, float fWallEltSize);
  // The device's resource; an error is logged and leaves both arrays empty.
  void LoadResource(float fWallEltSize);

  std::vector<GreatClimbingData> m_greatClimbingDatas;
  std::vector<GreatClimbingBootData> m_greatClimbingBootDatas;
};
