/*
 * Checks the qvTools functions that read and write files, resources and web addresses. The fixture
 * builds a temporary folder with data, resources and persistent parts, points one device and the
 * qvTools paths at it, and removes it afterwards. Tests write the files they need, call a loader,
 * and compare the content or look for warnings in the device's log. A scripted client stands in
 * for the network, so web tests check both the answers and which addresses were asked for. The
 * last test matches wildcards without any files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Context.h"
#include "engine/Simulation.h"
#include "engine/http/HttpClient.h"
#include "toolkit/qvTools.h"
#include "toolkit/save/qvRC4.h"

namespace fs = std::filesystem;

namespace {

// Answers every blocking GET from a table; the asynchronous side is never used here.
class ScriptedHttpClient : public engine::HttpClient {
 public:
  explicit ScriptedHttpClient(engine::Context& device) : HttpClient(device) {}
  std::vector<std::pair<std::string, double>> m_vAsked;

 protected:
  void Begin(State&) override {}
  void Advance() override {}
  void Abort(State&) override {}
  engine::HttpResponse BlockingGet(const std::string& url, double timeoutSeconds) override {
    // Recorded before answering, so failed requests count too; an address refused earlier by
    // qvTools leaves no entry.
    m_vAsked.emplace_back(url, timeoutSeconds);
    if (url.ends_with("/missing")) return engine::HttpResponse::FromStatus(404, "not here");
    return engine::HttpResponse::FromStatus(200, "body of " + url);
  }
};

// One device whose data path, resource root and persistent folder lie in a fresh temporary folder.
class qvToolsFilesTest : public ::testing::Test {
 protected:
  qvToolsFilesTest() : m_root(MakeRoot()), m_device(AddDevice(m_sim, m_root)), m_scope(m_device) {
    qvTools::SetDataPath((m_root / "data").string());
    qvTools::SetPersistentDataPath((m_root / "persistent").string());
  }
  // The body runs before the members are destroyed, so the folder goes while the device still
  // exists. The error_code overload keeps a failed removal from throwing out of a destructor.
  ~qvToolsFilesTest() override {
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }

  static fs::path MakeRoot() {
    std::string pattern = (fs::temp_directory_path() / "qvToolsFilesTest-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable string, which
    // afterwards holds the path of the new folder.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    for (const char* sub : {"data", "resources", "persistent"}) fs::create_directories(fs::path(pattern) / sub);
    return pattern;
  }
  static engine::Context& AddDevice(engine::Simulation& sim, const fs::path& root) {
    engine::ContextOptions options;
    options.resourceRoot = root / "resources";
    return sim.AddDevice(std::move(options));
  }

  void Write(const fs::path& relative, const std::string& content) {
    const fs::path file = m_root / relative;
    fs::create_directories(file.parent_path());
    // Binary mode keeps every byte as given. The temporary stream closes at the end of the
    // statement, so the file is complete before a loader opens it.
    std::ofstream(file, std::ios::binary) << content;
  }
  std::size_t Warnings(const std::string& part) {
    // Counts only warnings in the device's log whose message contains the given part.
    std::size_t n = 0;
    for (const auto& e : m_device.log().history())
      if (e.type == engine::LogType::Warning && e.message.find(part) != std::string::npos) ++n;
    return n;
  }

  // Order matters: members are initialised as declared. The root must exist before the device
  // takes its resource folder from it, the simulation before a device is added, and the device
  // before its scope opens.
  fs::path m_root;
  // Starts with no devices; AddDevice adds the single one with its own resource root.
  engine::Simulation m_sim{0};
  engine::Context& m_device;
  engine::ContextScope m_scope;
};

TEST_F(qvToolsFilesTest, LoadTextFileReadsTheDataPathFileFirst) {
  Write("data/Texts/en/Texts.csv", "\xEF\xBB\xBFkey;value");
  Write("data/empty.txt", "");
  // Has the same base name as the data file, so the first check also shows that the data path
  // wins.
  Write("resources/Texts.txt", "from resources");

  EXPECT_EQ(qvTools::LoadTextFile("Texts", "csv", "Texts/en/"), "key;value") << "the byte-order mark goes";
  EXPECT_EQ(qvTools::LoadTextFile("empty", "txt", ""), "") << "an empty file is an empty text, not a missing one";
  EXPECT_EQ(qvTools::LoadTextFile("", "txt", ""), std::nullopt);
}

TEST_F(qvToolsFilesTest, LoadTextFileFallsBackToTheResourceNamedWithoutExtension) {
  Write("resources/Quests.xml", "<QUESTS/>");
  // No such file lies under the data path. The resource is looked up as Quests, without the folder
  // and without .v2.
  EXPECT_EQ(qvTools::LoadTextFile("Quests.v2", "xml", "GameDesign/"), "<QUESTS/>") << "cut before the last '.'";
  EXPECT_EQ(qvTools::LoadTextFile("Nothing.xml", "txt", ""), std::nullopt);
  EXPECT_EQ(Warnings("Can't open resource Nothing !"), 1u);
}

TEST_F(qvToolsFilesTest, LoadTextFileNeverLeavesTheDataPath) {
  // Lies beside the data folder, so ../secret.txt really exists there and the empty results come
  // from a refusal, not from a missing file.
  Write("secret.txt", "outside");
  EXPECT_EQ(qvTools::LoadTextFile("secret", "txt", "../"), std::nullopt);
  EXPECT_EQ(qvTools::LoadTextFile("../secret", "txt", ""), std::nullopt);
  EXPECT_GE(Warnings("refused unsafe"), 2u);
}

TEST_F(qvToolsFilesTest, LoadAllTextFileJoinsMatchingFilesThenResources) {
  // Written in the order b, a, while the joined text must come out sorted by name, with a line
  // break after each file.
  Write("data/Lists/b.txt", "B");
  Write("data/Lists/a.txt", "A");
  Write("data/Lists/c.xml", "C");
  EXPECT_EQ(qvTools::LoadAllTextFile("Lists", "*.txt"), "A\nB\n");
  EXPECT_EQ(qvTools::LoadAllTextFile("Lists/", "?.xml"), "C\n");

  Write("resources/Langs/fr.txt", "fr");
  Write("resources/Langs/en.txt", "en");
  EXPECT_EQ(qvTools::LoadAllTextFile("Langs/*", "*.txt"), "en\nfr\n") << "no data folder: the resource folder";
  EXPECT_EQ(qvTools::LoadAllTextFile("", "*.txt"), std::nullopt);
  EXPECT_EQ(qvTools::LoadAllTextFile("Lists", ""), std::nullopt);
}

TEST_F(qvToolsFilesTest, FullPathAndUrlLoaders) {
  // The length is given because the first byte is zero and would otherwise end the string at once.
  Write("data/blob.bin", std::string("\x00\x01\xFF", 3));
  const std::string sFile = (m_root / "data/blob.bin").string();
  EXPECT_EQ(qvTools::LoadBinaryFileAtFullPath(sFile), std::vector<std::uint8_t>({0, 1, 255}));
  EXPECT_EQ(qvTools::LoadBinaryFileAtFullPath(sFile + ".missing"), std::nullopt);
  EXPECT_EQ(qvTools::LoadBytesFromURL("file://" + sFile), std::vector<std::uint8_t>({0, 1, 255}));
  EXPECT_EQ(qvTools::LoadTextFromURL("ftp://example/x"), std::nullopt);
  EXPECT_EQ(qvTools::LoadTextFromURL(sFile), std::nullopt) << "a plain path is no address";

  EXPECT_EQ(qvTools::GetCompleteFileName("blob", ".bin"), "file://" + (m_root / "data").string() + "/blob.bin");
  EXPECT_EQ(qvTools::LoadBinaryFile("blob", ".bin"), std::vector<std::uint8_t>({0, 1, 255}));
  // This path leads back to the existing blob, yet it is refused for stepping out of the data
  // folder.
  EXPECT_EQ(qvTools::LoadBinaryFile("../data/blob", ".bin"), std::nullopt);
}

TEST_F(qvToolsFilesTest, WebAddressesGoThroughTheEnginesBlockingGet) {
  auto client = std::make_unique<ScriptedHttpClient>(m_device);
  // Taken before the move, since client is empty afterwards; the test still needs the object to
  // read what was asked.
  ScriptedHttpClient& http = *client;
  engine::HttpClient::Install(m_device, std::move(client));

  EXPECT_EQ(qvTools::LoadTextFromURL("http://127.0.0.1:9/file"), "body of http://127.0.0.1:9/file");
  EXPECT_EQ(qvTools::LoadBytesFromURL("https://cdn.example/missing"), std::nullopt) << "an error status is missing";
  // Plain http is accepted for the loopback address above but not for another host.
  EXPECT_EQ(qvTools::LoadTextFromURL("http://cdn.example/file"), std::nullopt) << "plain http leaves this machine";
  const std::string sExpected = "body of https://cdn.example/x";
  EXPECT_EQ(qvTools::LoadBinaryFileAtFullPath("https://cdn.example/x"),
            std::vector<std::uint8_t>(sExpected.begin(), sExpected.end()))
      << "no such file: the address is fetched";
  // Four addresses were tried and three reached the client: the plain http one was turned away
  // before any request.
  ASSERT_EQ(http.m_vAsked.size(), 3u);
  for (const auto& [url, timeout] : http.m_vAsked) EXPECT_LE(timeout, 10.0) << url << ": the frame loop waits";
}

TEST_F(qvToolsFilesTest, EncryptedTextFileComesBackFromWhereItWasSaved) {
  const std::string sPath = (m_root / "persistent/notes").string();
  qvTools::SaveEncryptedTextFile(sPath, "line one\nune ligne \xC3\xA9t\xC3\xA9");
  ASSERT_TRUE(fs::exists(sPath + ".enc"));
  // Reads the raw bytes from disk to show that the text is not stored in the clear; a round trip
  // alone would not reveal that.
  std::ifstream in(sPath + ".enc", std::ios::binary);
  const std::string sStored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(sStored.find("line one"), std::string::npos) << "stored enciphered";
  EXPECT_EQ(qvTools::LoadEncryptedTextFile(sPath), "line one\nune ligne \xC3\xA9t\xC3\xA9");

  // Enciphered directly to put a byte-order mark inside the protected text; loading must decipher
  // first and then drop the mark.
  const auto withMark = qvRC4().Encrypt(std::string_view("\xEF\xBB\xBFmarked text"));
  Write("persistent/marked.enc", std::string(withMark->begin(), withMark->end()));
  EXPECT_EQ(qvTools::LoadEncryptedTextFile((m_root / "persistent/marked").string()), "marked text");

  EXPECT_EQ(qvTools::LoadEncryptedTextFile(sPath + "-missing"), std::nullopt);
  EXPECT_EQ(Warnings("Unable to load " + sPath + "-missing.enc"), 1u);
  // Only checks that an empty path raises nothing.
  qvTools::SaveEncryptedTextFile("", "ignored");
}

TEST_F(qvToolsFilesTest, GetFilesWalksBreadthFirst) {
  Write("data/a/1", "");
  Write("data/a/b/2", "");
  Write("data/a/b/c/3.txt", "");
  Write("data/a/z.txt", "");
  const std::string sRoot = (m_root / "data/a").string();

  std::vector<std::string> paths;
  qvTools::FileSequence files = qvTools::GetFiles(sRoot, "", false);
  while (auto path = files.Next()) paths.push_back(fs::path(*path).lexically_relative(m_root / "data").string());
  // The files of one folder come before those of its subfolders: a/z.txt precedes a/b/2 although
  // it sorts after it by name.
  EXPECT_EQ(paths, std::vector<std::string>({"a/1", "a/z.txt", "a/b/2", "a/b/c/3.txt"}));
  // A finished sequence keeps answering with nothing, and it cannot be rewound.
  EXPECT_EQ(files.Next(), std::nullopt);
  EXPECT_THROW(files.Reset(), std::logic_error);

  paths.clear();
  qvTools::FileSequence texts = qvTools::GetFiles(sRoot, "*.txt", false);
  while (auto path = texts.Next()) paths.push_back(fs::path(*path).filename().string());
  // The pattern filters files, not folders: 3.txt is found although neither b nor c matches *.txt.
  EXPECT_EQ(paths, std::vector<std::string>({"z.txt", "3.txt"}));
  EXPECT_EQ(qvTools::GetFiles((m_root / "nowhere").string(), "", false).Next(), std::nullopt);
}

TEST_F(qvToolsFilesTest, GetFilesFromResourcesGivesPathsPastTheResourceFolder) {
  Write("data/Assets/Resources/GameDesign/Quests.xml", "");
  Write("data/Assets/Resources/GameDesign/Quests.xml.meta", "");
  std::vector<std::string> paths;
  // With the last argument true, paths start after the Resources folder, keeping the slash, and
  // the .meta companion is left out.
  qvTools::FileSequence files = qvTools::GetFiles((m_root / "data/Assets/Resources").string(), "", true);
  while (auto path = files.Next()) paths.push_back(*path);
  EXPECT_EQ(paths, std::vector<std::string>({"/GameDesign/Quests.xml"}));
}

TEST(qvToolsPatternTest, Wildcards) {
  struct Case {
    const char* sName;
    const char* sPattern;
    bool bMatches;
  };
  // A star may match nothing, as in .txt, while a question mark takes exactly one character. For
  // abcbc against a*bc the star must stretch over the first bc so that the last one can match the
  // end. An empty pattern accepts any name, and case matters.
  const Case cases[] = {
      {"a.txt", "*.txt", true}, {"a.txt", "*.xml", false}, {"a.txt", "?.txt", true}, {"ab.txt", "?.txt", false},
      {"a.txt", "*", true},     {"a.txt", "", true},       {"a.b.txt", "*.*", true}, {"abc", "a*c", true},
      {"abcbc", "a*bc", true},  {"abcb", "a*bc", false},   {".txt", "*.txt", true},  {"a.TXT", "*.txt", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qvTools::MatchesFilePattern(c.sName, c.sPattern), c.bMatches) << c.sName << " ~ " << c.sPattern;
}

}  // namespace
