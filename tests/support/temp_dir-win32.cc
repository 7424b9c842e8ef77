// Scratch directories and whole-file helpers for tests, on Windows. A mode
// without the owner's write bit is the read-only attribute there. A test
// re-run in a child for one call takes over the directories the test made
// in the parent, in the order they were made, and leaves them to it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <vector>

#include "support/rerun_child-win32.h"
#include "support/temp_dir.h"

namespace testing_support {
namespace {

void SetReadOnly(const std::string& path, bool read_only) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  DWORD wanted = read_only ? attributes | FILE_ATTRIBUTE_READONLY
                           : attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (wanted != attributes) SetFileAttributesA(path.c_str(), wanted);
}

const char kDirsVariable[] = "HUEMARK_TEST_CHILD_DIRS";

std::string RunningTest() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (test == nullptr) return "";
  return std::string(test->test_suite_name()) + "." + test->name();
}

// The directories the running test made, in order.
std::vector<std::string>& MadeInThisTest() {
  static std::string test;
  static std::vector<std::string> made;
  std::string running = RunningTest();
  if (running != test) {
    test = running;
    made.clear();
  }
  return made;
}

// In a re-run child: the parent's directories still to take over, and
// those taken over, which stay when the child is done with them.
struct TakenOver {
  bool child = false;
  std::vector<std::string> left;
  std::set<std::string> taken;
};

TakenOver& Parents() {
  static TakenOver parents = [] {
    TakenOver t;
    const char* dirs = std::getenv(kDirsVariable);
    if (dirs == nullptr) return t;
    t.child = true;
    std::string list = dirs;
    size_t start = 0;
    while (start < list.size()) {
      size_t bar = list.find('|', start);
      if (bar == std::string::npos) bar = list.size();
      if (bar > start) t.left.push_back(list.substr(start, bar - start));
      start = bar + 1;
    }
    return t;
  }();
  return parents;
}

}  // namespace

std::string TakeOverVariable() {
  std::string entry = std::string(kDirsVariable) + "=";
  for (const std::string& dir : MadeInThisTest()) entry += dir + "|";
  return entry;
}

TempDir::TempDir(const std::string& base) {
  TakenOver& parents = Parents();
  if (parents.child) {
    if (parents.left.empty()) throw std::runtime_error("the parent made no more directories");
    path_ = parents.left.front();
    parents.left.erase(parents.left.begin());
    parents.taken.insert(path_);
    return;
  }
  std::string root = base;
  if (root.empty()) {
    char temp[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof temp, temp);
    if (length == 0 || length > MAX_PATH) throw std::runtime_error("no temporary directory");
    root.assign(temp, length);
    while (!root.empty() && (root.back() == '\\' || root.back() == '/')) root.pop_back();
  }
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    char ending[32];
    std::snprintf(ending, sizeof ending, "%08lX%02X", GetCurrentProcessId(),
                  static_cast<unsigned>(now.QuadPart + attempt) & 0xffu);
    std::string name = root + "\\huemark-test-" + ending;
    if (CreateDirectoryA(name.c_str(), nullptr)) {
      path_ = name;
      MadeInThisTest().push_back(name);
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("cannot make a directory under " + root);
}

void RemoveTree(const std::string& path) {
  if (Parents().taken.count(path) != 0) return;
  std::error_code ignored;
  // Read-only files left by a test must not stop the clean-up.
  for (auto it = std::filesystem::recursive_directory_iterator(path, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    SetReadOnly(it->path().string(), false);
  }
  std::filesystem::remove_all(path, ignored);
}

void WriteFile(const std::string& path, std::string_view bytes, mode_t mode) {
  SetReadOnly(path, false);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  SetReadOnly(path, (mode & 0200) == 0);
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace testing_support
