// What the scratch directories and file helpers share on every platform;
// temp_dir-posix.cc and temp_dir-win32.cc make, write, test and remove.
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

TempDir::~TempDir() {
  RemoveTree(path_);
}

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
  std::string path = *this / name;
  WriteFile(path, bytes);
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void MakeDir(const std::string& path) {
  std::filesystem::create_directories(path);
}

std::set<std::string> FileNamesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file())
      names.insert(std::filesystem::relative(entry.path(), dir).generic_string());
  return names;
}

std::map<std::string, std::string> FilesIn(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : FileNamesIn(dir))
    files[name] = ReadFile((std::filesystem::path(dir) / name).string());
  return files;
}

}  // namespace testing_support
