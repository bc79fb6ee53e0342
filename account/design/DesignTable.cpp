/*
 * Loads the text of a design table, runs a table's own reading code over it and reports failures
 * as a DesignTableError that names the table. Require and the parsers throw plain standard
 * exceptions without that name; Read adds it, so they are meant to be called from its delegates.
 */
#include "account/design/DesignTable.h"

#include <charconv>
#include <cstdint>

#include "engine/Context.h"

DesignTableError::DesignTableError(std::string_view sTable, std::string_view sReason)
    : std::runtime_error("Game-design table " + std::string(sTable) + ": " + std::string(sReason)), m_sTable(sTable) {}

std::string DesignTable::LoadResourceText(std::string_view sTable) {
  std::optional<std::string> sText = engine::Context::Require().resources().LoadText(std::string(sTable));
  if (!sText) throw DesignTableError(sTable, "the resource does not exist");
  // The string inside the optional is not a local variable, so without the explicit move it would
  // be copied.
  return std::move(*sText);
}

void DesignTable::Read(std::string_view sTable, std::string_view sXml, const ReadDelegate& Dlg,
                       const CheckDelegate& Check) {
  try {
    qvXmlReader xr;
    // When Init returns false the delegate is skipped without an error, but Check still runs and
    // can refuse a table left empty.
    if (xr.Init(sXml)) {
      Dlg(xr);
      xr.Close();
    }
    if (Check) Check();
  } catch (const DesignTableError&) {
    // DesignTableError is itself a std::exception, so this handler must come first, or the message
    // would get its table prefix twice.
    throw;
  } catch (const std::exception& e) {
    throw DesignTableError(sTable, e.what());
  }
}

// Splitting "a;b,,c" at ";," gives "a", "b", "" and "c"; an empty text gives one empty piece. The
// pieces are views into sText and must not outlive it.
std::vector<std::string_view> DesignTable::Split(std::string_view sText, std::string_view sSeparators) {
  std::vector<std::string_view> pieces;
  std::size_t nStart = 0;
  while (true) {
    const std::size_t nEnd = sText.find_first_of(sSeparators, nStart);
    if (nEnd == std::string_view::npos) {
      pieces.push_back(sText.substr(nStart));
      return pieces;
    }
    pieces.push_back(sText.substr(nStart, nEnd - nStart));
    nStart = nEnd + 1;
  }
}

int DesignTable::ParseInt(std::string_view sText) { return qvXmlReader::ParseInvariantInt(sText); }

int DesignTable::ParseHex(std::string_view sText) {
  const std::size_t nFirst = sText.find_first_not_of(" \t\r\n");
  const std::size_t nLast = sText.find_last_not_of(" \t\r\n");
  const std::string_view sDigits =
      nFirst == std::string_view::npos ? std::string_view() : sText.substr(nFirst, nLast - nFirst + 1);
  std::uint32_t nValue = 0;
  const auto [end, error] = std::from_chars(sDigits.data(), sDigits.data() + sDigits.size(), nValue, 16);
  // On overflow from_chars still moves past all the digits, so "1FFFFFFFF" passes this test and
  // gets the range error below.
  if (sDigits.empty() || error == std::errc::invalid_argument || end != sDigits.data() + sDigits.size())
    throw std::invalid_argument("'" + std::string(sText) + "' is not a hexadecimal number");
  if (error == std::errc::result_out_of_range)
    throw std::out_of_range("'" + std::string(sText) + "' is outside 32 bits");
  // Values from 80000000 up turn negative in the int; "FFFFFFFF" gives -1.
  return static_cast<int>(nValue);
}

void DesignTable::Require(bool bCondition, const std::string& sReason) {
  if (!bCondition) throw std::invalid_argument(sReason);
}
