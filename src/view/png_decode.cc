#include "view/png_decode.h"

#include <zlib.h>

#include <cstdlib>

namespace view::testing {
namespace {

uint32_t ReadBe32(std::string_view s, size_t at) {
  return (uint32_t{static_cast<uint8_t>(s[at])} << 24) |
         (uint32_t{static_cast<uint8_t>(s[at + 1])} << 16) |
         (uint32_t{static_cast<uint8_t>(s[at + 2])} << 8) |
         uint32_t{static_cast<uint8_t>(s[at + 3])};
}

uint8_t Paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a);
  int pb = std::abs(p - b);
  int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  if (pb <= pc) return static_cast<uint8_t>(b);
  return static_cast<uint8_t>(c);
}

}  // namespace

bool DecodePng(std::string_view png, Image& image, std::string& error) {
  static constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
  if (!png.starts_with(kSignature)) {
    error = "not a PNG file";
    return false;
  }
  size_t at = kSignature.size();
  uint32_t width = 0, height = 0;
  int channels = 0;
  bool have_header = false, have_end = false;
  std::string compressed;
  while (!have_end) {
    if (png.size() - at < 12) {
      error = "truncated chunk";
      return false;
    }
    uint32_t length = ReadBe32(png, at);
    if (length > png.size() - at - 12) {
      error = "truncated chunk";
      return false;
    }
    std::string_view type = png.substr(at + 4, 4);
    std::string_view data = png.substr(at + 8, length);
    uint32_t stored_crc = ReadBe32(png, at + 8 + length);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4);
    if (crc != stored_crc) {
      error = "bad CRC in chunk " + std::string(type);
      return false;
    }
    at += 12 + length;

    if (type == "IHDR") {
      if (length != 13) {
        error = "bad IHDR";
        return false;
      }
      width = ReadBe32(data, 0);
      height = ReadBe32(data, 4);
      uint8_t depth = static_cast<uint8_t>(data[8]);
      uint8_t colour_type = static_cast<uint8_t>(data[9]);
      uint8_t interlace = static_cast<uint8_t>(data[12]);
      if (depth != 8 || (colour_type != 2 && colour_type != 6) || interlace != 0) {
        error = "unsupported PNG: depth " + std::to_string(depth) + ", colour type " +
                std::to_string(colour_type) + ", interlace " + std::to_string(interlace);
        return false;
      }
      if (width == 0 || height == 0 || width > 16384 || height > 16384) {
        error = "bad image size";
        return false;
      }
      channels = colour_type == 6 ? 4 : 3;
      have_header = true;
    } else if (type == "IDAT") {
      compressed += data;
    } else if (type == "IEND") {
      have_end = true;
    }
  }
  if (!have_header) {
    error = "no IHDR";
    return false;
  }

  const size_t stride = size_t{width} * channels;
  std::string raw((stride + 1) * height, '\0');
  uLongf raw_size = raw.size();
  int z = uncompress(reinterpret_cast<Bytef*>(raw.data()), &raw_size,
                     reinterpret_cast<const Bytef*>(compressed.data()), compressed.size());
  if (z != Z_OK || raw_size != raw.size()) {
    error = "image data does not inflate to the image size";
    return false;
  }

  // Undo the per-row filters in place; `prior` is the row above, unfiltered.
  std::vector<uint8_t> pixels(stride * height);
  std::vector<uint8_t> zero_row(stride, 0);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* in = reinterpret_cast<const uint8_t*>(raw.data()) + y * (stride + 1);
    uint8_t filter = in[0];
    ++in;
    uint8_t* row = pixels.data() + y * stride;
    const uint8_t* prior = y == 0 ? zero_row.data() : row - stride;
    for (size_t i = 0; i < stride; ++i) {
      int left = i >= static_cast<size_t>(channels) ? row[i - channels] : 0;
      int up = prior[i];
      int up_left = i >= static_cast<size_t>(channels) ? prior[i - channels] : 0;
      int predicted;
      switch (filter) {
        case 0:
          predicted = 0;
          break;
        case 1:
          predicted = left;
          break;
        case 2:
          predicted = up;
          break;
        case 3:
          predicted = (left + up) / 2;
          break;
        case 4:
          predicted = Paeth(left, up, up_left);
          break;
        default:
          error = "bad filter type " + std::to_string(filter) + " in row " + std::to_string(y);
          return false;
      }
      row[i] = static_cast<uint8_t>(in[i] + predicted);
    }
  }

  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.resize(size_t{width} * height);
  for (size_t p = 0; p < image.pixels.size(); ++p) {
    const uint8_t* px = pixels.data() + p * channels;
    image.pixels[p] = Rgb{px[0], px[1], px[2]};
  }
  return true;
}

}  // namespace view::testing
