/*
 * Formats traffic records as text, one line per second, and writes them to a file. Serialize walks
 * the map in key order and lets each entry's ToString finish its line. AddMessage ignores its
 * arguments, so the map stays empty unless other code fills it directly.
 */
#include "flow/network/BandWidthController.h"

#include <charconv>
#include <fstream>

namespace {

// The shortest text that reads back as the same float, with '.' whatever the locale.
std::string FloatText(float fValue) {
  // The shortest form of a float is far below 32 characters, so the conversion cannot run out of
  // room. No terminator is written; result.ptr marks the end.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, fValue);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string BandWidthController::BandWidthSecondData::ToString() const {
  std::string sText =
      std::to_string(nTotalSize) + ";" + std::to_string(m_messages.size()) + ";" + std::to_string(nMaxSize) + ";";
  for (std::size_t i = 0; i < m_messages.size(); ++i) {
    if (i > 0) sText += "|";
    const BandWidthMessage& message = m_messages[i];
    sText += FloatText(message.m_fRealTime) + " # " + message.m_sMessage + " # " + std::to_string(message.m_nSize);
  }
  return sText;
}

void BandWidthController::AddMessage(const std::string& /*sMessage*/, int /*nSize*/) {}

std::string BandWidthController::Serialize() const {
  std::string sText;
  bool bHasPrevious = false;
  // Wider than the int key, so that nPrevious + 1 cannot overflow.
  long long nPrevious = 0;
  for (const auto& [nSecond, data] : m_secondDictionnary) {
    // Seconds 3 and 6 put lines for 4 and 5 between them; the first entry has no gap to fill.
    if (bHasPrevious)
      for (long long nMissing = nPrevious + 1; nMissing < nSecond; ++nMissing)
        sText.append("\n").append(std::to_string(nMissing)).append("; 0;0;0;0");
    if (!sText.empty()) sText += "\n";
    sText += std::to_string(nSecond) + ";" + data.ToString();
    bHasPrevious = true;
    nPrevious = nSecond;
  }
  return sText;
}

void BandWidthController::SaveInfo() const {
  std::ofstream file("bandWidthControl.txt", std::ios::binary | std::ios::trunc);
  file << Serialize();
}
