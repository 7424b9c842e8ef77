// Makes the inputs bench/run.sh measures on.
//   huemark_make_inputs message PATH BYTES    a caller's message
//   huemark_make_inputs dense PATH BYTES      a message dense with codes
//   huemark_make_inputs taglines PATH BYTES   a taglines file
//   huemark_make_inputs line PATH BYTES       a taglines file of one line
//   huemark_make_inputs board DIR             settings.txt and chain.txt
// BYTES takes a K, M or G suffix (powers of 1024).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/messages.h"

namespace {

uint64_t ParseSize(const std::string& text) {
  size_t used = 0;
  uint64_t value = std::stoull(text, &used);
  std::string unit = text.substr(used);
  if (unit == "K") return value << 10;
  if (unit == "M") return value << 20;
  if (unit == "G") return value << 30;
  if (unit.empty()) return value;
  throw std::invalid_argument("unknown size unit in " + text);
}

void WriteText(const std::string& path, std::string_view text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot create " + path);
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write " + path);
}

int Usage() {
  std::fprintf(stderr,
               "usage: huemark_make_inputs message PATH BYTES\n"
               "       huemark_make_inputs dense PATH BYTES\n"
               "       huemark_make_inputs taglines PATH BYTES\n"
               "       huemark_make_inputs line PATH BYTES\n"
               "       huemark_make_inputs board DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc < 3) return Usage();
    std::string what = argv[1];
    if (what == "board" && argc == 3) {
      std::string dir = argv[2];
      // Line colour 0, tagline colour 5, taglines in the board's own
      // directory; the caller's name is the chain file's third line.
      WriteText(dir + "/settings.txt", "0\r\n5\r\n.\r\n");
      WriteText(dir + "/chain.txt", "1\r\nSYSOP\r\nMarty Caller\r\n1\r\n");
      return 0;
    }
    if (argc != 4) return Usage();
    if (what == "message") {
      testing_support::WriteMessage(argv[2], ParseSize(argv[3]), 1);
    } else if (what == "dense") {
      testing_support::WriteMessage(argv[2], ParseSize(argv[3]), 3, testing_support::kDenseMessage);
    } else if (what == "taglines") {
      testing_support::WriteMessage(argv[2], ParseSize(argv[3]), 2, testing_support::kTaglines);
    } else if (what == "line") {
      testing_support::WriteMessage(argv[2], ParseSize(argv[3]), 4, testing_support::kOneLine);
    } else {
      return Usage();
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "huemark_make_inputs: %s\n", e.what());
    return 1;
  }
}
