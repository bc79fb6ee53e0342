/*
 * Checks the typed attribute getters of qvTools on one fixed element, through the parser itself
 * and partly through its attribute collection. An absent or empty attribute yields the caller's
 * default, while text that is no number or enum name throws. The parser is stateful: Read must
 * have moved it onto an element before attributes can be found. One more test switches the process
 * to a locale with a decimal comma and repeats the float checks there.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/testing/Testing.h"
#include "toolkit/qvTools.h"
#include "toolkit/xml/qvXmlParser.h"

namespace {
enum class Mood { Calm = 0, Angry = 1 };
}  // namespace

// Supplies the names by which the enum getter turns the text "Angry" into Mood::Angry. It stands
// between the two unnamed namespaces, at global scope.
QV_ENUM_TRAITS(Mood, QV_ENUM_ENTRY(Mood, Calm), QV_ENUM_ENTRY(Mood, Angry));

namespace {

class qvToolsXmlTest : public testing_support::DeviceTest {
 protected:
  qvToolsXmlTest() {
    // Each attribute serves one case: s holds escaped markup, n has blanks around the number, f
    // has a comma inside it, and bad fits no type. There is deliberately no scalez. The second
    // literal starts with a blank because the two are joined into one tag.
    m_parser.Create(R"(<E s="x &amp; &lt;y&gt; &quot;z&quot;" empty="" n=" -12 " f="1,5.25" b="On" m="Angry")"
                    R"( x="1" y="2" z="3" scalex="4" scaley="5" bad="x1"/>)");
    // The getters read from the current node, so the parser has to stand on the element before any
    // test body runs.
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
  // The comma counts as a group separator and is dropped, so "1,5.25" reads as 15.25.
  EXPECT_EQ(qvTools::GetXmlAttributeFloat(m_parser, "f", 0), 15.25f);
  EXPECT_EQ(qvTools::GetXmlAttributeFloat(m_parser, "absent", 0.5f), 0.5f);
  EXPECT_EQ(qvTools::GetXmlAttributeFloat(m_parser, "absent", 0.123456789f), 0.1234568f)
      << "the default comes back with 7 significant digits";
  EXPECT_THROW(qvTools::GetXmlAttributeFloat(m_parser, "bad", 0), std::invalid_argument);
}

// A C locale with a decimal comma, built for the test where the system has the locale sources;
// the numeric locale goes back to "C" afterwards.
class CommaLocale {
 public:
  // The process id keeps test processes running at the same time out of each other's folder.
  CommaLocale() : m_dir(std::filesystem::temp_directory_path() / ("merryvale-locale-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(m_dir);
    const std::string sBuild = "localedef -i de_DE -f UTF-8 '" + (m_dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    // Without localedef or its sources the object stays inactive and the test is skipped instead
    // of failing. LOCPATH has to be set before setlocale, which searches that folder for the new
    // locale.
    if (std::system(sBuild.c_str()) != 0) return;
    ::setenv("LOCPATH", m_dir.c_str(), 1);
    m_bActive = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  }
  ~CommaLocale() {
    std::setlocale(LC_NUMERIC, "C");
    ::unsetenv("LOCPATH");
    // With an error code, a failed removal is reported there and not thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }
  // A copy would reset the locale and delete the folder while the other object still relies on
  // them.
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;
  bool active() const { return m_bActive; }

 private:
  std::filesystem::path m_dir;
  bool m_bActive = false;
};

TEST_F(qvToolsXmlTest, FloatDefaultsDoNotDependOnTheCLocale) {
  CommaLocale locale;
  if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma can be built here";
  char sPrinted[16];
  // Proves that printf-style output really uses the comma now; otherwise the checks below could
  // pass without testing anything.
  std::snprintf(sPrinted, sizeof sPrinted, "%.1f", 1.5);
  ASSERT_STREQ(sPrinted, "1,5") << "the locale is in force";
  EXPECT_EQ(qvTools::GetXmlAttributeFloat(m_parser, "absent", 0.123456789f), 0.1234568f);
  // A default that went through text with a decimal comma would turn into "-2,5" and, with commas
  // dropped as group separators, come back as -25.
  EXPECT_EQ(qvTools::GetXmlAttributeFloat(m_parser, "absent", -2.5f), -2.5f);
  EXPECT_EQ(qvTools::GetXmlAttributeFloat(m_parser, "absent", 3e20f), 3e20f);
  EXPECT_EQ(qvTools::GetXmlAttributeFloat(m_parser, "f", 0), 15.25f);
}

TEST_F(qvToolsXmlTest, BoolEnumAndVectorGetters) {
  EXPECT_TRUE(qvTools::GetXmlAttributeBool(m_parser, "b", false));
  EXPECT_TRUE(qvTools::GetXmlAttributeBool(m_parser, "absent", true));
  // Unlike the number and enum getters, the boolean one does not throw on text it cannot
  // interpret.
  EXPECT_FALSE(qvTools::GetXmlAttributeBool(m_parser, "bad", false));
  EXPECT_EQ(qvTools::GetXmlAttributeEnum(m_parser, "m", Mood::Calm), Mood::Angry);
  EXPECT_EQ(qvTools::GetXmlAttributeEnum(m_parser, "absent", Mood::Angry), Mood::Angry);
  EXPECT_THROW(qvTools::GetXmlAttributeEnum(m_parser, "bad", Mood::Calm), std::invalid_argument);
  EXPECT_EQ(qvTools::GetXmlAttributeVector2(m_parser, {9, 9}), engine::Vector2(1, 2));
  EXPECT_EQ(qvTools::GetXmlAttributeVector3(m_parser, {9, 9, 9}), engine::Vector3(1, 2, 3));
  // Defaults apply per component: scalex and scaley give 4 and 5, and the absent scalez leaves the
  // 9.
  EXPECT_EQ(qvTools::GetXmlAttributeVectorScale3(m_parser, {9, 9, 9}), engine::Vector3(4, 5, 9));
}

TEST(qvToolsXmlReaderPositionTest, OnlyAnElementHasAttributes) {
  qvXmlParser parser;
  parser.Create(R"(<a v="1">text</a>)");
  ASSERT_TRUE(parser.Read());
  EXPECT_EQ(qvTools::GetXmlAttribute(parser, "v", "d"), "1");
  // Moves from the element to its text, where v is out of reach although the element is not closed
  // yet.
  ASSERT_TRUE(parser.Read());
  EXPECT_EQ(qvTools::GetXmlAttribute(parser, "v", "d"), "d") << "standing on text";
  EXPECT_EQ(qvTools::GetXmlAttributeInt(parser, "v", 5), 5);
}

}  // namespace
