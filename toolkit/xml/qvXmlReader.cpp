/*
 * Puts typed, forgiving access on top of the pull parser: without a parser, reads give false,
 * empty or default results. Typed attribute getters go through GetAttribute, and number texts
 * through the two ParseInvariant methods, which raise on bad input. The search and vector methods
 * share the parser's single forward position, so whatever they pass is gone. ReadSubtree instead
 * copies the source of an element's content into a separate reader.
 */
#include "toolkit/xml/qvXmlReader.h"

#include <stdexcept>

#include "engine/Log.h"
#include "toolkit/qvParseTools.h"
#include "toolkit/qvTools.h"
#include "toolkit/xml/qvXmlParser.h"

qvXmlReader::qvXmlReader() = default;
qvXmlReader::~qvXmlReader() = default;
qvXmlReader::qvXmlReader(qvXmlReader&&) noexcept = default;
qvXmlReader& qvXmlReader::operator=(qvXmlReader&&) noexcept = default;

bool qvXmlReader::Init(std::string_view sXml, bool /*bFromResource*/) {
  // An empty text leaves an earlier parser in place.
  if (sXml.empty()) return false;
  // A new parser for each text, because Create does not reset line counts or open elements.
  // Nothing is parsed yet, so malformed XML shows only on reading.
  m_xr = std::make_unique<qvXmlParser>();
  m_xr->Create(sXml);
  return true;
}

bool qvXmlReader::Read() { return m_xr && m_xr->Read(); }

void qvXmlReader::Close() {
  // The parser object survives, so the last node and its attributes stay readable while Read
  // returns false. Clean drops those as well.
  if (m_xr) m_xr->Close();
}

void qvXmlReader::Clean() { m_xr.reset(); }

qvXmlReader::qvXmlNodeType qvXmlReader::NodeType() const { return m_xr ? m_xr->NodeType() : qvXmlNodeType::None; }
std::string qvXmlReader::Name() const { return m_xr ? m_xr->Name() : std::string(); }
std::string qvXmlReader::Value() const { return m_xr ? m_xr->Value() : std::string(); }
bool qvXmlReader::HasElementEnd() const { return m_xr && m_xr->HasEnd(); }

std::vector<std::string> qvXmlReader::GetAttributeNames() const {
  return m_xr ? m_xr->GetAttributeNames() : std::vector<std::string>();
}

std::vector<std::string> qvXmlReader::GetAttributeValues() const {
  return m_xr ? m_xr->GetAttributeValues() : std::vector<std::string>();
}

std::optional<std::string> qvXmlReader::GetAttribute(std::string_view sAttr) const {
  if (!m_xr) return std::nullopt;
  std::optional<std::string> sValue = m_xr->GetAttribute(sAttr);
  // An empty value counts as missing, so x="" yields the caller's default in the getters below.
  if (sValue && sValue->empty()) return std::nullopt;
  return sValue;
}

std::string qvXmlReader::GetAttribute(std::string_view sAttr, std::string_view sDefault) const {
  std::optional<std::string> sValue = GetAttribute(sAttr);
  return sValue ? std::move(*sValue) : std::string(sDefault);
}

float qvXmlReader::GetAttributeFloat(std::string_view sAttr, float fDefault) const {
  const std::optional<std::string> sValue = GetAttribute(sAttr);
  // The default covers only a missing or empty attribute; text that is not a number raises instead
  // of falling back.
  return sValue ? ParseInvariantFloat(*sValue) : fDefault;
}

int qvXmlReader::GetAttributeInt(std::string_view sAttr, int nDefault) const {
  const std::optional<std::string> sValue = GetAttribute(sAttr);
  return sValue ? ParseInvariantInt(*sValue) : nDefault;
}

bool qvXmlReader::GetAttributeBool(std::string_view sAttr, bool bDefault) const {
  const std::optional<std::string> sValue = GetAttribute(sAttr);
  return sValue ? qvTools::ReadBool(*sValue, bDefault) : bDefault;
}

engine::Vector2 qvXmlReader::GetAttributeVector2(engine::Vector2 vDefault) const {
  // Components fall back separately: x="3" alone with a default of (1, 2) gives (3, 2).
  return {GetAttributeFloat("x", vDefault.x), GetAttributeFloat("y", vDefault.y)};
}

engine::Vector3 qvXmlReader::GetAttributeVector3(engine::Vector3 vDefault) const {
  return {GetAttributeFloat("x", vDefault.x), GetAttributeFloat("y", vDefault.y), GetAttributeFloat("z", vDefault.z)};
}

std::string qvXmlReader::ReadInnerXml() {
  if (!m_xr) return {};
  try {
    return m_xr->ReadInnerXml();
  } catch (const std::exception& e) {
    // An error, not information: a broken sub-tree must not pass for an empty one.
    engine::LogError(std::string("WTF : ") + e.what());
    // The caller cannot tell this from an empty element except by the log, and the reader stays
    // where the error struck.
    return {};
  }
}

std::unique_ptr<qvXmlReader> qvXmlReader::ReadSubtree() {
  const std::string sInner = ReadInnerXml();
  // Null stands for an empty element as well as for a failed read.
  if (sInner.empty()) return nullptr;
  auto subtree = std::make_unique<qvXmlReader>();
  const std::string sRoot(INNER_SUBTREE_ROOT_NAME);
  // The wrapper gives sibling nodes one root, so the first node of the new reader is this element,
  // not the content. Lines and columns in its errors count from the wrapper.
  subtree->Init("<" + sRoot + ">" + sInner + "</" + sRoot + ">");
  return subtree;
}

// Call it on an element that has a separate end tag; after "<a/>" it would run on to a later
// "</a>" or to the end. The delegate shares this reader and must not consume that end tag itself.
// A nested element of the same name also ends the loop.
void qvXmlReader::ParseElement(std::string_view sName, const ItemParseDelegate& Dlg) {
  while (Read()) {
    if (NodeType() == qvXmlNodeType::EndElement && EqualsIgnoreCase(Name(), sName)) return;
    if (IsNodeElement()) Dlg(*this);
  }
}

bool qvXmlReader::FindStartElement(std::string_view sName) {
  const auto isWanted = [&] { return IsNodeElement() && EqualsIgnoreCase(Name(), sName); };
  // Moves before testing, so the current node is skipped. A failed search consumes the rest of the
  // text.
  while (Read())
    if (isWanted()) return true;
  // Reached at the end of the text, where the last node is still current and gets tested.
  return isWanted();
}

// Moves from the start tag to the next node, which must be the number's text.
float qvXmlReader::ReadFloatFromXml() { return Read() ? ParseInvariantFloat(Value()) : 0.0f; }

engine::Vector3 qvXmlReader::ReadVector3() {
  float components[3] = {};
  const char* names[] = {"X", "Y", "Z"};
  // The elements must come in the order X, Y, Z. With "<X>1</X><Z>3</Z>" the search for Y runs to
  // the end, so Z is not found either and the result is (1, 0, 0).
  for (int i = 0; i < 3; ++i)
    if (FindStartElement(names[i])) components[i] = ReadFloatFromXml();
  return {components[0], components[1], components[2]};
}

engine::Vector2 qvXmlReader::ReadVector2() {
  float components[2] = {};
  const char* names[] = {"X", "Y"};
  // As in ReadVector3, Y must follow X, and a component not found stays 0.
  for (int i = 0; i < 2; ++i)
    if (FindStartElement(names[i])) components[i] = ReadFloatFromXml();
  return {components[0], components[1]};
}

namespace {

// Turns a parse status into an exception that names the text, with separate types for unreadable
// and out-of-range input; otherwise the value passes through.
template <class T>
T CheckNumber(qvParseTools::NumberStatus eStatus, T value, std::string_view sText, const char* sWhat) {
  if (eStatus == qvParseTools::NumberStatus::Unreadable)
    throw std::invalid_argument("'" + std::string(sText) + "' is not " + sWhat);
  if (eStatus == qvParseTools::NumberStatus::OutOfRange)
    throw std::out_of_range("'" + std::string(sText) + "' is outside the range of " + sWhat);
  return value;
}

}  // namespace

float qvXmlReader::ParseInvariantFloat(std::string_view sText) {
  float fValue = 0;
  const auto eStatus = qvParseTools::ReadReal(sText, qvParseTools::NumberStyle::Float, fValue);
  return CheckNumber(eStatus, fValue, sText, "a float");
}

int qvXmlReader::ParseInvariantInt(std::string_view sText) {
  int nValue = 0;
  const auto eStatus = qvParseTools::ReadInteger(sText, qvParseTools::NumberStyle::Integer, nValue);
  return CheckNumber(eStatus, nValue, sText, "a 32-bit integer");
}

void qvXmlReader::FailEnum(std::string_view sText, std::string_view sEnum) {
  throw std::invalid_argument("Requested value '" + std::string(sText) + "' was not found in " + std::string(sEnum));
}

bool qvXmlReader::EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Folds only the ASCII letters, whatever the locale; bytes of other characters must match
  // exactly.
  const auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}
