/*
 * Checks how DurableFile replaces and reads a small file: a write swaps the whole content, and a
 * read tells a missing file, a folder and an overlong file apart. Write returns an empty string on
 * success and the reason otherwise. Each test works in a directory of its own, which the fixture
 * makes and removes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/DurableFile.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class DurableFileTest : public ::testing::Test {
 protected:
  // The process id and test name keep parallel runs apart; leftovers are removed first because
  // process ids come round again.
  DurableFileTest()
      : m_dir(fs::temp_directory_path() / ("merryvale-durable-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  ~DurableFileTest() override { fs::remove_all(m_dir); }

  fs::path m_dir;
};

TEST_F(DurableFileTest, AWriteReplacesTheFileWholeAndLeavesNothingBeside) {
  // The folder "sub" does not exist yet, so the first write has to create it too.
  const fs::path file = m_dir / "sub" / "device-id";
  EXPECT_EQ(DurableFile::Read(file, 64).eFound, DurableFile::Found::Missing);
  ASSERT_EQ(DurableFile::Write(file, "first\n"), "");
  ASSERT_EQ(DurableFile::Write(file, "second\n"), "");
  const DurableFile::ReadResult read = DurableFile::Read(file, 64);
  EXPECT_EQ(read.eFound, DurableFile::Found::File);
  EXPECT_EQ(read.sBytes, "second\n");
  std::size_t nFiles = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(file.parent_path())) ++nFiles;
  EXPECT_EQ(nFiles, 1u) << "no temporary file is left";
}

TEST_F(DurableFileTest, AFolderInTheWayIsNamedAndLeftAlone) {
  const fs::path file = m_dir / "device-id";
  fs::create_directories(file / "inside");
  EXPECT_EQ(DurableFile::Read(file, 64).eFound, DurableFile::Found::Folder);
  const std::string why = DurableFile::Write(file, "id\n");
  EXPECT_NE(why.find("'" + file.string() + "' is a folder"), std::string::npos) << why;
  EXPECT_TRUE(fs::is_directory(file / "inside"));
}

TEST_F(DurableFileTest, AFileLongerThanAskedIsUnreadableNotCut) {
  const fs::path file = m_dir / "device-id";
  // The temporary stream closes at the end of this statement, so all 100 bytes are written before
  // the read.
  std::ofstream(file) << std::string(100, 'x');
  const DurableFile::ReadResult read = DurableFile::Read(file, 64);
  EXPECT_EQ(read.eFound, DurableFile::Found::Unreadable);
  EXPECT_NE(read.sError.find("longer than 64 bytes"), std::string::npos) << read.sError;
  // The limit is inclusive: 100 bytes fit a limit of 100.
  EXPECT_EQ(DurableFile::Read(file, 100).sBytes, std::string(100, 'x'));
}

}  // namespace
}  // namespace engine
