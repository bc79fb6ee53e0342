/*
 * Checks qvXmlReader, which offers typed attribute getters, subtrees and element searches on top
 * of node-by-node reading. In the fixture, On starts the shared m_reader on a text and moves it to
 * the first element, so a getter can be called at once, and Nodes reads whatever is left into a
 * list of strings. The two enums and their traits feed the enum getter. Calls follow one order:
 * Init, then Read or FindStartElement, then the getters for the current node.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/testing/Testing.h"
#include "toolkit/xml/qvXmlParserException.h"
#include "toolkit/xml/qvXmlReader.h"

namespace {
enum class Shape { Round = 1, Square = 2, Foo = 4 };
enum class Side { Left = 0, Right = 1 };
}  // namespace

QV_FLAGS_ENUM_TRAITS(Shape, QV_ENUM_ENTRY(Shape, Round), QV_ENUM_ENTRY(Shape, Square), QV_ENUM_ENTRY(Shape, Foo));
QV_ENUM_TRAITS(Side, QV_ENUM_ENTRY(Side, Left), QV_ENUM_ENTRY(Side, Right));

namespace {

using NodeType = qvXmlReader::qvXmlNodeType;

class qvXmlReaderTest : public testing_support::DeviceTest {
 protected:
  // A reader standing on the first element of `sXml`.
  qvXmlReader& On(const std::string& sXml) {
    // Init starts m_reader over, so a reference from an earlier call now shows the new text;
    // finish with the old node before calling On again.
    EXPECT_TRUE(m_reader.Init(sXml));
    EXPECT_TRUE(m_reader.FindStartElement(FirstName(sXml)));
    return m_reader;
  }
  static std::string FirstName(const std::string& sXml) {
    const auto begin = sXml.find('<') + 1;
    // The name runs to the first space, "/" or ">": "<E v=" gives E and "<CONTEXT/>" gives
    // CONTEXT. The text must begin with an element, not with a declaration.
    return sXml.substr(begin, sXml.find_first_of(" />", begin) - begin);
  }
  // Kind and name of every node left, with the attribute count of elements.
  static std::vector<std::string> Nodes(qvXmlReader& reader) {
    std::vector<std::string> nodes;
    while (reader.Read()) {
      // The number is the enum value of the kind: "1:NEXT/" is an empty element and
      // "4:INNER_SUBTREE" an end tag. The slash is added for elements alone.
      std::string node = std::to_string(static_cast<int>(reader.NodeType())) + ":" + reader.Name();
      if (reader.IsNodeElement() && reader.HasElementEnd()) node += "/";
      nodes.push_back(node);
    }
    return nodes;
  }
  qvXmlReader m_reader;
};

TEST_F(qvXmlReaderTest, TableLoaderPattern) {
  qvXmlReader reader;
  EXPECT_FALSE(reader.Read()) << "nothing before Init";
  EXPECT_FALSE(reader.Init(""));
  ASSERT_TRUE(reader.Init(
      "<?xml version=\"1.0\"?>\n<QUESTS>\n  <QUEST id=\"q1\" gold=\"10\"/>\n  <QUEST id=\"q2\"/>\n</QUESTS>"));
  std::vector<std::pair<std::string, int>> quests;
  while (reader.Read())
    if (reader.IsNodeElement() && reader.Name() == "QUEST")
      quests.emplace_back(reader.GetAttribute("id", ""), reader.GetAttributeInt("gold", -1));
  reader.Close();
  EXPECT_FALSE(reader.Read());
  EXPECT_EQ(quests, (std::vector<std::pair<std::string, int>>{{"q1", 10}, {"q2", -1}}));
  reader.Clean();
  EXPECT_EQ(reader.NodeType(), NodeType::None);
}

TEST_F(qvXmlReaderTest, EmptyValueCountsAsMissingForEveryGetter) {
  qvXmlReader& r = On(R"(<E x="" b="" e="" f="" v=""/>)");
  EXPECT_EQ(r.GetAttribute("x"), std::nullopt);
  EXPECT_EQ(r.GetAttribute("x", "d"), "d");
  EXPECT_EQ(r.GetAttributeInt("x", 7), 7);
  EXPECT_EQ(r.GetAttributeFloat("f", 0.5f), 0.5f);
  EXPECT_TRUE(r.GetAttributeBool("b", true));
  EXPECT_EQ(r.GetAttributeEnum("e", Shape::Square), Shape::Square);
  EXPECT_EQ(r.GetAttribute("absent"), std::nullopt);
  // The name and value lists still contain the empty attributes; it is the single getters that
  // treat them as absent.
  EXPECT_EQ(r.GetAttributeNames(), std::vector<std::string>({"x", "b", "e", "f", "v"}));
  EXPECT_EQ(r.GetAttributeValues(), std::vector<std::string>(5, ""));
}

TEST_F(qvXmlReaderTest, FloatAttributesAreInvariant) {
  // Accepted are surrounding white space, a sign, an exponent, digits on just one side of the
  // point, and commas after the first digit: "1,234.5" is 1234.5, while ",5" is refused below.
  const std::pair<const char*, float> good[] = {
      {"1.5", 1.5f}, {" -2.5e1 ", -25.0f}, {"1,234.5", 1234.5f}, {"+.5", 0.5f},   {"3.", 3.0f},
      {"1e3", 1000}, {"2E-2", 0.02f},      {"7", 7.0f},          {"\t8\n", 8.0f}, {"-0", -0.0f},
  };
  for (const auto& [text, expected] : good) {
    qvXmlReader& r = On("<E v=\"" + std::string(text) + "\"/>");
    EXPECT_EQ(r.GetAttributeFloat("v", 0), expected) << text;
  }
  for (const char* text : {"abc", "1.2.3", ",5", "1e", "--1", "1 2", "0x10", "(1)", "5-", "."}) {
    qvXmlReader& r = On("<E v=\"" + std::string(text) + "\"/>");
    EXPECT_THROW(r.GetAttributeFloat("v", 0), std::invalid_argument) << text;
  }
  // NaN is unequal to itself, so EXPECT_EQ could not confirm it.
  EXPECT_TRUE(std::isnan(On(R"(<E v="NaN"/>)").GetAttributeFloat("v", 0)));
  EXPECT_EQ(On(R"(<E v="-Infinity"/>)").GetAttributeFloat("v", 0), -INFINITY);
  // A number that is well formed but too large raises a different exception from a malformed one;
  // the largest float is about 3.4e38.
  EXPECT_THROW(On(R"(<E v="1e99"/>)").GetAttributeFloat("v", 0), std::out_of_range) << "beyond a float";
}

TEST_F(qvXmlReaderTest, IntAttributesAreSignedDecimals) {
  // The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit an
  // int and the minus applies only afterwards.
  const std::pair<const char*, int> good[] = {
      {"42", 42}, {" +42 ", 42}, {"-7", -7}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}, {"007", 7}};
  for (const auto& [text, expected] : good)
    EXPECT_EQ(On("<E v=\"" + std::string(text) + "\"/>").GetAttributeInt("v", 0), expected) << text;
  for (const char* text : {"4.0", "1,000", "x", "+", "-", "1e3", "+-1", "12abc"})
    EXPECT_THROW(On("<E v=\"" + std::string(text) + "\"/>").GetAttributeInt("v", 0), std::invalid_argument) << text;
  for (const char* text : {"2147483648", "-2147483649", "99999999999999999999"})
    EXPECT_THROW(On("<E v=\"" + std::string(text) + "\"/>").GetAttributeInt("v", 0), std::out_of_range) << text;
}

TEST_F(qvXmlReaderTest, BoolAttributesUseTheBooleanWords) {
  // Each word is read with the opposite default, so the result cannot come from the default. An
  // unknown word such as "maybe" does return the default and raises nothing.
  for (const char* text : {"yes", "On", "-1", "1", "TRUE"})
    EXPECT_TRUE(On("<E v=\"" + std::string(text) + "\"/>").GetAttributeBool("v", false)) << text;
  for (const char* text : {"no", "off", "0"})
    EXPECT_FALSE(On("<E v=\"" + std::string(text) + "\"/>").GetAttributeBool("v", true)) << text;
  EXPECT_TRUE(On(R"(<E v="maybe"/>)").GetAttributeBool("v", true));
  EXPECT_FALSE(On(R"(<E v="maybe"/>)").GetAttributeBool("v", false));
}

TEST_F(qvXmlReaderTest, EnumAttributesNameMembersExactly) {
  EXPECT_EQ(On(R"(<E v="Foo"/>)").GetAttributeEnum("v", Shape::Round), Shape::Foo);
  // Names of a flags enum combine: Round is 1 and Foo is 4, so the list gives 5. A number must
  // equal one listed member, which is why "2" passes and "3", though it is 1 + 2, is refused
  // below.
  EXPECT_EQ(On(R"(<E v=" Round, Foo "/>)").GetAttributeEnum("v", Shape::Square), static_cast<Shape>(5));
  EXPECT_EQ(On(R"(<E v="2"/>)").GetAttributeEnum("v", Shape::Round), Shape::Square);
  EXPECT_EQ(On(R"(<E v="+1"/>)").GetAttributeEnum("v", Side::Left), Side::Right);
  EXPECT_EQ(On(R"(<E/>)").GetAttributeEnum("v", Side::Right), Side::Right);
  for (const char* text : {"FOO", "foo", "Circle", "3", "-1", "Round,", ",Round", "1x", "99999999999999999999"})
    EXPECT_THROW(On("<E v=\"" + std::string(text) + "\"/>").GetAttributeEnum("v", Shape::Round), std::invalid_argument)
        << text;
}

TEST_F(qvXmlReaderTest, VectorAttributes) {
  qvXmlReader& r = On(R"(<E x="1" z="3"/>)");
  // A missing component keeps that of the default: the element has no y, so 8 stays.
  EXPECT_EQ(r.GetAttributeVector2({7, 8}), engine::Vector2(1, 8));
  EXPECT_EQ(r.GetAttributeVector3({7, 8, 9}), engine::Vector3(1, 8, 3));
}

TEST_F(qvXmlReaderTest, SubtreeWrapsTheContentAndTheOuterReaderGoesOn) {
  qvXmlReader& r = On(R"(<CONTEXT><ITEM a="1"/></CONTEXT><NEXT/>)");
  // The subtree is a reader of its own whose content sits inside an added INNER_SUBTREE element,
  // which gives several siblings one root. Making it moves the outer reader past </CONTEXT>, so
  // its next node is NEXT.
  std::unique_ptr<qvXmlReader> subtree = r.ReadSubtree();
  ASSERT_NE(subtree, nullptr);
  ASSERT_TRUE(subtree->Read());
  EXPECT_EQ(subtree->NodeType(), NodeType::Element);
  EXPECT_EQ(subtree->Name(), "INNER_SUBTREE");
  ASSERT_TRUE(subtree->Read());
  EXPECT_EQ(subtree->Name(), "ITEM");
  EXPECT_TRUE(subtree->HasElementEnd());
  EXPECT_EQ(subtree->GetAttribute("a"), "1");
  EXPECT_EQ(Nodes(*subtree), std::vector<std::string>({"4:INNER_SUBTREE"}));
  EXPECT_EQ(Nodes(r), std::vector<std::string>({"1:NEXT/"}));

  // No content means a null pointer and not an empty reader, so callers must test the result
  // before reading.
  EXPECT_EQ(On("<CONTEXT/>").ReadSubtree(), nullptr);
  EXPECT_EQ(On("<CONTEXT></CONTEXT>").ReadSubtree(), nullptr);
}

TEST_F(qvXmlReaderTest, BrokenSubtreeIsLoggedAsAnError) {
  // ReadSubtree turns the parser's exception into a logged error and a null result, so to the
  // caller a broken element looks the same as an empty one.
  EXPECT_EQ(On("<CONTEXT><ITEM></CONTEXT>").ReadSubtree(), nullptr);
  EXPECT_EQ(CountLogged(engine::LogType::Error, "WTF : End tag mismatch: expected ITEM but found CONTEXT"), 1u);
  EXPECT_EQ(CountLogged(engine::LogType::Log, "WTF"), 0u);
}

TEST_F(qvXmlReaderTest, ParseElementCallsBackForEveryElementUpToTheEndTag) {
  qvXmlReader& r = On("<LIST><A/><B><C/></B>text</LIST><AFTER/>");
  std::vector<std::string> seen;
  // The name matches without regard to case, and the callback gets nested elements too: C lies
  // inside B. Text gives no call, and the end tag of LIST is consumed.
  r.ParseElement("list", [&](qvXmlReader& item) { seen.push_back(item.Name()); });
  EXPECT_EQ(seen, std::vector<std::string>({"A", "B", "C"}));
  EXPECT_EQ(Nodes(r), std::vector<std::string>({"1:AFTER/"}));
}

TEST_F(qvXmlReaderTest, FindStartElementIgnoresCaseAndKeepsTheLastNodeAtTheEnd) {
  ASSERT_TRUE(m_reader.Init("<root><Item n=\"1\"/><item n=\"2\"/></root>"));
  EXPECT_TRUE(m_reader.FindStartElement("ITEM"));
  EXPECT_EQ(m_reader.GetAttribute("n"), "1");
  EXPECT_TRUE(m_reader.FindStartElement("item"));
  EXPECT_EQ(m_reader.GetAttribute("n"), "2");
  EXPECT_FALSE(m_reader.FindStartElement("item")) << "read on to the end: the last node is root's end tag";
  EXPECT_EQ(m_reader.NodeType(), NodeType::EndElement);

  ASSERT_TRUE(m_reader.Init("<only/>"));
  EXPECT_TRUE(m_reader.FindStartElement("ONLY"));
  // Read has nothing left and the current node stays, so a true answer does not prove that the
  // reader moved.
  EXPECT_TRUE(m_reader.FindStartElement("only")) << "no node left: the answer is about the current one";
}

TEST_F(qvXmlReaderTest, VectorsFromChildElements) {
  ASSERT_TRUE(m_reader.Init("<POS><X>1.5</X><Y> 2 </Y><Z>-3</Z></POS><POS><x>4</x><y>5</y></POS>"));
  EXPECT_EQ(m_reader.ReadVector3(), engine::Vector3(1.5f, 2, -3));
  // The search goes on from where ReadVector3 stopped, so this takes x and y from the second POS.
  EXPECT_EQ(m_reader.ReadVector2(), engine::Vector2(4, 5));
  EXPECT_EQ(m_reader.ReadVector3(), engine::Vector3(0, 0, 0)) << "nothing left to find";
  EXPECT_EQ(m_reader.ReadFloatFromXml(), 0.0f);

  ASSERT_TRUE(m_reader.Init("<X>one</X>"));
  ASSERT_TRUE(m_reader.FindStartElement("X"));
  EXPECT_THROW(m_reader.ReadFloatFromXml(), std::invalid_argument);
}

TEST_F(qvXmlReaderTest, SyntaxErrorsComeOutOfRead) {
  ASSERT_TRUE(m_reader.Init("<a><b></a>"));
  EXPECT_THROW(Nodes(m_reader), qvXmlParserException);
}

TEST_F(qvXmlReaderTest, MalformedTablesEndInAnErrorNeverACrashOrAHang) {
  const std::string base = R"(<?xml version="1.0"?><T><R a="1" b='x &amp; y'><!-- c --><![CDATA[z]]>t</R></T>)";
  for (std::size_t n = 0; n < base.size(); ++n) {
    qvXmlReader reader;
    if (!reader.Init(base.substr(0, n))) continue;
    // ReadSubtree also moves the reader on, so the count can stay below the number of nodes. The
    // whole base has under 100 characters, so reaching 100 would mean that Read no longer
    // advances.
    int nNodes = 0;
    try {
      while (reader.Read() && nNodes < 100) {
        ++nNodes;
        (void)reader.GetAttribute("a", "");
        (void)reader.ReadSubtree();
      }
    } catch (const std::exception&) {
    }
    EXPECT_LT(nNodes, 100) << n;
  }
  for (const char* text : {"<", "<a", "<a b", "<a b=", "<a b=\"", "</a>", "<!", "<!DOCTYPE x>", "&amp;", "<a>&bad;</a>",
                           "<a>&#xZZ;</a>", "<a>&#99999999;</a>", "<?", "<a></b>", "\xFF\xFE<", "<\x80/>"}) {
    qvXmlReader reader;
    // Init succeeds even for these texts; their syntax errors come out of Read.
    ASSERT_TRUE(reader.Init(text));
    try {
      for (int i = 0; i < 100 && reader.Read(); ++i) {
      }
    } catch (const std::exception&) {
    }
  }
}

}  // namespace
