#include "view/render_html.h"

#include <gtest/gtest.h>

#include <string>

#include "support/view_fixture.h"

namespace view {
namespace {

// Span openings as the renderer writes them.
std::string Span(const char* fg, const char* bg) {
  return std::string("<span style=\"color:") + fg + ";background:" + bg + "\">";
}
std::string BlinkSpan(const char* fg, const char* bg) {
  return std::string("<span class=\"blink\" style=\"color:") + fg + ";background:" + bg + "\">";
}

constexpr const char* kGreyFg = "#aaaaaa";
constexpr const char* kBlackBg = "#000000";

struct EscapeCase {
  std::string text;
  std::string escaped;
};

TEST(RenderHtmlTest, EscapesMarkup) {
  const EscapeCase cases[] = {
      {"plain", "plain"},     {"a & b", "a &amp; b"},
      {"<b>", "&lt;b&gt;"},   {"say \"hi\"", "say &quot;hi&quot;"},
      {"&amp;", "&amp;amp;"}, {"it's", "it's"},
  };
  for (const EscapeCase& c : cases) {
    std::string out;
    AppendHtmlEscaped(out, c.text);
    EXPECT_EQ(out, c.escaped) << c.text;
  }
}

struct BodyCase {
  const char* name;
  std::string message;
  std::string body;
};

// Every row of the screen ends with LF, in the span open at its end.
TEST(RenderHtmlTest, BodySpans) {
  const BodyCase cases[] = {
      {"empty", "", ""},
      {"default colours", "Hi", Span(kGreyFg, kBlackBg) + "Hi\n</span>"},
      {"escaped text", "<a href=\"x\">&</a>",
       Span(kGreyFg, kBlackBg) + "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;\n</span>"},
      {"sgr colours", "a\x1b[0;1;33mb\x1b[0;44mc",
       Span(kGreyFg, kBlackBg) + "a</span>" + Span("#ffff55", kBlackBg) + "b</span>" +
           Span(kGreyFg, "#0000aa") + "c\n</span>"},
      {"same style joins runs",
       "a\x1b[0;37mb\x03"
       "0c",
       Span(kGreyFg, kBlackBg) + "abc\n</span>"},
      {"bold then colour", "\x1b[1m\x1b[31mx", Span("#ff5555", kBlackBg) + "x\n</span>"},
      {"bright codes", "\x1b[92;101mx", Span("#55ff55", "#ff5555") + "x\n</span>"},
      {"reverse video", "\x1b[31;46;7mx", Span("#00aaaa", "#aa0000") + "x\n</span>"},
      {"default fg and bg", "\x1b[31;46mx\x1b[39;49my",
       Span("#aa0000", "#00aaaa") + "x</span>" + Span(kGreyFg, kBlackBg) + "y\n</span>"},
      {"host codes",
       "\x03"
       "4A\x03"
       "5B\x03"
       "2C",
       Span("#ffffff", "#0000aa") + "A</span>" + Span("#00aa00", kBlackBg) + "B</span>" +
           Span("#ffff55", kBlackBg) + "C\n</span>"},
      {"blink",
       "\x03"
       "6!",
       BlinkSpan("#ff5555", kBlackBg) + "!\n</span>"},
      {"colour change with no text between", "\x1b[31m\x1b[32mx",
       Span("#00aa00", kBlackBg) + "x\n</span>"},
      {"escapes that draw nothing skipped; a cleared screen starts below",
       "a\x1b[2J\x1b[?25lb\x1b"
       "7c\x1b[38:5:1md",
       Span(kGreyFg, kBlackBg) + "a\nbcd\n</span>"},
      {"cut escape skipped",
       "\x1b[1;3\x03"
       "5x",
       Span("#00aa00", kBlackBg) + "x\n</span>"},
      {"non-digit code dropped", "a\x03zb", Span(kGreyFg, kBlackBg) + "ab\n</span>"},
      {"line ends",
       "a\r\x03"
       "0\nb\r\n",
       Span(kGreyFg, kBlackBg) + "a\nb\n</span>"},
      {"lone cr overwrites", "ab\rc", Span(kGreyFg, kBlackBg) + "cb\n</span>"},
      {"nul and bel draw nothing, a tab moves, DEL is a picture", std::string("a\0\x07\tb\x7F", 6),
       Span(kGreyFg, kBlackBg) + "a       b\xE2\x8C\x82\n</span>"},
      {"blanks in the default colours", "\x1b[44ma\x1b[3Cb",
       Span(kGreyFg, "#0000aa") + "a</span>" + Span(kGreyFg, kBlackBg) + "   </span>" +
           Span(kGreyFg, "#0000aa") + "b\n</span>"},
      {"cp437", "\xDB\xB0\x9C",
       Span(kGreyFg, kBlackBg) + "\xE2\x96\x88\xE2\x96\x91\xC2\xA3\n</span>"},
      {"fixture", std::string(testing_support::kFixture),
       Span(kGreyFg, kBlackBg) + "Hi </span>" + Span("#ffff55", kBlackBg) + "you\n</span>" +
           Span(kGreyFg, kBlackBg) + "[ok]\n</span>" + Span("#aa00aa", kBlackBg) + "&lt;</span>" +
           Span("#5555ff", kBlackBg) + "[</span>" + Span("#00aa00", kBlackBg) + "A tagline</span>" +
           Span("#5555ff", kBlackBg) + "]</span>" + Span("#aa00aa", kBlackBg) + "&gt;\n</span>"},
  };
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RenderHtmlBody(c.message, DefaultPalette()), c.body);
  }
}

TEST(RenderHtmlTest, BodyUsesGivenPalette) {
  Palette palette = DefaultPalette();
  ASSERT_FALSE(ParsePalette("5 0;1;35;46\n", palette).has_value());
  EXPECT_EQ(RenderHtmlBody("\x03"
                           "5x",
                           palette),
            Span("#ff55ff", "#00aaaa") + "x\n</span>");
}

TEST(RenderHtmlTest, PageIsSelfContained) {
  std::string page = RenderHtmlPage(
      "\x03"
      "2<hi>",
      DefaultPalette(), "a&b <c>.msg");
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n")) << page;
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(page.find("<title>a&amp;b &lt;c&gt;.msg</title>"), std::string::npos);
  EXPECT_NE(page.find("background:#000"), std::string::npos);
  EXPECT_NE(page.find("monospace"), std::string::npos);
  EXPECT_NE(page.find("<pre>" + Span("#ffff55", kBlackBg) + "&lt;hi&gt;\n</span></pre>"),
            std::string::npos)
      << page;
  EXPECT_TRUE(page.ends_with("</html>\n"));
  // Nothing loaded from elsewhere.
  for (const char* outside : {"http:", "https:", "src=", "href=", "@import", "url("}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
}

TEST(RenderHtmlTest, WrapsAsACallersScreenOfThatWidth) {
  EXPECT_EQ(RenderHtmlBody("\x03"
                           "0abcde&fgh",
                           DefaultPalette(), 4),
            "<span style=\"color:#aaaaaa;background:#000000\">abcd\ne&amp;fg\nh\n</span>");
  EXPECT_EQ(RenderHtmlBody("\x03"
                           "0abcd\r\nef",
                           DefaultPalette(), 4),
            "<span style=\"color:#aaaaaa;background:#000000\">abcd\n\nef\n</span>");
  EXPECT_EQ(RenderHtmlBody("\x03"
                           "0abcde",
                           DefaultPalette(), 0),
            "<span style=\"color:#aaaaaa;background:#000000\">abcde\n</span>");
  EXPECT_NE(RenderHtmlPage("abcde", DefaultPalette(), "t", 4).find("abcd\ne\n</span>"),
            std::string::npos);
}

}  // namespace
}  // namespace view
