#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// Splitting of the backend's packed account texts ("a:b|c:d"), one separator per level. Pieces
// are views into the text, which must outlive them.
class PackedText {
 public:
  PackedText() = delete;

  // Every piece, empty ones included: "a||b" gives three, "" gives one empty piece.
  static std::vector<std::string_view> Split(std::string_view sText, char cSeparator) {
    std::vector<std::string_view> pieces;
    std::size_t nStart = 0;
    while (true) {
      const std::size_t nEnd = sText.find(cSeparator, nStart);
      pieces.push_back(sText.substr(nStart, nEnd == std::string_view::npos ? std::string_view::npos : nEnd - nStart));
      if (nEnd == std::string_view::npos) return pieces;
      nStart = nEnd + 1;
    }
  }

  // The two sides of a text that holds the separator exactly once; none otherwise.
  static std::optional<std::pair<std::string_view, std::string_view>> SplitPair(std::string_view sText,
                                                                                char cSeparator) {
    const std::size_t nAt = sText.find(cSeparator);
    if (nAt == std::string_view::npos || sText.find(cSeparator, nAt + 1) != std::string_view::npos) return std::nullopt;
    return std::pair{sText.substr(0, nAt), sText.substr(nAt + 1)};
  }
};
