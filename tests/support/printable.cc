// How tests show bytes and the end of a child: portable, so every
// platform's runner shares it.
#include <cstdio>
#include <string>

#include "support/child_run.h"

namespace testing_support {

std::string Printable(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", u);
      text += hex;
    } else {
      text += c;
    }
  }
  return text;
}

std::string Describe(const Outcome& outcome) {
  std::string text;
  if (outcome.timed_out) text += "timed out; ";
  if (outcome.exited)
    text += "exit " + std::to_string(outcome.status);
  else
    text += "signal " + std::to_string(outcome.term_signal);
  return text + "; output: " + Printable(outcome.out);
}

}  // namespace testing_support
