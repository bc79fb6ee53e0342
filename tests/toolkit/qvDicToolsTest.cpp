/*
 * Checks the typed getters that read values out of a parsed JSON dictionary. One document, parsed
 * by the fixture, holds the sample values, and the tests sort outcomes into three kinds: a
 * converted value, the default or an empty result, and an exception. A missing dictionary, a
 * missing key and a JSON null count as absent, while a present scalar that cannot become the
 * wanted number raises.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "toolkit/json/qvJSON.h"
#include "toolkit/qvDicTools.h"

namespace {

// GoogleTest builds a new fixture object for each test, so the document is parsed afresh and tests
// cannot affect one another through it.
class qvDicToolsTest : public ::testing::Test {
 protected:
  qvJsonObjectPtr dic =
      qvJSON::Deserialize(R"({"half":2.5,"threeHalves":3.5,"one":"1","yes":"yes","twelve":12,"word":"abc",)"
                          R"("big":3000000000,"nothing":null,"object":{"a":1},"list":[1,2.5,null,"3"],)"
                          R"("empty":[],"flags":[true,0,null,"False"],"names":["a",null,7,1.5]})")
          .AsObject();
};

TEST_F(qvDicToolsTest, ScalarGetters) {
  // Getters accept a null dictionary and return defaults, so a failed parse would otherwise
  // surface as a string of misleading mismatches.
  ASSERT_TRUE(dic);
  // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Truncation would give 3 for
  // the second, and rounding half up would give 3 for the first.
  EXPECT_EQ(qvDicTools::GetValueInt32(dic, "half", 0), 2);
  EXPECT_EQ(qvDicTools::GetValueInt32(dic, "threeHalves", 0), 4);
  // 3000000000 is above the signed limit of 2147483647 but fits in 32 unsigned bits; the signed
  // getter raises on the same key.
  EXPECT_EQ(qvDicTools::GetValueUInt32(dic, "big", 0), 3000000000u);
  EXPECT_TRUE(qvDicTools::GetValueBool(dic, "one", false));
  // A word that is no boolean reads as false here and does not raise, unlike "word" in the integer
  // getter.
  EXPECT_FALSE(qvDicTools::GetValueBool(dic, "yes", false));
  EXPECT_EQ(qvDicTools::GetValueString(dic, "twelve", ""), "12");
  EXPECT_EQ(qvDicTools::GetValueString(dic, "nothing"), std::nullopt);
  EXPECT_EQ(qvDicTools::GetValueFloat(dic, "half", 0), 2.5f);
  EXPECT_EQ(qvDicTools::GetValueDouble(dic, "one", 0), 1.0);
  EXPECT_EQ(qvDicTools::GetValueChar(dic, "one", u'x'), u'1');
  EXPECT_EQ(qvDicTools::GetValueDictionary(dic, "object")->Size(), 1u);
  // A container of the wrong kind gives a null pointer, not an exception.
  EXPECT_EQ(qvDicTools::GetValueDictionary(dic, "list"), nullptr);
  EXPECT_EQ(qvDicTools::GetValueList(dic, "object"), nullptr);
}

TEST_F(qvDicToolsTest, DefaultsForMissingDictionaryKeyOrNull) {
  const qvJsonObjectPtr none;
  // Two dictionaries times two keys give four combinations. "nothing" is present in the document
  // but holds null, which must act just like the missing "absent".
  for (const qvJsonObjectPtr& d : {none, dic}) {
    for (const char* sKey : {"absent", "nothing"}) {
      EXPECT_EQ(qvDicTools::GetValueInt32(d, sKey, 5), 5);
      EXPECT_EQ(qvDicTools::GetValueUInt32(d, sKey, 5), 5u);
      EXPECT_EQ(qvDicTools::GetValueFloat(d, sKey, 0.5f), 0.5f);
      EXPECT_EQ(qvDicTools::GetValueDouble(d, sKey, 0.5), 0.5);
      EXPECT_TRUE(qvDicTools::GetValueBool(d, sKey, true));
      EXPECT_EQ(qvDicTools::GetValueChar(d, sKey, u'c'), u'c');
      EXPECT_EQ(qvDicTools::GetValueString(d, sKey, "s"), "s");
      EXPECT_EQ(qvDicTools::GetValueList(d, sKey), nullptr);
      EXPECT_EQ(qvDicTools::GetValueDictionary(d, sKey), nullptr);
      EXPECT_EQ(qvDicTools::GetValueListAsIntArray(d, sKey), std::nullopt);
      EXPECT_TRUE(qvDicTools::GetValue(d, sKey).IsNull());
    }
  }
}

TEST_F(qvDicToolsTest, PresentValuesThatDoNotConvertRaise) {
  EXPECT_THROW(qvDicTools::GetValueInt32(dic, "word", 0), std::invalid_argument);
  // The error type separates the causes: overflow_error for a number too large for the type,
  // invalid_argument for something that is no number.
  EXPECT_THROW(qvDicTools::GetValueInt32(dic, "big", 0), std::overflow_error);
  EXPECT_THROW(qvDicTools::GetValueInt32(dic, "object", 0), std::invalid_argument);
  EXPECT_THROW(qvDicTools::GetValueFloat(dic, "list", 0), std::invalid_argument);
  EXPECT_THROW(qvDicTools::GetValueListAsIntArray(dic, "names"), std::invalid_argument) << "\"a\" is no integer";
}

TEST_F(qvDicToolsTest, ListGetters) {
  // Elements convert like the scalars: 2.5 rounds to 2 and the text "3" reads as 3. A null element
  // becomes 0, so positions stay aligned with the source list.
  EXPECT_EQ(qvDicTools::GetValueListAsIntArray(dic, "list"), (std::vector<int>{1, 2, 0, 3}));
  EXPECT_EQ(qvDicTools::GetValueListAsFloatArray(dic, "list"), (std::vector<float>{1, 2.5f, 0, 3}));
  EXPECT_EQ(qvDicTools::GetValueListAsBoolArray(dic, "flags"), (std::vector<bool>{true, false, false, false}));
  using Texts = std::vector<std::optional<std::string>>;
  // String lists keep a null element as nullopt, where the number lists turn it into 0.
  EXPECT_EQ(qvDicTools::GetValueListAsStringArray(dic, "names"), (Texts{"a", std::nullopt, "7", "1.5"}));
  EXPECT_EQ(qvDicTools::GetValueListAsIntArray(dic, "object"), std::nullopt) << "not a list";
  // An empty list gives an empty vector, which callers can tell from the nullopt of a value that
  // is no list.
  EXPECT_EQ(qvDicTools::GetValueListAsIntArray(dic, "empty"), std::vector<int>{});
  EXPECT_EQ(qvDicTools::GetValueListAsIntArray(qvJsonListPtr()), std::nullopt);
  EXPECT_EQ(qvDicTools::GetValueListAsStringArray(qvDicTools::GetValueList(dic, "empty")), Texts{});
}

}  // namespace
