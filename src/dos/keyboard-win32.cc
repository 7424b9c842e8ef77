#include "dos/keyboard.h"

namespace dos {

bool KeyboardEnterIsLf() {
  return false;
}

}  // namespace dos
