/*
 * Splits XML text into nodes, one per ReadContent call, whether the caller pulls with Read or is
 * called back by Parse. ReadContent gathers leading white space in m_buffer and picks a node
 * method from the unit after '<'. Start tags push onto m_elementNames and end tags pop it, so
 * names left at the end mean unclosed elements. The text cursor advances through ReadUnit or
 * AppendRun, which also count lines and columns; moving it any other way would falsify error
 * positions.
 */
#include "toolkit/xml/qvXmlParser.h"

#include <algorithm>
#include <string_view>

#include "toolkit/qvUtf16.h"

namespace {

bool IsWhitespace(int c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// Every white space ends a name, as in standard XML, so a tag broken over CR LF lines or with
// tabs between attributes reads as it looks.
bool EndsName(int c) {
  return c < 0 || IsWhitespace(c) || c == '"' || c == '/' || c == '<' || c == '=' || c == '>' || c == '?';
}

// The end of the text (-1) is refused too, because EndsName accepts it.
bool IsNameStart(int c) { return !EndsName(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.'; }

// The -1 for a non-digit ends the caller's digit loop. 'b' is 11 in hexadecimal but -1 in decimal.
int DigitValue(int c, bool bHex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!bHex) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string UnitText(int c) { return qvUtf16::ToUtf8(std::u16string(1, static_cast<char16_t>(c))); }

struct PredefinedEntity {
  std::string_view sName;
  char16_t cUnit;
};

constexpr PredefinedEntity kEntities[] = {{"amp", u'&'}, {"lt", u'<'}, {"gt", u'>'}, {"quot", u'"'}, {"apos", u'\''}};

constexpr std::string_view kCDataKeyword = "CDATA[";

}  // namespace

// --- Attribute list --------------------------------------------------------------------------

std::optional<std::string> qvXmlParser::AttrListImpl::GetValue(std::string_view sName) const {
  // Both lists share one index, so they must grow and empty together. With a repeated name the
  // first value wins.
  for (std::size_t i = 0; i < m_attrNames.size(); ++i)
    if (m_attrNames[i] == sName) return m_attrValues[i];
  return std::nullopt;
}

void qvXmlParser::AttrListImpl::Add(std::string sName, std::string sValue) {
  m_attrNames.push_back(std::move(sName));
  m_attrValues.push_back(std::move(sValue));
}

void qvXmlParser::AttrListImpl::Clear() {
  m_attrNames.clear();
  m_attrValues.clear();
}

// --- Life of a parser ------------------------------------------------------------------------

qvXmlParser::qvXmlParser() {
  m_buffer.reserve(200);
  m_nameBuffer.reserve(30);
}

qvXmlParser::~qvXmlParser() = default;

void qvXmlParser::Create(std::string_view sXml) {
  // m_ownedReader owns the text, while m_reader is only a borrowed pointer, which in push mode
  // points at the caller's reader. The null handler silences callbacks in pull mode.
  m_ownedReader = std::make_unique<qvStringReader>(sXml);
  m_reader = m_ownedReader.get();
  m_handler = nullptr;
}

bool qvXmlParser::Read() {
  if (m_reader == nullptr) return false;
  if (m_reader->IsEOF()) {
    // White space still buffered must be flushed here, since no later node will do it.
    HandleBufferedContent();
    if (!m_elementNames.empty()) Fail("Insufficient close tag: " + m_elementNames.back());
    return false;
  }
  ReadContent();
  return true;
}

void qvXmlParser::Close() {
  m_reader = nullptr;
  m_ownedReader.reset();
}

void qvXmlParser::Parse(qvStringReader& input, IContentHandler* handler) {
  m_handler = handler;
  m_reader = &input;
  // The handler receives the parser and may call Close here; m_reader is then null and the loop
  // does not start.
  if (m_handler != nullptr) m_handler->OnStartParsing(*this);
  while (m_reader != nullptr && !m_reader->IsEOF()) ReadContent();
  HandleBufferedContent();
  if (!m_elementNames.empty()) Fail("Insufficient close tag: " + m_elementNames.back());
  if (m_handler != nullptr) m_handler->OnEndParsing(*this);
  ResetAfterParse();
}

void qvXmlParser::ResetAfterParse() {
  m_nLine = 1;
  m_nColumn = 0;
  m_handler = nullptr;
  // Close forgets the caller's reader without destroying it; only a reader made by Create is
  // freed. Name, Value and HasEnd keep their last contents.
  Close();
  m_elementNames.clear();
  m_attributes.Clear();
  m_buffer.clear();
  m_bIsWhitespace = false;
  m_NodeType = qvXmlNodeType::None;
}

std::string qvXmlParser::ReadInnerXml() {
  if (m_bHasEnd || m_reader == nullptr) return {};
  const int nStart = m_reader->Position();
  // Depth 1 is the element whose start tag was already read. In "<b><c/></b></a>" read inside a, b
  // raises the depth to 2, c leaves it alone because it has no separate end node, "</b>" lowers it
  // to 1, and "</a>" ends the result before itself.
  int nDepth = 1;
  for (;;) {
    const int nNodeStart = m_reader->Position();
    // Read returns false only when no element is open, as when this is called straight after
    // Create; the result is then the rest of the text. With open elements Read raises instead.
    if (!Read()) return m_reader != nullptr ? m_reader->Extract(nStart, nNodeStart) : std::string();
    if (m_NodeType == qvXmlNodeType::Element && !m_bHasEnd) {
      ++nDepth;
    } else if (m_NodeType == qvXmlNodeType::EndElement) {
      // The white space a Read consumes before its tag stays out of the result.
      if (nDepth == 1) return m_reader->Extract(nStart, nNodeStart);
      --nDepth;
    }
  }
}

// --- Nodes -----------------------------------------------------------------------------------

void qvXmlParser::ReadContent() {
  if (IsWhitespace(m_reader->Peek())) ReadWhitespaceRun();
  // Text that ends in white space also comes here: the newline after "<a/>\n" yields one more Text
  // node with an empty Value before Read returns false.
  if (m_reader->Peek() != '<') {
    ReadCharacterData();
    return;
  }
  // Takes only the '<'. The '?', '/' or '!' stays unread, and the chosen method must consume it.
  ReadUnit();
  switch (m_reader->Peek()) {
    case '?':
      ReadProcessingInstruction();
      break;
    case '/':
      ReadEndTag();
      break;
    case '!':
      ReadDeclaration();
      break;
    default:
      ReadStartTag();
      break;
  }
}

void qvXmlParser::ReadWhitespaceRun() {
  // A buffer that already holds something keeps its flag, so white space after CDATA text is not
  // reported as ignorable.
  if (m_buffer.empty()) m_bIsWhitespace = true;
  while (IsWhitespace(m_reader->Peek())) m_buffer += static_cast<char16_t>(ReadUnit());
  const int next = m_reader->Peek();
  // White space followed by character data is not ignorable.
  if (next != '<' && next >= 0) m_bIsWhitespace = false;
}

void qvXmlParser::ReadCharacterData() {
  // Drops the white space ReadContent gathered, so " hi " gives the Value "hi ": leading blanks
  // go, trailing ones stay.
  m_buffer.clear();
  for (;;) {
    AppendRun([](char16_t c) { return c != '<' && c != '&'; }, m_buffer);
    // The run stopped at '<', '&' or the end; only a reference continues the same node, so
    // "a&lt;b" becomes one Text node "a<b".
    if (m_reader->Peek() != '&') break;
    ReadUnit();
    ReadReference(m_buffer);
  }
  m_sValue = qvUtf16::ToUtf8(m_buffer);
  m_buffer.clear();
  m_NodeType = qvXmlNodeType::Text;
}

void qvXmlParser::ReadProcessingInstruction() {
  m_NodeType = qvXmlNodeType::ProcessingInstruction;
  HandleBufferedContent();
  ReadUnit();
  m_sName = ReadName();
  SkipWhitespaces();
  std::u16string sText;
  if (m_reader->Peek() == '?') {
    ReadUnit();
  } else {
    // A '?' belongs to the text unless '>' follows it.
    for (;;) {
      for (int c = ReadUnitOrFail(); c != '?'; c = ReadUnitOrFail()) sText += static_cast<char16_t>(c);
      if (m_reader->Peek() == '>') break;
      sText += u'?';
    }
  }
  m_bHasEnd = true;
  // The callback comes before '>' is checked, here and in both tag methods, so a handler may have
  // seen a node that then raises an error.
  if (m_handler != nullptr) m_handler->OnProcessingInstruction(m_sName, qvUtf16::ToUtf8(sText));
  Expect('>');
}

void qvXmlParser::ReadEndTag() {
  m_NodeType = qvXmlNodeType::EndElement;
  HandleBufferedContent();
  // Must precede the back() below, which is undefined on an empty stack.
  if (m_elementNames.empty()) FailUnexpectedEnd();
  ReadUnit();
  m_sName = ReadName();
  SkipWhitespaces();
  const std::string sExpected = std::move(m_elementNames.back());
  m_elementNames.pop_back();
  // Names compare exactly, including case. "<a><b></a>" fails with b expected and a found.
  if (sExpected != m_sName) Fail("End tag mismatch: expected " + sExpected + " but found " + m_sName);
  m_bHasEnd = true;
  if (m_handler != nullptr) m_handler->OnEndElement(m_sName);
  Expect('>');
}

void qvXmlParser::ReadDeclaration() {
  // Comments and CDATA sections both get this type and leave Name, Value and HasEnd as the
  // previous node set them. The buffer is not flushed, so white space on both sides of a comment
  // is reported as one run.
  m_NodeType = qvXmlNodeType::CDATA;
  ReadUnit();
  const int next = m_reader->Peek();
  if (next == '[') {
    ReadUnit();
    for (const char cKeyword : kCDataKeyword)
      if (ReadUnitOrFail() != cKeyword) Fail("Invalid declaration markup");
    ReadCDATASection();
  } else if (next == '-') {
    ReadComment();
  } else {
    // ReadName raises its own error when no name starts here.
    if (ReadName() == "DOCTYPE") Fail("This parser does not support document type.");
    Fail("Invalid declaration markup.");
  }
}

void qvXmlParser::ReadStartTag() {
  m_NodeType = qvXmlNodeType::Element;
  HandleBufferedContent();
  m_sName = ReadName();
  m_bHasEnd = false;
  // Cleared only at a start tag, so attributes stay readable while the parser stands on the
  // element's text or end tag.
  m_attributes.Clear();
  // The loop cannot stall: ReadAttribute consumes white space or raises. It may add nothing, as
  // with the blank in "<a >".
  for (int c = m_reader->Peek(); c != '>' && c != '/'; c = m_reader->Peek()) {
    if (c < 0) FailUnexpectedEnd();
    ReadAttribute();
  }
  // The handler gets a reference to the parser's own list, which the next start tag clears; it
  // must copy what it wants to keep.
  if (m_handler != nullptr) m_handler->OnStartElement(m_sName, m_attributes);
  SkipWhitespaces();
  if (m_reader->Peek() == '/') {
    ReadUnit();
    // An empty-element tag never enters the stack, so no end tag is awaited for it.
    m_bHasEnd = true;
    if (m_handler != nullptr) m_handler->OnEndElement(m_sName);
  } else {
    m_elementNames.push_back(m_sName);
  }
  Expect('>');
}

void qvXmlParser::ReadAttribute() {
  // Attributes must be separated: a="1"b="2" raises here.
  if (!IsWhitespace(m_reader->Peek())) Fail("Whitespace is expected.");
  SkipWhitespaces();
  const int next = m_reader->Peek();
  if (next == '/' || next == '>') return;
  if (next < 0) FailUnexpectedEnd();
  std::string sName = ReadName();
  SkipWhitespaces();
  Expect('=');
  SkipWhitespaces();
  const int nQuote = ReadUnitOrFail();
  if (nQuote != '"' && nQuote != '\'') Fail("Invalid attribute value markup.");
  // Borrows m_buffer, already flushed by ReadStartTag. It is emptied again afterwards so that the
  // value cannot pass for buffered content of the next node.
  m_buffer.clear();
  ReadQuoted(nQuote, m_buffer);
  m_attributes.Add(std::move(sName), qvUtf16::ToUtf8(m_buffer));
  m_buffer.clear();
}

void qvXmlParser::ReadQuoted(int nQuote, std::u16string& out) {
  for (;;) {
    // '<' and line breaks are taken into the value as they are.
    AppendRun([nQuote](char16_t c) { return c != nQuote && c != '&'; }, out);
    // If this unit is not the quote it must be '&', the only other place where the run stops. A
    // quote written as &quot; is appended by ReadReference and so does not close the value.
    if (ReadUnitOrFail() == nQuote) return;
    ReadReference(out);
  }
}

// The section's text is buffered and dropped by the next node: it never reaches Value.
void qvXmlParser::ReadCDATASection() {
  const std::size_t nBefore = m_buffer.size();
  int nBrackets = 0;
  for (;;) {
    const int c = ReadUnitOrFail();
    if (c == '>' && nBrackets >= 2) break;
    m_buffer += static_cast<char16_t>(c);
    nBrackets = (c == ']') ? nBrackets + 1 : 0;
  }
  // Removes the two closing brackets, which were stored before '>' proved them to be the end.
  // "x]]]>" has stored "x]]]" and keeps "x]".
  m_buffer.resize(m_buffer.size() - 2);
  if (m_buffer.size() > nBefore) m_bIsWhitespace = false;
}

void qvXmlParser::ReadComment() {
  // ReadDeclaration only peeked at the first '-', so both are consumed here.
  Expect('-');
  Expect('-');
  for (;;) {
    // A single '-' is ordinary comment text, but two in a row must be followed by '>'.
    if (ReadUnitOrFail() != '-' || m_reader->Peek() != '-') continue;
    ReadUnit();
    if (ReadUnitOrFail() != '>') Fail("'--' is not allowed inside comment markup.");
    return;
  }
}

// --- References ------------------------------------------------------------------------------

void qvXmlParser::ReadReference(std::u16string& out) {
  if (m_reader->Peek() == '#') {
    ReadUnit();
    ReadCharacterReference(out);
    return;
  }
  // The flag makes ';' end the name, which it does not do in tag and attribute names.
  const std::string sName = ReadName(true);
  Expect(';');
  for (const PredefinedEntity& entity : kEntities) {
    if (entity.sName == sName) {
      out += entity.cUnit;
      return;
    }
  }
  Fail("General non-predefined entity reference is not supported in this parser.");
}

void qvXmlParser::ReadCharacterReference(std::u16string& out) {
  const bool bHex = m_reader->Peek() == 'x';
  if (bHex) ReadUnit();
  std::uint32_t nCode = 0;
  int nDigits = 0;
  for (int d = DigitValue(m_reader->Peek(), bHex); d >= 0; d = DigitValue(m_reader->Peek(), bHex)) {
    ReadUnit();
    ++nDigits;
    // Once the code passes 0x10FFFF it stops growing, so long digit strings cannot wrap 32 bits,
    // yet their digits are still consumed up to ';'. "&#x41;" gives 4 * 16 + 1 = 65, 'A'.
    if (nCode <= 0x10FFFF) nCode = nCode * (bHex ? 16 : 10) + static_cast<std::uint32_t>(d);
  }
  Expect(';');
  // No digits, NUL, a surrogate or a code beyond Unicode stands for the replacement character.
  if (nDigits == 0 || nCode == 0 || nCode > 0x10FFFF || (nCode >= 0xD800 && nCode <= 0xDFFF))
    nCode = qvUtf16::kReplacement;
  qvUtf16::AppendUnits(out, nCode);
}

// --- Units and names -------------------------------------------------------------------------

std::string qvXmlParser::ReadName(bool bStopAtSemicolon) {
  const auto ends = [bStopAtSemicolon](int c) { return EndsName(c) || (bStopAtSemicolon && c == ';'); };
  const int first = m_reader->Peek();
  // The second test catches "&;", because ';' alone would pass as a name start.
  if (!IsNameStart(first) || ends(first)) Fail("XML name start character is expected.");
  m_nameBuffer.clear();
  AppendRun([&ends](char16_t c) { return !ends(c); }, m_nameBuffer);
  return qvUtf16::ToUtf8(m_nameBuffer);
}

template <class Keep>
void qvXmlParser::AppendRun(Keep keep, std::u16string& out) {
  // Scans the units directly and appends the whole run at once, instead of going through the
  // reader per unit.
  const std::u16string_view sText = m_reader->Units();
  const int nLength = static_cast<int>(sText.size());
  const int nBegin = std::clamp(m_reader->Position(), 0, nLength);
  int nEnd = nBegin;
  for (; nEnd < nLength; ++nEnd) {
    const char16_t c = sText[static_cast<std::size_t>(nEnd)];
    // Tested before counting, so the stopping unit stays unread and uncounted for the caller.
    if (!keep(c)) break;
    if (c == '\n') {
      ++m_nLine;
      m_nColumn = 1;
    } else {
      ++m_nColumn;
    }
  }
  out.append(sText.substr(static_cast<std::size_t>(nBegin), static_cast<std::size_t>(nEnd - nBegin)));
  m_reader->SetPosition(nEnd);
}

void qvXmlParser::HandleBufferedContent() {
  // Only pure white space is reported; buffered CDATA text is discarded silently.
  if (!m_buffer.empty() && m_bIsWhitespace && m_handler != nullptr)
    m_handler->OnIgnorableWhitespace(qvUtf16::ToUtf8(m_buffer));
  m_buffer.clear();
  m_bIsWhitespace = false;
}

void qvXmlParser::SkipWhitespaces() {
  while (IsWhitespace(m_reader->Peek())) ReadUnit();
}

void qvXmlParser::Expect(int c) {
  const int got = ReadUnitOrFail();
  if (got != c) Fail("Expected '" + UnitText(c) + "' but got " + UnitText(got));
}

int qvXmlParser::ReadUnit() {
  const int c = m_reader->Read();
  if (c < 0) return c;
  // The first line counts from 0 and later lines from 1: after "ab" the column is 2, after "\nab"
  // it is 3.
  if (c == '\n') {
    ++m_nLine;
    m_nColumn = 1;
  } else {
    ++m_nColumn;
  }
  return c;
}

int qvXmlParser::ReadUnitOrFail() {
  const int c = ReadUnit();
  if (c < 0) FailUnexpectedEnd();
  return c;
}

void qvXmlParser::Fail(const std::string& sMessage) const { throw qvXmlParserException(sMessage, m_nLine, m_nColumn); }

void qvXmlParser::FailUnexpectedEnd() const {
  std::string sOpen;
  // Lists the innermost element first: "<a><b><c" reports "b,a", since c is pushed only once its
  // attributes are read.
  for (auto it = m_elementNames.rbegin(); it != m_elementNames.rend(); ++it) {
    if (!sOpen.empty()) sOpen += ',';
    sOpen += *it;
  }
  Fail("Unexpected end of stream. Element stack content is " + sOpen);
}
