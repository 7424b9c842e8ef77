#include "dos/keyboard.h"

namespace dos {

bool KeyboardEnterIsLf() {
  return true;
}

}  // namespace dos
