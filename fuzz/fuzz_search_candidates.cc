// The file search: the name as it is first, then each entry of a
// ':'-separated list with a '/' put between unless the entry ends in one.
//   byte 0: which of the names tried exist, one bit each, in order
//   then the file name, a zero byte, and the directory list.
#include <cstdint>
#include <string>
#include <vector>

#include "dos/file_search.h"
#include "require.h"
#include "support/memory_system.h"
#include "support/scoped_system.h"

namespace {

std::vector<std::string> Candidates(const std::string& name, const std::string& list) {
  std::vector<std::string> candidates;
  if (list.empty()) return candidates;
  std::string entry;
  for (size_t i = 0; i <= list.size(); ++i) {
    if (i < list.size() && list[i] != ':') {
      entry += list[i];
      continue;
    }
    candidates.push_back(entry + (!entry.empty() && entry.back() == '/' ? "" : "/") + name);
    entry.clear();
  }
  return candidates;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  size_t zero = input.find('\0');
  std::string name = input.substr(0, zero);
  std::string list = zero == std::string::npos ? "" : input.substr(zero + 1);
  std::vector<std::string> candidates = Candidates(name, list);
  fuzzing::Require(dos::SearchCandidates(name, list) == candidates, "SearchCandidates");

  // SearchFile: the first name tried that exists.
  testing_support::MemorySystem system;
  std::vector<std::string> tried = {name};
  tried.insert(tried.end(), candidates.begin(), candidates.end());
  for (size_t i = 0; i < tried.size() && i < 8; ++i)
    if (data[0] & (1u << i)) system.files[tried[i]];
  std::string want;
  for (const std::string& t : tried) {
    if (system.files.count(t)) {
      want = t;
      break;
    }
  }
  testing_support::ScopedSystem use(&system);
  fuzzing::Require(dos::SearchFile(name, list) == want, "SearchFile");
  return 0;
}
