#include "check/read_only_system.h"

#include <gtest/gtest.h>

#include "dos/text_reader.h"
#include "dos/text_writer.h"
#include "support/scoped_system.h"
#include "support/temp_dir.h"

namespace check {
namespace {

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

class ReadOnlySystemTest : public ::testing::Test {
 protected:
  TempDir dir_;
  ReadOnlySystem sys_{&dos::OperatingSystem()};
};

TEST_F(ReadOnlySystemTest, RefusesEveryWriteAndLeavesTheFilesAlone) {
  std::string kept = dir_.Write("kept.txt", "bytes");
  std::string absent = dir_ / "absent.txt";
  int handle = -1;
  EXPECT_EQ(sys_.Open(absent, dos::OpenMode::kCreate, &handle), 5);
  EXPECT_EQ(sys_.Open(absent, dos::OpenMode::kCreateNew, &handle), 5);
  EXPECT_EQ(sys_.Open(kept, dos::OpenMode::kCreate, &handle), 5);
  EXPECT_EQ(sys_.Erase(kept), 5);
  EXPECT_EQ(sys_.EraseIfPresent(kept), 5);
  EXPECT_EQ(sys_.Rename(kept, absent), 5);
  EXPECT_EQ(sys_.OpenLock(dir_ / "Huemark.lck", &handle), 5);
  std::string unique;
  EXPECT_EQ(sys_.CreateUnique(dir_ / "u", &unique, &handle), 5);
  EXPECT_EQ(sys_.SyncDirectory(kept), 5);
  ASSERT_EQ(sys_.Open(kept, dos::OpenMode::kRead, &handle), 0);
  EXPECT_EQ(sys_.Write(handle, "x", 1), 5);
  EXPECT_EQ(sys_.Sync(handle), 5);
  EXPECT_EQ(sys_.Close(handle), 0);
  EXPECT_EQ(ReadFile(kept), "bytes");
  EXPECT_FALSE(Exists(absent));
  EXPECT_FALSE(Exists(dir_ / "Huemark.lck"));
}

// The program's own reader and writer, on a pinned file and the sink: all
// looks at a file see the bytes read first, and the output stays in memory.
TEST_F(ReadOnlySystemTest, PinnedFilesAndTheSinkServeTheProgramsReadersAndWriters) {
  testing_support::ScopedSystem scoped(&sys_);
  std::string path = dir_.Write("settings.txt", "0\r\n5\r\n");
  std::string bytes;
  ASSERT_EQ(sys_.ReadAndPin(path, &bytes), 0);
  EXPECT_EQ(bytes, "0\r\n5\r\n");
  WriteFile(path, "changed since\r\n");
  dos::TextReader reader;
  reader.Bind(path);
  reader.Open();
  EXPECT_EQ(reader.ReadLine().str(), "0");
  EXPECT_EQ(reader.ReadLine().str(), "5");
  EXPECT_TRUE(reader.AtEnd());
  reader.Close();

  dos::TextWriter writer;
  writer.Bind(ReadOnlySystem::kSinkName);
  writer.Create();
  writer.WriteText("posted");
  writer.WriteLine();
  writer.Close();
  EXPECT_EQ(sys_.Collected(), "posted\r\n");

  EXPECT_EQ(sys_.ReadAndPin(dir_ / "missing.txt", &bytes), 2);
}

}  // namespace
}  // namespace check
