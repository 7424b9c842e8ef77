// The command line's words: runs of bytes above 32, nothing else. Checked
// for a command tail as it is, and for the same bytes handed over already
// split into arguments at zero bytes, as a host's exec would.
#include <cstdint>
#include <string>
#include <vector>

#include "dos/command_line.h"
#include "require.h"

namespace {

std::vector<std::string> Words(const std::string& tail) {
  std::vector<std::string> words;
  std::string word;
  for (char c : tail) {
    if (static_cast<unsigned char>(c) > 32) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string tail(reinterpret_cast<const char*>(data), size);
  fuzzing::Require(dos::SplitCommandTail(tail) == Words(tail), "SplitCommandTail");

  // The same bytes as separate arguments: joined with blanks, then split.
  std::vector<std::string> args = {"huemark"};
  std::string joined;
  size_t start = 0;
  for (;;) {
    size_t zero = tail.find('\0', start);
    args.push_back(
        tail.substr(start, zero == std::string::npos ? std::string::npos : zero - start));
    joined += (args.size() > 2 ? " " : "") + args.back();
    if (zero == std::string::npos) break;
    start = zero + 1;
  }
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  dos::SetCommandLine(static_cast<int>(argv.size()), argv.data());
  std::vector<std::string> words = Words(joined);
  for (size_t n = 0; n <= words.size() + 1; ++n) {
    const std::string want = n >= 1 && n <= words.size() ? words[n - 1] : "";
    fuzzing::Require(dos::CommandArgument(static_cast<int>(n)) == want, "CommandArgument");
  }
  return 0;
}
