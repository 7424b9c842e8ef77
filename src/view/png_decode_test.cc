#include "view/png_decode.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace view::testing {
namespace {

void AppendBe32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void AppendChunk(std::string& png, std::string_view type, std::string_view data) {
  AppendBe32(png, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type) + std::string(data);
  png += body;
  AppendBe32(png, static_cast<uint32_t>(
                      crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

int PaethPredictor(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Encodes `pixels` (width x height, `channels` bytes each) with the given
// filter on each row, the way any PNG writer may.
std::string EncodePng(int width, int height, int channels, const std::vector<uint8_t>& pixels,
                      const std::vector<uint8_t>& row_filters) {
  const size_t stride = static_cast<size_t>(width) * channels;
  std::string raw;
  for (int y = 0; y < height; ++y) {
    uint8_t filter = row_filters[y % row_filters.size()];
    raw += static_cast<char>(filter);
    const uint8_t* row = pixels.data() + y * stride;
    const uint8_t* prior = y > 0 ? row - stride : nullptr;
    for (size_t i = 0; i < stride; ++i) {
      int a = i >= static_cast<size_t>(channels) ? row[i - channels] : 0;
      int b = prior ? prior[i] : 0;
      int c = (prior && i >= static_cast<size_t>(channels)) ? prior[i - channels] : 0;
      int predicted = filter == 1   ? a
                      : filter == 2 ? b
                      : filter == 3 ? (a + b) / 2
                      : filter == 4 ? PaethPredictor(a, b, c)
                                    : 0;
      raw += static_cast<char>(static_cast<uint8_t>(row[i] - predicted));
    }
  }
  std::string compressed(compressBound(raw.size()), '\0');
  uLongf size = compressed.size();
  compress(reinterpret_cast<Bytef*>(compressed.data()), &size,
           reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  compressed.resize(size);

  std::string header;
  AppendBe32(header, width);
  AppendBe32(header, height);
  header += static_cast<char>(8);
  header += static_cast<char>(channels == 4 ? 6 : 2);
  header += std::string(3, '\0');

  std::string png = "\x89PNG\r\n\x1a\n";
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "tEXt", std::string("Comment\0test", 12));
  // Split the data over two IDAT chunks, as large images are.
  AppendChunk(png, "IDAT", std::string_view(compressed).substr(0, compressed.size() / 2));
  AppendChunk(png, "IDAT", std::string_view(compressed).substr(compressed.size() / 2));
  AppendChunk(png, "IEND", "");
  return png;
}

std::vector<uint8_t> PseudoRandomPixels(size_t count, uint32_t seed) {
  std::vector<uint8_t> out(count);
  for (uint8_t& v : out) {
    seed = seed * 1103515245u + 12345u;
    v = static_cast<uint8_t>(seed >> 16);
  }
  return out;
}

struct DecodeCase {
  const char* name;
  int width;
  int height;
  int channels;
  std::vector<uint8_t> filters;
};

TEST(PngDecodeTest, DecodesEveryFilterType) {
  const DecodeCase cases[] = {
      {"rgb none", 7, 5, 3, {0}},
      {"rgb sub", 7, 5, 3, {1}},
      {"rgb up", 7, 5, 3, {2}},
      {"rgb average", 7, 5, 3, {3}},
      {"rgb paeth", 7, 5, 3, {4}},
      {"rgba mixed", 9, 11, 4, {0, 1, 2, 3, 4}},
      {"rgba paeth then up", 4, 6, 4, {4, 2}},
      {"one pixel", 1, 1, 3, {4}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> pixels =
        PseudoRandomPixels(static_cast<size_t>(c.width) * c.height * c.channels, c.width * 31u);
    std::string png = EncodePng(c.width, c.height, c.channels, pixels, c.filters);
    Image image;
    std::string error;
    ASSERT_TRUE(DecodePng(png, image, error)) << error;
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const uint8_t* px = pixels.data() + (static_cast<size_t>(y) * c.width + x) * c.channels;
        ASSERT_EQ(image.At(x, y), (Rgb{px[0], px[1], px[2]})) << x << "," << y;
      }
    }
  }
}

struct BrokenCase {
  const char* name;
  std::string png;
  const char* error_part;
};

TEST(PngDecodeTest, RejectsBrokenFiles) {
  std::vector<uint8_t> pixels = PseudoRandomPixels(4 * 4 * 3, 7);
  std::string good = EncodePng(4, 4, 3, pixels, {1});

  std::string bad_crc = good;
  bad_crc[8 + 8 + 2] ^= 1;  // a byte of the IHDR width
  std::string bad_filter;
  {
    // Zero pixels, with an unknown filter byte on the first row.
    std::string raw(1 + 12, '\0');
    raw[0] = 9;
    std::string rows = raw + std::string(3 * 13, '\0');
    std::string z(compressBound(rows.size()), '\0');
    uLongf size = z.size();
    compress(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
             rows.size());
    z.resize(size);
    std::string header;
    AppendBe32(header, 4);
    AppendBe32(header, 4);
    header += std::string("\x08\x02\0\0\0", 5);
    bad_filter = "\x89PNG\r\n\x1a\n";
    AppendChunk(bad_filter, "IHDR", header);
    AppendChunk(bad_filter, "IDAT", z);
    AppendChunk(bad_filter, "IEND", "");
  }
  std::string palette_png = "\x89PNG\r\n\x1a\n";
  {
    std::string header;
    AppendBe32(header, 4);
    AppendBe32(header, 4);
    header += std::string("\x08\x03\0\0\0", 5);
    AppendChunk(palette_png, "IHDR", header);
    AppendChunk(palette_png, "IEND", "");
  }

  const BrokenCase cases[] = {
      {"not png", "GIF89a", "not a PNG"},
      {"truncated", good.substr(0, good.size() - 20), "truncated"},
      {"bad crc", bad_crc, "CRC"},
      {"bad filter", bad_filter, "filter"},
      {"palette image", palette_png, "colour type 3"},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    Image image;
    std::string error;
    EXPECT_FALSE(DecodePng(c.png, image, error));
    EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace view::testing
