#pragma once

#include <map>
#include <string>
#include <vector>

#include "toolkit/qvSingleton.h"

// A recorder of the battle's network traffic per second, which the player object's message
// bodies and hooks report to. Its recording entry point is inert: it holds nothing, and its
// report stays empty.
class BandWidthController : public qvSingleton<BandWidthController> {
 public:
  class BandWidthMessage {
   public:
    BandWidthMessage(float fTime, std::string sMsg, int nSize)
        : m_fRealTime(fTime), m_sMessage(std::move(sMsg)), m_nSize(nSize) {}
    float m_fRealTime;
    std::string m_sMessage;
    int m_nSize;
  };

  class BandWidthSecondData {
   public:
    int nTotalSize = 0;
    int nMaxSize = 0;
    std::vector<BandWidthMessage> m_messages;
    // "total;count;max;" then the messages joined by '|', each "time # label # size".
    std::string ToString() const;
  };

  // A message's label and payload size in bytes. Records nothing.
  void AddMessage(const std::string& sMessage, int nSize);
  // One line per second in rising order, a "; 0;0;0;0" line for each second missing between
  // two; empty while nothing is recorded.
  std::string Serialize() const;
  // Writes the report to "bandWidthControl.txt" in the working directory. The game never calls it.
  void SaveInfo() const;

  std::map<int, BandWidthSecondData> m_secondDictionnary;
};
