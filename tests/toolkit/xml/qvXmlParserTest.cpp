/*
 * Checks the pull and push interfaces of qvXmlParser against literal documents. ReadAll reads a
 * document to its end and turns each node into a string through Describe, so one table row can
 * compare a whole document with its list of nodes. A second table reads malformed documents until
 * qvXmlParserException is raised and compares the full message, position included. The remaining
 * tests call Create, Read and ReadInnerXml step by step, or call Parse with a RecordingHandler
 * that lists the callbacks in order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/xml/qvXmlParser.h"

namespace {

const char* KindName(qvXmlNodeType eType) {
  switch (eType) {
    case qvXmlNodeType::Element:
      return "Element";
    case qvXmlNodeType::EndElement:
      return "EndElement";
    case qvXmlNodeType::Text:
      return "Text";
    case qvXmlNodeType::CDATA:
      return "CDATA";
    case qvXmlNodeType::ProcessingInstruction:
      return "PI";
    default:
      return "Other";
  }
}

// Each node as "Kind name[attr=value,...]/" ("/" for the end flag), Text nodes as Text "value".
std::string Describe(const qvXmlParser& parser) {
  std::string s = KindName(parser.NodeType());
  // A text node still carries the name of the node before it, so it returns here with its value
  // alone.
  if (parser.NodeType() == qvXmlNodeType::Text) return s + " \"" + parser.Value() + "\"";
  s += " " + parser.Name();
  // The attribute list belongs to the last start tag, so it is printed for Element nodes only; an
  // end tag would otherwise show attributes that are not its own.
  if (parser.NodeType() == qvXmlNodeType::Element && !parser.Attributes().IsEmpty()) {
    s += "[";
    for (int i = 0; i < parser.Attributes().Length(); ++i)
      s += (i > 0 ? "," : "") + parser.Attributes().GetName(i) + "=" + parser.Attributes().GetValue(i);
    s += "]";
  }
  // End tags and processing instructions set the end flag as well, hence the expected "EndElement
  // a/" and "PI xml/"; on an Element the slash means an empty-element tag.
  if (parser.HasEnd()) s += "/";
  return s;
}

std::vector<std::string> ReadAll(const std::string& sXml) {
  qvXmlParser parser;
  parser.Create(sXml);
  std::vector<std::string> nodes;
  while (parser.Read()) nodes.push_back(Describe(parser));
  return nodes;
}

struct NodeCase {
  const char* sXml;
  std::vector<std::string> nodes;
};

class qvXmlParserNodesTest : public ::testing::TestWithParam<NodeCase> {};

TEST_P(qvXmlParserNodesTest, ReadsTheNodes) {
  EXPECT_EQ(ReadAll(GetParam().sXml), GetParam().nodes) << GetParam().sXml;
}

// White space between tags gives no node, and in front of text it is dropped while the trailing
// part stays: "  x &amp; y " becomes "x & y ". After the last tag it yields a Text node with an
// empty value. Character references may be decimal or hexadecimal, so &#65; is A and &#x6a; is j.
// &#128512; is U+1F600, the four bytes F0 9F 98 80, while zero, a lone surrogate and an empty
// reference each become U+FFFD, the bytes EF BF BD.
INSTANTIATE_TEST_SUITE_P(
    Documents, qvXmlParserNodesTest,
    ::testing::Values(
        NodeCase{R"(<a x="1" y='2'/>)", {"Element a[x=1,y=2]/"}},
        NodeCase{"<a>  <b/>  </a>", {"Element a", "Element b/", "EndElement a/"}},
        NodeCase{"<a>  x &amp; y </a>", {"Element a", "Text \"x & y \"", "EndElement a/"}},
        NodeCase{"<a>A&#65;B&#x42;C&#x6a;</a>", {"Element a", "Text \"AABBCj\"", "EndElement a/"}},
        NodeCase{"<a>&lt;&gt;&quot;&apos;</a>", {"Element a", "Text \"<>\"'\"", "EndElement a/"}},
        NodeCase{"<a>&#128512;&#0;&#xD800;&#;</a>",
                 {"Element a", "Text \"\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"", "EndElement a/"}},
        NodeCase{"<a/>  ", {"Element a/", "Text \"\""}}, NodeCase{"  <a/>", {"Element a/"}},
        NodeCase{"text at the top", {"Text \"text at the top\""}}, NodeCase{"<a/><b/>", {"Element a/", "Element b/"}},
        NodeCase{R"(<?xml version="1.0"?><r/>)", {"PI xml/", "Element r/"}}, NodeCase{"<?pi?>", {"PI pi/"}},
        // Comments and CDATA report CDATA and leave the rest of the node as it was.
        NodeCase{"<a><!-- note --><![CDATA[<raw>]]></a>", {"Element a", "CDATA a", "CDATA a", "EndElement a/"}},
        NodeCase{"<a>x<![CDATA[y]]>z</a>", {"Element a", "Text \"x\"", "CDATA a", "Text \"z\"", "EndElement a/"}},
        NodeCase{R"(<a v="a<b &amp; 'c'"/>)", {"Element a[v=a<b & 'c']/"}},
        NodeCase{R"(<a k="1" k="2"/>)", {"Element a[k=1,k=2]/"}}, NodeCase{"<a\tb=\"1\"/>", {"Element a[b=1]/"}},
        NodeCase{"<ITEM\r\n  a=\"1\"\r\n/>", {"Element ITEM[a=1]/"}},
        NodeCase{"<a></a >", {"Element a", "EndElement a/"}}, NodeCase{"<x:a_b;c!/>", {"Element x:a_b;c!/"}},
        NodeCase{"<\xC3\xA9t\xC3\xA9 \xC3\xA0='\xE2\x82\xAC'/>",
                 {"Element \xC3\xA9t\xC3\xA9[\xC3\xA0=\xE2\x82\xAC]/"}}));

// Walks one document node by node to pin which properties a Read replaces: a start tag replaces
// name and attributes, text replaces the value but not the name, and an end tag leaves that value
// in place.
TEST(qvXmlParserTest, AttributesStayThoseOfTheLastStartTag) {
  qvXmlParser parser;
  parser.Create(R"(<a x="1"><b/>text</a>)");
  ASSERT_TRUE(parser.Read());
  EXPECT_EQ(parser.GetAttribute("x"), "1");
  EXPECT_EQ(parser.GetAttribute("X"), std::nullopt) << "names are compared exactly";
  ASSERT_TRUE(parser.Read());
  EXPECT_EQ(parser.GetAttribute("x"), std::nullopt) << "b has none";
  EXPECT_TRUE(parser.GetAttributeNames().empty());
  ASSERT_TRUE(parser.Read());
  EXPECT_EQ(parser.NodeType(), qvXmlNodeType::Text);
  EXPECT_EQ(parser.Name(), "b") << "a text node keeps the previous name";
  ASSERT_TRUE(parser.Read());
  EXPECT_EQ(parser.Value(), "text") << "an end tag keeps the previous value";
  EXPECT_FALSE(parser.Read());
  EXPECT_FALSE(parser.Read());
}

// Read needs input from Create: it returns false before that call and again after Close, even with
// <b/> and </a> still unread.
TEST(qvXmlParserTest, CloseEndsReading) {
  qvXmlParser parser;
  EXPECT_FALSE(parser.Read()) << "no input yet";
  parser.Create("<a><b/></a>");
  ASSERT_TRUE(parser.Read());
  parser.Close();
  EXPECT_FALSE(parser.Read());
}

struct ErrorCase {
  const char* sXml;
  const char* sMessage;  // the whole text of the exception
};

class qvXmlParserErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(qvXmlParserErrorTest, RaisesTheParsersMessage) {
  qvXmlParser parser;
  parser.Create(GetParam().sXml);
  try {
    while (parser.Read()) {
    }
    // Reached only when Read returned false without an exception, that is, when the malformed text
    // was accepted.
    FAIL() << "no error for " << GetParam().sXml;
  } catch (const qvXmlParserException& e) {
    EXPECT_STREQ(e.what(), GetParam().sMessage) << GetParam().sXml;
  }
}

// The column is that of the last character consumed, which may be the offending one or the one
// before it: "<a x=1/>" stops at 6, on the 1 itself, while "<1a/>" stops at 1, on the "<". Where
// two full stops meet, the first belongs to the message and the second to the ". At (line,column)"
// suffix. The element stack is listed innermost first, so an open b inside a reads "b,a", and it
// is empty while the first start tag is unfinished.
INSTANTIATE_TEST_SUITE_P(
    Malformed, qvXmlParserErrorTest,
    ::testing::Values(ErrorCase{"<a>&nbsp;</a>",
                                "General non-predefined entity reference is not supported in this parser.. At (1,9)"},
                      ErrorCase{"<a><b></a>", "End tag mismatch: expected b but found a. At (1,9)"},
                      ErrorCase{"<a><b>", "Insufficient close tag: b. At (1,6)"},
                      ErrorCase{"<a x=1/>", "Invalid attribute value markup.. At (1,6)"},
                      ErrorCase{R"(<a x="1"y="2"/>)", "Whitespace is expected.. At (1,8)"},
                      ErrorCase{"<!DOCTYPE a>", "This parser does not support document type.. At (1,9)"},
                      ErrorCase{"<!ELEMENT a>", "Invalid declaration markup.. At (1,9)"},
                      ErrorCase{"<![CDATX[a]]>", "Invalid declaration markup. At (1,8)"},
                      ErrorCase{"<a><!-- a -- b --></a>", "'--' is not allowed inside comment markup.. At (1,13)"},
                      ErrorCase{"<a><!-- open", "Unexpected end of stream. Element stack content is a. At (1,12)"},
                      ErrorCase{"<a><b><![CDATA[x]>",
                                "Unexpected end of stream. Element stack content is b,a. At (1,18)"},
                      ErrorCase{"</a>", "Unexpected end of stream. Element stack content is . At (1,1)"},
                      ErrorCase{"<a x=\"1", "Unexpected end of stream. Element stack content is . At (1,7)"},
                      ErrorCase{"<a x", "Unexpected end of stream. Element stack content is . At (1,4)"},
                      ErrorCase{"<a", "Unexpected end of stream. Element stack content is . At (1,2)"},
                      ErrorCase{"<?pi text", "Unexpected end of stream. Element stack content is . At (1,9)"},
                      ErrorCase{"<1a/>", "XML name start character is expected.. At (1,1)"},
                      ErrorCase{"<", "XML name start character is expected.. At (1,1)"},
                      ErrorCase{"<a>x & y</a>", "XML name start character is expected.. At (1,6)"},
                      ErrorCase{"<a>&amp</a>", "Expected ';' but got <. At (1,8)"},
                      ErrorCase{"<a></a x>", "Expected '>' but got x. At (1,8)"},
                      ErrorCase{"<a>\n  <b>\n</a>", "End tag mismatch: expected b but found a. At (3,4)"}));

TEST(qvXmlParserTest, ErrorsCarryLineAndColumn) {
  // The line feed counts as column 1 of the new line, so the line's first unit is column 2.
  qvXmlParser parser;
  parser.Create("<a>\n<b x=1/>");
  try {
    while (parser.Read()) {
    }
    FAIL();
  } catch (const qvXmlParserException& e) {
    EXPECT_EQ(e.Line(), 2);
    EXPECT_EQ(e.Column(), 7);
  }
}

// ReadInnerXml starts from a start tag and also consumes the matching end tag, so the Read after
// it gives NEXT and not the end of CONTEXT.
TEST(qvXmlParserTest, InnerXmlIsTheSourceOfTheContent) {
  qvXmlParser parser;
  parser.Create("<root><CONTEXT> <ITEM a=\"1\">t</ITEM>\n  <ITEM/>  </CONTEXT><NEXT/></root>");
  ASSERT_TRUE(parser.Read());
  ASSERT_TRUE(parser.Read());
  ASSERT_EQ(parser.Name(), "CONTEXT");
  EXPECT_EQ(parser.ReadInnerXml(), " <ITEM a=\"1\">t</ITEM>\n  <ITEM/>")
      << "white space before the closing tag is left out, other white space kept";
  ASSERT_TRUE(parser.Read());
  EXPECT_EQ(Describe(parser), "Element NEXT/") << "reading goes on after the end tag";
  EXPECT_EQ(parser.ReadInnerXml(), "") << "an empty-element tag has no content";
  ASSERT_TRUE(parser.Read());
  EXPECT_EQ(parser.NodeType(), qvXmlNodeType::EndElement);
  EXPECT_EQ(parser.ReadInnerXml(), "");
  EXPECT_FALSE(parser.Read());
}

TEST(qvXmlParserTest, InnerXmlPassesErrorsOn) {
  qvXmlParser parser;
  parser.Create("<a><b></c></a>");
  ASSERT_TRUE(parser.Read());
  EXPECT_THROW(parser.ReadInnerXml(), qvXmlParserException);
  qvXmlParser cut;
  cut.Create("<a><b/>");
  ASSERT_TRUE(cut.Read());
  EXPECT_THROW(cut.ReadInnerXml(), qvXmlParserException) << "the element never closes";
}

// Writes each callback as one string into events, so order and arguments are compared together.
// The list is not cleared between Parse calls, so a handler used twice goes on collecting.
class RecordingHandler : public qvXmlParser::DefaultHandler {
 public:
  void OnStartParsing(qvXmlParser&) override { events.push_back("start"); }
  void OnEndParsing(qvXmlParser&) override { events.push_back("end"); }
  void OnStartElement(const std::string& sName, const qvXmlParser::IAttrList& attrs) override {
    std::string s = "<" + sName;
    for (int i = 0; i < attrs.Length(); ++i) s += " " + attrs.GetName(i) + "=" + attrs.GetValue(i);
    events.push_back(s + ">");
  }
  void OnEndElement(const std::string& sName) override { events.push_back("</" + sName + ">"); }
  void OnProcessingInstruction(const std::string& sName, const std::string& sText) override {
    events.push_back("?" + sName + "|" + sText);
  }
  void OnChars(const std::string& sText) override { events.push_back("chars " + sText); }
  void OnIgnorableWhitespace(const std::string& sText) override { events.push_back("ws[" + sText + "]"); }

  std::vector<std::string> events;
};

TEST(qvXmlParserTest, PushModeDrivesTheHandler) {
  RecordingHandler handler;
  qvXmlParser parser;
  qvStringReader input(
      "<?xml version=\"1.0\"?>\n<a k='v'>\n  <b/>text<?p a?b?"
      "?></a>");
  parser.Parse(input, &handler);
  const std::vector<std::string> expected = {
      "start", "?xml|version=\"1.0\"", "ws[\n]", "<a k=v>", "ws[\n  ]", "<b>", "</b>", "?p|a?b?", "</a>", "end"};
  EXPECT_EQ(handler.events, expected) << "character data never reaches the handler";
  EXPECT_EQ(parser.NodeType(), qvXmlNodeType::None) << "the parser is reset for another text";
  EXPECT_EQ(parser.Line(), 1);
  EXPECT_EQ(parser.Column(), 0);

  // The same parser takes further input after a completed Parse, and a null handler is accepted:
  // no callbacks are made then.
  qvStringReader second("<c/>");
  parser.Parse(second, nullptr);
  qvStringReader unclosed("<c>");
  EXPECT_THROW(parser.Parse(unclosed, &handler), qvXmlParserException);
}

// Cut, doubled and scrambled documents: each gives nodes or a parser error, and nothing else.
TEST(qvXmlParserTest, MalformedInputEndsInAnErrorOrTheEnd) {
  const std::string sDocument =
      "<?xml version=\"1.0\"?><!-- c --><T a=\"1&amp;2\" b='&#x41;'><R n=\"x\"/><![CDATA[d]]>t&lt;</T>";
  std::vector<std::string> inputs;
  // Prefixes run from the empty string to the whole document; the suffixes below leave out the
  // empty one, which is already here.
  for (std::size_t n = 0; n <= sDocument.size(); ++n) inputs.push_back(sDocument.substr(0, n));
  for (std::size_t n = 0; n < sDocument.size(); ++n) inputs.push_back(sDocument.substr(n));
  inputs.push_back(std::string(100000, '<'));
  inputs.push_back(std::string(20000, '&'));
  std::string sDeep;
  for (int i = 0; i < 50000; ++i) sDeep += "<a>";
  inputs.push_back(sDeep);
  inputs.push_back("<a>&#99999999999999999999999;</a>");
  // Without the explicit length of 10 the string would end at its zero byte and hold just "<a>".
  inputs.push_back(std::string("<a>\0\xFF\xC3</a>", 10));
  for (const std::string& sXml : inputs) {
    qvXmlParser parser;
    parser.Create(sXml);
    // Reading has to use up input, so a text of n characters may give at most n + 1 nodes; more
    // means that Read returns true without moving on. An exception of another type is not caught
    // and fails the test.
    int nNodes = 0;
    try {
      while (parser.Read()) ASSERT_LE(++nNodes, static_cast<int>(sXml.size()) + 1) << "no progress on " << sXml;
    } catch (const qvXmlParserException&) {
    }
  }
}

}  // namespace
