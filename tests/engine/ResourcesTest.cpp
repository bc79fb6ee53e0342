/*
 * Exercises engine::Resources against real files: which paths it refuses, how texts and sprites
 * are found below a root, and how the default root is chosen. The loader tests fill a temporary
 * folder, point a Resources at it and compare the results with what was written; a refused or
 * missing resource is expected as an empty result, not an exception. The tests for unsafe paths
 * and links also count logged warnings, and those counts add up within a test, so the order of the
 * calls matters there.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Resources.h"
#include "tests/testing/Testing.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class TempDir {
 public:
  TempDir() {
    std::random_device random;
    for (;;) {
      std::ostringstream name;
      name << "merryvale-resources-" << std::hex << random() << random();
      m_path = fs::temp_directory_path() / name.str();
      // create_directory returns false when the folder already exists, so a name clash draws a new
      // name instead of sharing, and later deleting, someone else's folder. Other failures throw
      // and end the loop.
      if (fs::create_directory(m_path)) {
        break;
      }
    }
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing a filesystem error, which would end
    // the program if it left a destructor.
    fs::remove_all(m_path, ec);
  }
  // A copy would delete the same folder a second time, possibly while the other owner still uses
  // it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& Path() const { return m_path; }

 private:
  fs::path m_path;
};

// Sets an environment variable for the length of a scope and puts the former state back
// afterwards. An empty optional stands for "not set", both for the requested value and for the
// saved one, so a variable that did not exist before is removed again.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
    if (const char* old = std::getenv(name)) {
      // Copied into a string because the pointer from getenv may become invalid once setenv or
      // unsetenv runs.
      m_old = old;
    }
    Apply(value);
  }
  ~ScopedEnv() { Apply(m_old); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Apply(const std::optional<std::string>& value) {
    if (value) {
      setenv(m_name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(m_name.c_str());
    }
  }
  std::string m_name;
  std::optional<std::string> m_old;
};

// Creates missing parent folders first, so callers can name nested files directly. Binary mode
// writes the bytes as given, and the stream closes on return, so the file is complete before a
// test reads it.
void WriteFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

// Overwrites four existing bytes, highest first: 300 is 0x0000012C and is stored as 00 00 01 2C.
// The string must already reach at + 4, since indexing does not grow it.
void PutBigEndian32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
  }
}

// Signature and IHDR as an encoder writes them, followed by the rest of a (fake) image.
std::string PngBytes(std::uint32_t width, std::uint32_t height) {
  // The s suffix keeps the embedded NUL bytes, which a plain literal would end at. The signature
  // takes 8 bytes, the chunk length 4 and the type 4, so the eight zero bytes reserved for the
  // size start at offset 16, with the height at 20.
  std::string bytes = "\x89PNG\r\n\x1A\n"s + "\0\0\0\x0DIHDR"s + std::string(8, '\0') + "\x08\x06\0\0\0"s + "CRC!" +
                      "\0\0\0\0IEND\xAE\x42\x60\x82"s;
  PutBigEndian32(bytes, 16, width);
  PutBigEndian32(bytes, 20, height);
  return bytes;
}

// --- Path safety ---

TEST(ResourcesIsSafePathTest, AcceptsOrdinaryResourcePaths) {
  for (const std::string& path :
       {"a"s, "GameDesign/Quests"s, "a.b/c"s, "..a"s, "a.."s, ".hidden/x"s, "a b/c d"s, "\xC3\xA9t\xC3\xA9/x"s}) {
    EXPECT_TRUE(Resources::IsSafePath(path)) << path;
  }
}

// Every unsafe path below names a real file if the check were skipped, so a loader that forgot
// the check would return something instead of nothing. A device is current to read the warnings.
class ResourcesUnsafePathTest : public testing_support::DeviceTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    const fs::path top = m_dir.Path();
    // These lie beside the root, not in it: "../x" leads to x.xml here, and "a/../../b" to b.xml.
    for (const char* name : {"x", "b"}) {
      WriteFile(top / (std::string(name) + ".xml"), "<outside/>");
      WriteFile(top / (std::string(name) + ".png"), PngBytes(1, 1));
    }
    const fs::path root = top / "root";
    // On a POSIX system a backslash and a colon are ordinary file name characters, so "a\\b.xml"
    // is one file directly in the root, whereas "a/b.xml" sits in a folder.
    for (const char* name : {"a/b", "a\\b", "C:x", "a/C:x"}) {
      WriteFile(root / (std::string(name) + ".xml"), "<inside/>");
      WriteFile(root / (std::string(name) + ".png"), PngBytes(1, 1));
    }
    // What "b\0x" + extension becomes if the NUL were passed on to the system.
    WriteFile(root / "b", PngBytes(1, 1));
  }

  std::string Path() const {
    std::string path = GetParam();
    // The parameters are fixed before the temporary folder exists, so "{top}" marks where its path
    // goes; 5 is the length of that marker. "{top}/x" becomes an absolute path to the x files
    // outside the root.
    if (const std::size_t at = path.find("{top}"); at != std::string::npos) {
      path.replace(at, 5, m_dir.Path().string());
    }
    return path;
  }

  TempDir m_dir;
};

TEST_P(ResourcesUnsafePathTest, IsRefusedByEveryLoaderWithAWarning) {
  const std::string path = Path();
  const Resources resources(m_dir.Path() / "root");
  EXPECT_FALSE(Resources::IsSafePath(path));

  EXPECT_EQ(resources.LoadText(path), std::nullopt);
  // The count covers the whole test so far. Rising by exactly one after each call shows that every
  // loader warns once itself.
  EXPECT_EQ(CountLogged(LogType::Warning, "resources"), 1u);
  EXPECT_FALSE(resources.LoadSprite(path).has_value());
  EXPECT_EQ(CountLogged(LogType::Warning, "resources"), 2u);
  EXPECT_EQ(resources.ListTexts(path), std::vector<std::string>());
  EXPECT_EQ(CountLogged(LogType::Warning, "resources"), 3u);
}

// "b\0x" needs the s suffix to arrive as three characters; without it the parameter would be the
// harmless path "b".
INSTANTIATE_TEST_SUITE_P(, ResourcesUnsafePathTest,
                         ::testing::Values("../x"s, ".."s, "a/../../b"s, "a/../.."s, "/etc/passwd"s, "{top}/x"s,
                                           "{top}"s, "a//b"s, "a/b/"s, "a\\b"s, "C:x"s, "a/C:x"s, ""s, "a/./b"s,
                                           "./a/b"s, "."s, "b\0x"s));

// Resource roots with links: a link that leads out of the root is refused, one that stays inside
// (or a root that is itself a link) works.
class ResourcesSymlinkTest : public testing_support::DeviceTest {
 protected:
  void SetUp() override {
    const fs::path outside = m_dir.Path() / "outside";
    WriteFile(outside / "secret.xml", "<secret/>");
    WriteFile(outside / "secret.png", PngBytes(5, 5));
    WriteFile(m_root / "a" / "b.xml", "<inside/>");
    fs::create_directory_symlink(outside, m_root / "link");
    fs::create_directories(m_root / "dir");
    // Here the folder is a real one inside the root and only the file leads out, so checking the
    // folder alone would not catch it.
    fs::create_symlink(outside / "secret.xml", m_root / "dir" / "leak.xml");
    fs::create_symlink(outside / "secret.png", m_root / "dir" / "leak.png");
    fs::create_symlink(m_root / "a" / "b.xml", m_root / "dir" / "inner.xml");
    fs::create_directory_symlink(m_root, m_dir.Path() / "root link");
  }

  TempDir m_dir;
  // Initialised from m_dir, so it must stay declared after it.
  fs::path m_root = m_dir.Path() / "root";
};

TEST_F(ResourcesSymlinkTest, LinksLeadingOutsideTheRootAreRefused) {
  const Resources resources(m_root);
  EXPECT_EQ(resources.LoadText("link/secret"), std::nullopt);
  EXPECT_EQ(resources.LoadText("dir/leak"), std::nullopt);
  EXPECT_FALSE(resources.LoadSprite("link/secret").has_value());
  EXPECT_FALSE(resources.LoadSprite("dir/leak").has_value());
  EXPECT_EQ(resources.ListTexts("link"), std::vector<std::string>());
  // One warning for each of the five refused calls above.
  EXPECT_EQ(CountLogged(LogType::Warning, "outside the resource root"), 5u);

  // The folder itself is fine, so listing goes on past leak.xml with one warning and keeps
  // inner.xml, whose target is inside. leak.png adds no warning to the listing.
  EXPECT_EQ(resources.ListTexts("dir"), std::vector<std::string>{"dir/inner"});
  EXPECT_EQ(CountLogged(LogType::Warning, "outside the resource root"), 6u);
}

TEST_F(ResourcesSymlinkTest, LinksStayingInsideTheRootWork) {
  // With "root link" as the root, inner.xml still points to a path spelled through the real root,
  // so the two only match once links are resolved on both sides.
  for (const fs::path& root : {m_root, m_dir.Path() / "root link"}) {
    SCOPED_TRACE(root.string());
    const Resources resources(root);
    EXPECT_EQ(resources.LoadText("dir/inner"), "<inside/>");
    EXPECT_EQ(resources.LoadText("a/b"), "<inside/>");
    EXPECT_EQ(resources.ListTexts("a"), std::vector<std::string>{"a/b"});
  }
}

// --- Text ---

TEST(ResourcesLoadTextTest, TakesExtensionsInOrderThenTheBareName) {
  TempDir dir;
  const fs::path folder = dir.Path() / "Game";
  const std::vector<std::string> order = {"q.xml", "q.txt", "q.csv", "q.json", "q"};
  for (const std::string& name : order) {
    // Each file holds its own name, so the loaded text tells which candidate was picked.
    WriteFile(folder / name, name);
  }
  const Resources resources(dir.Path());
  // Remove the winner each round, so every rank of the order is checked.
  for (const std::string& name : order) {
    EXPECT_EQ(resources.LoadText("Game/q"), name);
    fs::remove(folder / name);
  }
  EXPECT_EQ(resources.LoadText("Game/q"), std::nullopt);
}

TEST(ResourcesLoadTextTest, ReturnsTheFileBytesUnchanged) {
  TempDir dir;
  // Mixes what a text-minded reader might alter: a byte order mark, CRLF, an embedded NUL, bytes
  // that are not valid UTF-8, and a long tail that must not be cut off.
  const std::string bytes = "\xEF\xBB\xBFline one\r\nnul\0inside\n\xFF\xFE tail"s + std::string(70000, 'z');
  WriteFile(dir.Path() / "t.txt", bytes);
  EXPECT_EQ(Resources(dir.Path()).LoadText("t"), bytes);
}

TEST(ResourcesLoadTextTest, SkipsFoldersAndMissingFiles) {
  TempDir dir;
  // By extension order d.xml would win over d.txt, but it is a folder, so the search has to move
  // on to the next candidate.
  fs::create_directories(dir.Path() / "d.xml");
  WriteFile(dir.Path() / "d.txt", "text");
  WriteFile(dir.Path() / "folder" / "inside.xml", "x");
  const Resources resources(dir.Path());
  EXPECT_EQ(resources.LoadText("d"), "text");
  // The bare name is tried last and matches a folder here, which does not count as a text either.
  EXPECT_EQ(resources.LoadText("folder"), std::nullopt);
  EXPECT_EQ(resources.LoadText("missing"), std::nullopt);
  EXPECT_EQ(resources.LoadText("missing/deeper"), std::nullopt);
  EXPECT_EQ(Resources(dir.Path() / "no such root").LoadText("d"), std::nullopt);
}

TEST(ResourcesListTextsTest, ListsTextFilesDirectlyInTheFolderSortedByPath) {
  TempDir dir;
  const fs::path folder = dir.Path() / "Game" / "Design";
  // "a-b.json" sorts before "a.xml" by file name but after "a" by resource path.
  for (const char* name :
       {"b.xml", "a-b.json", "a.txt", "a.xml", "c.csv", "e.png", "f", "h.XML", ".xml", "..xml", "sub/g.xml"}) {
    WriteFile(folder / name, name);
  }
  fs::create_directories(folder / "dir.xml");
  const Resources resources(dir.Path());

  const std::vector<std::string> listed = resources.ListTexts("Game/Design");
  // a.txt and a.xml share one resource path, so "a" appears once. Left out are the image, the name
  // without extension, the upper-case extension, the names starting with a dot, the file in sub
  // and the folder dir.xml.
  EXPECT_EQ(listed, (std::vector<std::string>{"Game/Design/a", "Game/Design/a-b", "Game/Design/b", "Game/Design/c"}));
  for (const std::string& path : listed) {
    // A listed path is relative to the root and without extension, so it can be handed straight
    // back to LoadText.
    EXPECT_TRUE(resources.LoadText(path).has_value()) << path;
  }
  EXPECT_EQ(resources.ListTexts("Game"), std::vector<std::string>());
}

TEST(ResourcesListTextsTest, MissingFoldersGiveNothing) {
  TempDir dir;
  WriteFile(dir.Path() / "top.json", "{}");
  WriteFile(dir.Path() / "file.xml", "<x/>");
  const Resources resources(dir.Path());
  EXPECT_EQ(resources.ListTexts("missing"), std::vector<std::string>());
  // Both this and "top" below concern existing files: naming a file, with or without its
  // extension, is not naming a folder.
  EXPECT_EQ(resources.ListTexts("file.xml"), std::vector<std::string>());
  EXPECT_EQ(resources.ListTexts("top"), std::vector<std::string>());
  EXPECT_EQ(Resources(dir.Path() / "no such root").ListTexts("missing"), std::vector<std::string>());
}

// --- Sprites ---

TEST(ResourcesLoadSpriteTest, ReadsTheSizeFromThePngHeader) {
  TempDir dir;
  // Sizes past one and two bytes, so byte order and width of the read both matter.
  WriteFile(dir.Path() / "ui" / "icon.png", PngBytes(300, 70000));
  // 0x7FFFFFFF is the largest size PNG allows and also the largest 32-bit signed int, so it must
  // come through without turning negative.
  WriteFile(dir.Path() / "tiny.png", PngBytes(1, 0x7FFFFFFF));
  const Resources resources(dir.Path());

  const std::optional<SpriteInfo> icon = resources.LoadSprite("ui/icon");
  ASSERT_TRUE(icon.has_value());
  // The name is the last part of the path, without folder or extension.
  EXPECT_EQ(icon->name, "icon");
  EXPECT_EQ(icon->width, 300);
  EXPECT_EQ(icon->height, 70000);

  const std::optional<SpriteInfo> tiny = resources.LoadSprite("tiny");
  ASSERT_TRUE(tiny.has_value());
  EXPECT_EQ(tiny->name, "tiny");
  EXPECT_EQ(tiny->width, 1);
  EXPECT_EQ(tiny->height, 0x7FFFFFFF);
}

struct BrokenPngCase {
  const char* name;
  std::string bytes;
};
// Found by GoogleTest through argument lookup; failures then show the case name instead of a dump
// of raw bytes.
void PrintTo(const BrokenPngCase& c, std::ostream* os) { *os << c.name; }

// Each entry spoils one thing about a small image, apart from the plain text and empty files. The
// height ends at offset 24, so 23 bytes cut off just its last byte, and 0x80000000 is one past the
// largest allowed size.
const BrokenPngCase kBrokenPngs[] = {
    {"BadSignature", "\x89PNX"s + PngBytes(4, 4).substr(4)},
    {"TextFile", "just some text that is long enough to hold a header"},
    {"CutShortOfTheHeight", PngBytes(4, 4).substr(0, 23)},
    {"Empty", ""},
    {"FirstChunkNotHeader",
     [] {
       std::string bytes = PngBytes(4, 4);
       // Offset 12 holds the chunk type, after the 8-byte signature and 4-byte length; the rest of
       // the header stays valid.
       bytes.replace(12, 4, "IDAT");
       return bytes;
     }()},
    {"ZeroWidth", PngBytes(0, 4)},
    {"HeightPastPngLimit", PngBytes(4, 0x80000000u)},
};

class ResourcesBrokenSpriteTest : public ::testing::TestWithParam<BrokenPngCase> {};

TEST_P(ResourcesBrokenSpriteTest, GivesNothing) {
  TempDir dir;
  WriteFile(dir.Path() / "s.png", GetParam().bytes);
  EXPECT_FALSE(Resources(dir.Path()).LoadSprite("s").has_value());
}

// The case name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(, ResourcesBrokenSpriteTest, ::testing::ValuesIn(kBrokenPngs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ResourcesLoadSpriteTest, MissingSpriteGivesNothing) {
  TempDir dir;
  // Neither a file without the extension nor a folder named like the sprite counts.
  WriteFile(dir.Path() / "bare", PngBytes(2, 2));
  fs::create_directories(dir.Path() / "folder.png");
  const Resources resources(dir.Path());
  EXPECT_FALSE(resources.LoadSprite("missing").has_value());
  EXPECT_FALSE(resources.LoadSprite("bare").has_value());
  EXPECT_FALSE(resources.LoadSprite("folder").has_value());
}

// --- Root ---

TEST(ResourcesDefaultRootTest, EnvironmentOverridesTheBuiltInFolder) {
  {
    // The inner block restores the variable before the cases below set their own state.
    ScopedEnv env("MERRYVALE_RESOURCES", "/some/where");
    EXPECT_EQ(Resources::DefaultRoot(), fs::path("/some/where"));
  }
  // A variable that is not set and one set to an empty string must both fall back to the built-in
  // folder. Only its last part and its being absolute are checked, as the rest depends on the
  // machine.
  for (const std::optional<std::string>& unset : {std::optional<std::string>(), std::optional<std::string>("")}) {
    ScopedEnv env("MERRYVALE_RESOURCES", unset);
    const fs::path root = Resources::DefaultRoot();
    EXPECT_TRUE(root.is_absolute()) << root;
    EXPECT_EQ(root.filename(), "resources") << root;
  }
}

}  // namespace
}  // namespace engine
