#pragma once

#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "minigames/drawshape/DS_DrawShapeTypes.h"

class qvXmlReader;

// The draw shape's records: its bot set-ups and its level set-ups, read from the design table
// "GameDesign/DrawShape" when the controller's template is built.
class DS_Balancing : public engine::Component, public DS_DrawShapeTypes {
 public:
  static constexpr std::string_view RESOURCE_PATH = "GameDesign/DrawShape";
  // A closed curve needs three points; a grid bigger than this is no design anybody draws on a phone.
  static constexpr int MIN_POINTS = 3;
  static constexpr int MAX_GRID_CELLS = 64;
  static constexpr int MAX_POINTS = 64;

  struct Records {
    std::vector<DrawShapeBootData> m_bootDatas;
    std::vector<DrawShapeData> m_datas;
  };

  // Reads a text of the table; raises DesignTableError naming the table when it does not read or
  // when a record could not be played: no record or no bot, more than 255 records, fewer than
  // three points or more than MAX_POINTS or a point range upside down, a grid without cells or of
  // more than MAX_GRID_CELLS, a width or a fade time that is not above 0, a bot without curves, a
  // curve without keys, or a final-score range upside down.
  static Records ReadRecords(std::string_view sXml);
  // The device's resource; an error is logged and leaves both arrays empty.
  void LoadResource();

  std::vector<DrawShapeBootData> m_bootDatas;
  std::vector<DrawShapeData> m_datas;

 private:
  static void ReadData(const qvXmlReader& xr, Records& records);
  static void ReadBoot(qvXmlReader& xr, Records& records);
  static void Check(const Records& records);
};
