// Renders huemark-view's HTML page in a headless browser and checks the
// colours of the screenshot's pixels.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/child_run.h"
#include "support/temp_dir.h"
#include "support/view_fixture.h"
#include "view/sgr_model.h"

namespace view {
namespace {

using testing_support::FindOnPath;
using testing_support::HuemarkViewBinary;
using testing_support::Outcome;
using testing_support::RunTool;
using testing_support::TempDir;

// A screenshot's pixels, row by row, without alpha.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;

  Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads the PNG file at `path` into `image`; on failure says why in `error`.
bool ReadPng(const std::string& path, Image& image, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    error = png.message;
    return false;
  }
  png.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) {
    error = png.message;
    png_image_free(&png);
    return false;
  }
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.clear();
  for (size_t i = 0; i + 2 < bytes.size(); i += 3)
    image.pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
  return true;
}

std::optional<std::string> FindChromium() {
  if (const char* env = std::getenv("HUEMARK_CHROMIUM"); env != nullptr && *env != '\0') {
    return std::string(env);
  }
  for (const char* name : {"chromium", "chromium-browser"}) {
    if (auto path = FindOnPath(name)) return path;
  }
  return std::nullopt;
}

// Seven rows of twelve-character blocks, each row followed by a blank one:
// background colours from SGR and from palette codes, then full-block
// characters in foreground colours, then the bright backgrounds.
std::string BlockMessage() {
  const std::string spaces(12, ' ');
  const std::string blocks(12, '\xDB');
  return "\x1b[0;44m" + spaces + "\x1b[0;41m" + spaces + "\x1b[0m\r\n\r\n" +  //
         "\x03"
         "4" +
         spaces +
         "\x03"
         "2" +
         spaces + "\x1b[0m\r\n\r\n" +  //
         "\x1b[0;1;33m" + blocks +
         "\x03"
         "5" +
         blocks + "\x1b[0m\r\n\r\n" +  //
         "\x1b[0;100m" + spaces + "\x1b[0;1;104m" + spaces + "\x1b[0m\r\n";
}

// Big cells at known places: with 32px text on 48px lines and no padding,
// row r spans y 48r..48r+48, and a 12-character block spans 12 character
// widths (19px in DejaVu Sans Mono; any monospace font between 16px and 22px
// keeps the x positions below inside their blocks).
constexpr std::string_view kTestCss =
    "<style>pre{font-size:32px;line-height:48px;padding:0;margin:0}</style>\n";

constexpr int kFirstBlockX = 106;
constexpr int kSecondBlockX = 337;
int RowY(int row) {
  return row * 48 + 24;
}

struct PixelCheck {
  const char* what;
  int x;
  int y;
  Rgb expected;
};

// Shows `page`, with its text enlarged, in the headless browser in a window
// `width` by `height` and reads the screenshot into `image`.
void Screenshot(const std::string& chromium, TempDir& dir, const std::string& html, int width,
                int height, Image& image) {
  // Enlarge the text in a copy of the page; the page itself stays as written.
  std::string page = html;
  size_t head_end = page.find("</head>");
  ASSERT_NE(head_end, std::string::npos) << page;
  page.insert(head_end, kTestCss);
  std::string page_path = dir.Write("page.html", page);
  std::string png_path = dir / "shot.png";
  std::remove(png_path.c_str());
  std::string profile = dir / "profile";

  std::vector<std::string> args = {
      chromium,
      "--headless",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--hide-scrollbars",
      "--user-data-dir=" + profile,
      "--screenshot=" + png_path,
      "--window-size=" + std::to_string(width) + "," + std::to_string(height)};
  if (geteuid() == 0) args.push_back("--no-sandbox");
  // Chromium keeps crash reports and caches under the home directory even
  // with a profile of its own: a home in the scratch directory keeps them.
  setenv("HOME", dir.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
  args.push_back("file://" + page_path);
  Outcome shot = RunTool(args, {}, std::chrono::seconds(40));
  ASSERT_FALSE(shot.timed_out) << "chromium did not finish: " << shot.err;
  ASSERT_EQ(shot.status, 0) << shot.err;

  std::string error;
  ASSERT_TRUE(ReadPng(png_path, image, error)) << error << "\n" << shot.err;
  ASSERT_EQ(image.width, width);
  ASSERT_EQ(image.height, height);
}

bool Near(Rgb got, Rgb expected) {
  auto near = [](uint8_t a, uint8_t b) { return std::abs(int{a} - int{b}) <= 2; };
  return near(got.r, expected.r) && near(got.g, expected.g) && near(got.b, expected.b);
}

// A page of huemark-view's, shown by a headless Chromium when there is one.
class ViewBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::optional<std::string> found = FindChromium();
    if (!found) {
      GTEST_SKIP() << "chromium not found (install Debian's chromium or set HUEMARK_CHROMIUM); "
                      "skipping the browser test";
    }
    chromium = *found;
    bin = HuemarkViewBinary();
    ASSERT_FALSE(bin.empty()) << "huemark-view is not built";
  }
  std::string chromium;
  std::string bin;
};

TEST_F(ViewBrowserTest, PageShowsColoursInBrowser) {
  TempDir dir;
  std::string message = dir.Write("blocks.msg", BlockMessage());
  std::string palette = dir.Write("board.pal", "2 0;42\n");
  Outcome html = RunTool({bin, "--html", "--palette", palette, message});
  ASSERT_EQ(html.status, 0) << html.err;

  Image image;
  ASSERT_NO_FATAL_FAILURE(Screenshot(chromium, dir, html.out, 800, 600, image));

  const PixelCheck checks[] = {
      {"SGR 44 background", kFirstBlockX, RowY(0), VgaRgb(kBlue)},
      {"SGR 41 background", kSecondBlockX, RowY(0), VgaRgb(kRed)},
      {"blank line", kFirstBlockX, RowY(1), VgaRgb(kBlack)},
      {"palette 4 background (white on blue)", kFirstBlockX, RowY(2), VgaRgb(kBlue)},
      {"palette 2 from file (green background)", kSecondBlockX, RowY(2), VgaRgb(kGreen)},
      {"blank line", kSecondBlockX, RowY(3), VgaRgb(kBlack)},
      {"bold yellow full blocks", kFirstBlockX, RowY(4), VgaRgb(kYellow)},
      {"palette 5 green full blocks", kSecondBlockX, RowY(4), VgaRgb(kGreen)},
      {"SGR 100 background", kFirstBlockX, RowY(6), VgaRgb(kDarkGrey)},
      {"SGR 104 background", kSecondBlockX, RowY(6), VgaRgb(kBrightBlue)},
      {"page background right of the text", 760, RowY(0), VgaRgb(kBlack)},
      {"page background below the text", kFirstBlockX, 560, VgaRgb(kBlack)},
  };
  for (const PixelCheck& check : checks) {
    Rgb got = image.At(check.x, check.y);
    EXPECT_TRUE(Near(got, check.expected))
        << check.what << " at " << check.x << "," << check.y << ": got " << CssHex(got) << ", want "
        << CssHex(check.expected);
  }
}

// The width of a character cell at the test's 32px text (DejaVu Sans Mono:
// 0.602 of the size), and the middle of column c.
constexpr double kCellWidth = 19.27;
int ColumnX(int column) {
  return static_cast<int>(column * kCellWidth + kCellWidth / 2);
}

// True when some pixel of the cell at `row`, `column` has the colour.
bool CellHolds(const Image& image, int row, int column, Rgb colour) {
  for (int y = row * 48; y < row * 48 + 48; ++y) {
    for (int x = static_cast<int>(column * kCellWidth) + 1;
         x < static_cast<int>((column + 1) * kCellWidth) - 1; ++x) {
      if (Near(image.At(x, y), colour)) return true;
    }
  }
  return false;
}

// The caller's screen in the browser: a row of 80 full blocks then CR LF
// leaves a blank row; CR goes back and what follows overwrites; control
// bytes show as their pictures.
TEST_F(ViewBrowserTest, PageShowsTheCallersScreen) {
  const std::string blocks(4, '\xDB');
  const std::string message = "\x1b[0;34m" + std::string(80, '\xDB') + "\r\n" +     // rows 0, 1
                              blocks + "\r\n" +                                     // row 2
                              "\x1b[0;31m" + blocks + "\r\x1b[0;32m\xDB\xDB\r\n" +  // row 3
                              "\x1b[0;1;33m\x01 \x0B \x7F\r\n";                     // row 4
  TempDir dir;
  Outcome html = RunTool({bin, "--html", dir.Write("screen.msg", message)});
  ASSERT_EQ(html.status, 0) << html.err;
  Image image;
  ASSERT_NO_FATAL_FAILURE(Screenshot(chromium, dir, html.out, 1600, 300, image));

  const PixelCheck checks[] = {
      {"row 0, column 1", ColumnX(0), RowY(0), VgaRgb(kBlue)},
      {"row 0, column 80", ColumnX(79), RowY(0), VgaRgb(kBlue)},
      {"row 1 is blank", ColumnX(0), RowY(1), VgaRgb(kBlack)},
      {"row 2, the next line", ColumnX(1), RowY(2), VgaRgb(kBlue)},
      {"row 3, overwritten", ColumnX(1), RowY(3), VgaRgb(kGreen)},
      {"row 3, kept", ColumnX(2), RowY(3), VgaRgb(kRed)},
      {"nothing past the 80 columns", ColumnX(81), RowY(0), VgaRgb(kBlack)},
  };
  for (const PixelCheck& check : checks) {
    Rgb got = image.At(check.x, check.y);
    EXPECT_TRUE(Near(got, check.expected))
        << check.what << " at " << check.x << "," << check.y << ": got " << CssHex(got) << ", want "
        << CssHex(check.expected);
  }
  for (int column : {0, 2, 4}) {
    EXPECT_TRUE(CellHolds(image, 4, column, VgaRgb(kYellow))) << "no picture in column " << column;
  }
  EXPECT_FALSE(CellHolds(image, 4, 1, VgaRgb(kYellow))) << "the blank between them is drawn";
}

}  // namespace
}  // namespace view
