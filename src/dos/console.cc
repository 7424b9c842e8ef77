#include "dos/console.h"

namespace dos {
namespace {

TextWriter console;
bool console_open = false;

}  // namespace

TextWriter& Console() {
  if (!console_open) {
    console_open = true;
    console.Bind("");
    console.Create();
  }
  return console;
}

bool ConsoleIsOpen() {
  return console_open;
}

}  // namespace dos
