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
#include <string>

#include "inputs.h"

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
      bench::WriteSettings(dir + "/settings.txt");
      bench::WriteChain(dir + "/chain.txt");
      return 0;
    }
    if (argc != 4) return Usage();
    if (what == "message") {
      bench::WriteMessage(argv[2], ParseSize(argv[3]));
    } else if (what == "dense") {
      bench::WriteDenseMessage(argv[2], ParseSize(argv[3]));
    } else if (what == "taglines") {
      bench::WriteTaglines(argv[2], ParseSize(argv[3]));
    } else if (what == "line") {
      bench::WriteOneLine(argv[2], ParseSize(argv[3]));
    } else {
      return Usage();
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "huemark_make_inputs: %s\n", e.what());
    return 1;
  }
}
