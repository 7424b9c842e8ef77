#include "colour/colourise.h"

#include <gtest/gtest.h>

#include <string>

#include "support/reference_colouriser.h"
#include "support/temp_dir.h"

namespace colour {
namespace {

// Colourises `message` with line colour byte 3 + "0" through real files.
std::string Colourise(const std::string& message, const std::string& line_colour = "\0030") {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir / "in", message);
  dos::TextReader in;
  dos::TextWriter out;
  in.Bind(dir / "in");
  in.Open();
  out.Bind(dir / "out");
  out.Create();
  Translator translator;
  CopyColourised(in, out, dos::ShortString(line_colour), translator);
  in.Close();
  out.Close();
  return testing_support::ReadFile(dir / "out");
}

TEST(CopyColourised, RestoresTheLineColourAndTranslatesCodes) {
  const std::string L = "\0030";
  struct Case {
    const char* what;
    std::string message;
    std::string expected;
  } cases[] = {
      {"two lines", "Hi |14you\r\n[ok]\r\n",
       L + "Hi \x1b[0;1;33myou\r" + L + "\n" + L + "[" + L + "ok]" + L + "\r" + L + "\n" + L},
      {"empty", "", L},
      {"end of text stops the copy",
       std::string("ab\x1a"
                   "cd\r\n",
                   7),
       L + "ab"},
      {"end of text first",
       std::string("\x1a"
                   "x",
                   2),
       L},
      {"pipe eats the line break", "a|\r\nb", L + "a\x1b[0;30m" + "b"},
      {"lone pipe at the end", "a|07b|", L + "a\x1b[0;1;37m" + "b\x1b[0;1;37m"},
      {"pipe then one byte at the end", "|1", L + "\x1b[0;30m"},
      {"pipe pipe 12", "||12", L + "\x1b[0;30m" + "2"},
      {"pipe takes an end-of-text byte and goes on",
       std::string("|\x1a"
                   "1x",
                   4),
       L + "\x1b[0;30m" + "x"},
      {"form feed yes, tab and VT no", "\f\t\v", L + "\f" + L + "\t\v"},
      {"brackets inside words", "a[b]c", L + "a[" + L + "b]" + L + "c"},
      {"lone LF and lone CR", "\n\r", L + "\n" + L + "\r" + L},
      {"escape bytes and high bytes pass", "\x1b[5m\xb0\xff", L + "\x1b[" + L + "5m\xb0\xff"},
      {"brackets inside a code are code bytes", "|[]", L + "\x1b[0;30m"},
  };
  for (const Case& c : cases) EXPECT_EQ(Colourise(c.message), c.expected) << c.what;
}

TEST(CopyColourised, StateCarriesAcrossTheWholeMessage) {
  EXPECT_EQ(Colourise("|05a|35b|12c", "\0037"), "\0037\x1b[0;35ma\x1b[0;35mb\x1b[0;1;31mc");
}

TEST(CopyColourised, LongLineColourIsWrittenWhole) {
  std::string colour = "\003" + std::string(254, 'c');
  EXPECT_EQ(Colourise("\r", colour), colour + "\r" + colour);
}

TEST(CopyColourised, CodesAndRunsAcrossBufferBoundariesAreKept) {
  // Lay codes, CR LF pairs and an end-of-text mark across the 64 KiB
  // boundaries of the reader and writer, and compare with the reference.
  std::string message;
  for (int i = 0; message.size() < 3 * 65536 + 100; ++i) {
    message += std::string(static_cast<size_t>(i % 97), 'x');
    message += (i % 3 == 0) ? "|14" : (i % 3 == 1 ? "\r\n" : "[]");
  }
  for (size_t at : {65535u, 65536u, 65537u, 131070u}) {
    std::string m = message;
    m.replace(at - 1, 3, "|1\r");
    EXPECT_EQ(Colourise(m), reference::Colourise(m, "\0030")) << "boundary at " << at;
  }
}

}  // namespace
}  // namespace colour
