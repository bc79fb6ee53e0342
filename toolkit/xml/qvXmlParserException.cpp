#include "toolkit/xml/qvXmlParserException.h"

qvXmlParserException::qvXmlParserException(const std::string& sMessage, int nLine, int nColumn)
    : std::runtime_error(sMessage + ". At (" + std::to_string(nLine) + "," + std::to_string(nColumn) + ")"),
      m_nLine(nLine),
      m_nColumn(nColumn) {}
