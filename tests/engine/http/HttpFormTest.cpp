/*
 * Checks form decoding and encoding on strings alone, with no connection. Hand-written bodies must
 * decode to the expected fields, malformed ones must give no form at all, and whatever the encoder
 * writes must decode to the fields it was given. The content type selects the format and carries
 * the multipart boundary, so it always travels together with the body.
 */
#include <gtest/gtest.h>

#include "engine/http/HttpForm.h"

namespace {

using engine::ParseHttpForm;

// The empty piece in "&&" makes no field, which leaves five, while "bare" counts as one without an
// equals sign. A plus decodes to a blank and %2B to a plus, so "ab+cd%2B" becomes "ab cd+".
TEST(HttpFormTest, UrlEncodedFieldsKeepOrderAndDecode) {
  auto fields = ParseHttpForm("application/x-www-form-urlencoded",
                              "sRequest=%7B%22a%22%3A1%7D&empty=&bare&SID=ab+cd%2B&&last=%C3%A9");
  ASSERT_TRUE(fields);
  ASSERT_EQ(fields->size(), 5u);
  EXPECT_EQ((*fields)[0].name, "sRequest");
  EXPECT_EQ((*fields)[0].value, "{\"a\":1}");
  EXPECT_EQ((*fields)[1].value, "");
  EXPECT_EQ((*fields)[2].name, "bare");
  EXPECT_EQ((*fields)[3].value, "ab cd+");
  EXPECT_EQ((*fields)[4].value, "\xC3\xA9");
  EXPECT_FALSE((*fields)[0].isFile);
}

// One bad escape or part voids the whole form; the fields read before it are not handed out.
TEST(HttpFormTest, BrokenInputIsNoForm) {
  const std::pair<const char*, const char*> cases[] = {
      {"application/x-www-form-urlencoded", "a=%4"},
      {"application/x-www-form-urlencoded", "a=%zz"},
      {"application/x-www-form-urlencoded", "a=%"},
      {"text/plain", "a=1"},
      {"multipart/form-data", "--x\r\n\r\n"},          // no boundary parameter
      {"multipart/form-data; boundary=x", "garbage"},  // no opening delimiter
      {"multipart/form-data; boundary=x", "--x\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1"},  // cut
      {"multipart/form-data; boundary=x", "--x\r\nNo-Colon\r\n\r\n1\r\n--x--"},
      {"multipart/form-data; boundary=x", "--x\r\nContent-Type: text/plain\r\n\r\n1\r\n--x--"},  // no name
  };
  for (const auto& [type, body] : cases) EXPECT_FALSE(ParseHttpForm(type, body)) << type << " | " << body;
}

TEST(HttpFormTest, MultipartKeepsBinaryFilePartsIntact) {
  // The file holds a line break and "--b", the beginning of the real delimiter "--b0", so a parser
  // that compares less than the whole boundary would cut the file there.
  const char raw[] = "\0\r\n--b\r\nend";
  const std::string bytes(raw, sizeof raw - 1);
  const std::string body =
      "--b0\r\nContent-Disposition: form-data; name=\"sRequest\"\r\n\r\n{}\r\n"
      "--b0\r\nContent-Disposition: form-data; name=\"pBinData\"; filename=\"data.bin\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\n" +
      bytes + "\r\n--b0--\r\n";
  // The quotes around the boundary belong to the header's syntax, not to the boundary.
  auto fields = ParseHttpForm("multipart/form-data; boundary=\"b0\"", body);
  ASSERT_TRUE(fields);
  ASSERT_EQ(fields->size(), 2u);
  EXPECT_EQ((*fields)[0].value, "{}");
  EXPECT_TRUE((*fields)[1].isFile);
  EXPECT_EQ((*fields)[1].fileName, "data.bin");
  EXPECT_EQ((*fields)[1].value, bytes);
  // The result points into the vector passed in, so it is valid only as long as that vector is.
  EXPECT_EQ(engine::FindFormField(*fields, "pBinData"), &(*fields)[1]);
  EXPECT_EQ(engine::FindFormField(*fields, "SID"), nullptr);
}

}  // namespace

namespace {

TEST(HttpFormEncodeTest, EveryFormReadsBackAsItWasWritten) {
  using engine::HttpFormField;
  // The empty list must read back as a form with no fields, not as a failure.
  const std::vector<std::vector<HttpFormField>> forms = {
      {},
      {HttpFormField::Text("sRequest", R"({"sMethod":"user.login","oParams":{"s":"a&b=c %+é"}})"),
       HttpFormField::Text("SID", "")},
      {HttpFormField::Text("sRequest", "{}"), HttpFormField::File("pBinData", std::string("\0\x01\xff", 3))},
      // A field that holds the first boundary the encoder would try.
      {HttpFormField::Text("a", "--merryvale-form\r\n"), HttpFormField::File("b", "merryvale-form-0")},
  };
  for (const auto& fields : forms) {
    const engine::EncodedHttpForm form = engine::EncodeHttpForm(fields);
    const auto parsed = engine::ParseHttpForm(form.contentType, form.body);
    ASSERT_TRUE(parsed) << form.body;
    // Stops the test on a wrong count, since the loop below indexes both lists.
    ASSERT_EQ(parsed->size(), fields.size());
    for (std::size_t n = 0; n < fields.size(); ++n) {
      EXPECT_EQ((*parsed)[n].name, fields[n].name);
      EXPECT_EQ((*parsed)[n].value, fields[n].value);
      EXPECT_EQ((*parsed)[n].isFile, fields[n].isFile);
    }
  }
}

}  // namespace
