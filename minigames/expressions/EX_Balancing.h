#pragma once

#include <string_view>
#include <vector>

#include "minigames/expressions/EX_ExpressionsTypes.h"
#include "minigames/framework/MG_Balancing.h"

class qvXmlReader;

// The expressions game's records, read from the design table "GameDesign/Expressions" when the
// controller's template is built: its bot set-ups, its level set-ups, and the arrival curves of
// its characters (which both devices must hold alike, since the schedule draws among them).
class EX_Balancing
    : public MG_Balancing<EX_ExpressionsTypes::ExpressionsDataBotData, EX_ExpressionsTypes::ExpressionsData> {
 public:
  using ExpressionsData = EX_ExpressionsTypes::ExpressionsData;
  using ExpressionsDataBotData = EX_ExpressionsTypes::ExpressionsDataBotData;
  using ApparitionAnimationData = EX_ExpressionsTypes::ApparitionAnimationData;

  static constexpr std::string_view RESOURCE_PATH = "GameDesign/Expressions";

  struct Records {
    std::vector<ExpressionsDataBotData> m_bootDatas;
    std::vector<ExpressionsData> m_datas;
    std::vector<ApparitionAnimationData> m_apparitions;
  };

  // Reads a text of the table; raises DesignTableError naming the table when it does not read or
  // when a record could not be played: no record, bot or arrival curve; more than 255 records; a
  // record without phases, whose first phase does not start at 0 or whose phases are out of time
  // order; a range upside down or below 0; no time between characters, no arrival or no hiding
  // time; a chance outside 0..100; eye or mouth counts outside 1..the sprites drawn; fewer faces
  // than wanted ones plus a decoy; a curve without keys or a bot chance leaving 0..1.
  static Records ReadRecords(std::string_view sXml);
  // The device's resource; an error is logged and leaves every array empty.
  void LoadResource();

  std::vector<ApparitionAnimationData> m_apparitions;

 private:
  static void ReadData(qvXmlReader& xr, Records& records);
  static void ReadBoot(qvXmlReader& xr, Records& records);
  static void ReadApparition(qvXmlReader& xr, Records& records);
  static void Check(const Records& records);
};
