#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/testing/Testing.h"
#include "toolkit/qvTools.h"
#include "toolkit/xml/qvXmlParser.h"

namespace {
enum class Mood { Calm = 0, Angry = 1 };
}  // namespace

QV_ENUM_TRAITS(Mood, QV_ENUM_ENTRY(Mood, Calm), QV_ENUM_ENTRY(Mood, Angry));

namespace {

class qvToolsXmlTest : public testing_support::DeviceTest {
 protected:
  qvToolsXmlTest() {
    m_parser.Create(R"(<E s="x &amp; &lt;y&gt; &quot;z&quot;" empty="" n=" -12 " f="1,5.25" b="On" m="Angry")"
                    R"( x="1" y="2" z="3" scalex="4" scaley="5" bad="x1"/>)");
    EXPECT_TRUE(m_parser.Read());
  }
  qvXmlParser m_parser;
};

TEST_F(qvToolsXmlTest, TextGetters) {
  EXPECT_EQ(qvTools::GetXmlAttribute(m_parser, "s", "d"), "x & <y> \"z\"");
  EXPECT_EQ(qvTools::GetXmlAttribute(m_parser, "empty", "d"), "d");
  EXPECT_EQ(qvTools::GetXmlAttribute(m_parser, "absent", "d"), "d");
  EXPECT_EQ(qvTools::GetXmlAttribute(m_parser.Attributes(), "s", "d"), "x &amp; &lt;y&gt; &quot;z&quot;")
      << "a node's attribute reads as markup";
  EXPECT_EQ(qvTools::GetXmlAttribute(m_parser.Attributes(), "empty", "d"), "d");
}

TEST_F(qvToolsXmlTest, NumberGetters) {
  EXPECT_EQ(qvTools::GetXmlAttributeInt(m_parser, "n", 0), -12);
  EXPECT_EQ(qvTools::GetXmlAttributeInt(m_parser.Attributes(), "n", 0), -12);
  EXPECT_EQ(qvTools::GetXmlAttributeInt(m_parser, "empty", 9), 9);
  EXPECT_THROW(qvTools::GetXmlAttributeInt(m_parser, "bad", 0), std::invalid_argument);
  EXPECT_EQ(qvTools::GetXmlAttributeFloat(m_parser, "f", 0), 15.25f);
  EXPECT_EQ(qvTools::GetXmlAttributeFloat(m_parser, "absent", 0.5f), 0.5f);
  EXPECT_EQ(qvTools::GetXmlAttributeFloat(m_parser, "absent", 0.123456789f), 0.1234568f)
      << "the default comes back with 7 significant digits";
  EXPECT_THROW(qvTools::GetXmlAttributeFloat(m_parser, "bad", 0), std::invalid_argument);
}

TEST_F(qvToolsXmlTest, BoolEnumAndVectorGetters) {
  EXPECT_TRUE(qvTools::GetXmlAttributeBool(m_parser, "b", false));
  EXPECT_TRUE(qvTools::GetXmlAttributeBool(m_parser, "absent", true));
  EXPECT_FALSE(qvTools::GetXmlAttributeBool(m_parser, "bad", false));
  EXPECT_EQ(qvTools::GetXmlAttributeEnum(m_parser, "m", Mood::Calm), Mood::Angry);
  EXPECT_EQ(qvTools::GetXmlAttributeEnum(m_parser, "absent", Mood::Angry), Mood::Angry);
  EXPECT_THROW(qvTools::GetXmlAttributeEnum(m_parser, "bad", Mood::Calm), std::invalid_argument);
  EXPECT_EQ(qvTools::GetXmlAttributeVector2(m_parser, {9, 9}), engine::Vector2(1, 2));
  EXPECT_EQ(qvTools::GetXmlAttributeVector3(m_parser, {9, 9, 9}), engine::Vector3(1, 2, 3));
  EXPECT_EQ(qvTools::GetXmlAttributeVectorScale3(m_parser, {9, 9, 9}), engine::Vector3(4, 5, 9));
}

TEST(qvToolsXmlReaderPositionTest, OnlyAnElementHasAttributes) {
  qvXmlParser parser;
  parser.Create(R"(<a v="1">text</a>)");
  ASSERT_TRUE(parser.Read());
  EXPECT_EQ(qvTools::GetXmlAttribute(parser, "v", "d"), "1");
  ASSERT_TRUE(parser.Read());
  EXPECT_EQ(qvTools::GetXmlAttribute(parser, "v", "d"), "d") << "standing on text";
  EXPECT_EQ(qvTools::GetXmlAttributeInt(parser, "v", 5), 5);
}

}  // namespace
