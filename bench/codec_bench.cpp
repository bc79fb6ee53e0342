// Our JSON and XML codecs against RapidJSON and pugixml on the game's kind of documents: a
// login-reply-like JSON of about 50 KB and design-table XML of similar size.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <pugixml.hpp>
#include <string>

#include "engine/Context.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/xml/qvXmlReader.h"

namespace {

// The size is tested before each quest is added, so the text ends just past 50000 characters, by
// at most one quest and the closing brackets. The content depends only on the index, so both
// parsers get the same text on every run.
std::string MakeLoginReply() {
  std::string s = R"({"sMethod":"user.login","nError":0,"oParams":{"PHPSESSID":"0123456789abcdef","nUserId":4242,)";
  s += R"("sUserDatas":"name:Ann|level:12|xp:3400|nEnergyMax:30","quests":[)";
  for (int i = 0; s.size() < 50000; ++i) {
    // No comma before the first quest, as JSON allows none at either end of an array.
    if (i) s += ',';
    s += R"({"sId":"QUEST_)" + std::to_string(i) + R"(","nProgress":)" + std::to_string(i * 7 % 100) + R"(,"fRatio":)" +
         std::to_string(i % 10) + ".25" + R"(,"bDone":)" + (i % 3 ? "false" : "true") + R"(,"aRewards":[1,2,3,)" +
         std::to_string(i) + R"(],"sText":"Win \"three\" battles \u00e9"})";
  }
  // Closes the quests array, then oParams, then the root object.
  s += "]}}";
  return s;
}

std::string MakeTables() {
  std::string s = "<?xml version=\"1.0\"?>\n<TABLES>\n";
  for (int i = 0; s.size() < 50000; ++i) {
    // Each quest carries three value attributes: its own and one on each of its two children.
    s += "  <QUEST id=\"Q" + std::to_string(i) + "\" type=\"Win\" value=\"" + std::to_string(i % 9) +
         "\" level=\"2\" sum=\"true\">\n    <GET type=\"Currency\" index=\"1\" value=\"50\"/>\n"
         "    <SPEND type=\"Energy\" index=\"0\" value=\"10\"/>\n  </QUEST>\n";
  }
  s += "</TABLES>\n";
  return s;
}

const std::string& LoginReply() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::string text = MakeLoginReply();
  return text;
}
const std::string& Tables() {
  static const std::string text = MakeTables();
  return text;
}

void BM_JsonParse_qv(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(qvJSON::Deserialize(LoginReply()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * LoginReply().size()));
}
void BM_JsonParse_RapidJSON(benchmark::State& state) {
  for (auto _ : state) {
    rapidjson::Document doc;
    doc.Parse(LoginReply().c_str());
    benchmark::DoNotOptimize(doc.IsObject());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * LoginReply().size()));
}
void BM_JsonWrite_qv(benchmark::State& state) {
  // Parsed before the loop, so that only the writing is timed.
  const qvJsonValue value = qvJSON::Deserialize(LoginReply());
  for (auto _ : state) benchmark::DoNotOptimize(qvJSON::Serialize(value));
  // Counts the source text's size, not the output's, so both writers' rates rest on the same
  // number of bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * LoginReply().size()));
}
void BM_JsonWrite_RapidJSON(benchmark::State& state) {
  rapidjson::Document doc;
  doc.Parse(LoginReply().c_str());
  for (auto _ : state) {
    // A fresh buffer each time: the writer appends, so a shared one would grow with every
    // iteration.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetSize());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * LoginReply().size()));
}
void BM_XmlRead_qv(benchmark::State& state) {
  engine::Context device;
  // Declared after the device, so the scope ends before the device is destroyed.
  engine::ContextScope scope(device);
  for (auto _ : state) {
    qvXmlReader reader;
    reader.Init(Tables());
    int attributes = 0;
    while (reader.Read()) attributes += reader.GetAttribute("value").has_value() ? 1 : 0;
    benchmark::DoNotOptimize(attributes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Tables().size()));
}
void BM_XmlRead_pugixml(benchmark::State& state) {
  for (auto _ : state) {
    pugi::xml_document doc;
    // Copies the text before parsing, which leaves the shared string untouched for the next
    // iteration.
    doc.load_buffer(Tables().data(), Tables().size());
    int attributes = 0;
    // By default pugixml drops the XML declaration, so the first child is TABLES and its children
    // are the quests. Two nested levels reach every element that has a value.
    for (pugi::xml_node n = doc.first_child().first_child(); n; n = n.next_sibling()) {
      attributes += n.attribute("value") ? 1 : 0;
      for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) attributes += c.attribute("value") ? 1 : 0;
    }
    benchmark::DoNotOptimize(attributes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Tables().size()));
}

BENCHMARK(BM_JsonParse_qv);
BENCHMARK(BM_JsonParse_RapidJSON);
BENCHMARK(BM_JsonWrite_qv);
BENCHMARK(BM_JsonWrite_RapidJSON);
BENCHMARK(BM_XmlRead_qv);
BENCHMARK(BM_XmlRead_pugixml);

}  // namespace
