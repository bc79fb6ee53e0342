#pragma once

#include <stdexcept>
#include <string>

// A syntax error of the XML parser, with the line and column the parser had reached.
class qvXmlParserException : public std::runtime_error {
 public:
  qvXmlParserException(const std::string& sMessage, int nLine, int nColumn);

  int Line() const { return m_nLine; }
  int Column() const { return m_nColumn; }

 private:
  int m_nLine;
  int m_nColumn;
};
