// A small PNG reader for tests that look at screenshots: 8-bit RGB or RGBA,
// not interlaced, which is what the browser writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "view/sgr_model.h"

namespace view::testing {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row by row; alpha, if any, is dropped

  Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Decodes `png` into `image`. On failure returns false and says why in `error`.
bool DecodePng(std::string_view png, Image& image, std::string& error);

}  // namespace view::testing
