#include "view/render_html.h"

#include "view/cp437.h"
#include "view/message_scan.h"
#include "view/sgr_model.h"
#include "view/wrap.h"

namespace view {
namespace {

// Collects text and writes it out a span at a time, one span per run of text
// drawn in the same style.
class SpanWriter {
 public:
  explicit SpanWriter(std::string& out) : out_(out) {}

  void SetStyle(const CellStyle& style) {
    if (open_ && style == style_) return;
    Close();
    style_ = style;
  }

  // `html` is already escaped.
  void Write(std::string_view html) {
    if (html.empty()) return;
    if (!open_) Open();
    out_ += html;
  }

  void Close() {
    if (open_) out_ += "</span>";
    open_ = false;
  }

 private:
  void Open() {
    out_ += "<span";
    if (style_.blink) out_ += " class=\"blink\"";
    out_ += " style=\"color:";
    out_ += CssHex(VgaRgb(style_.foreground));
    out_ += ";background:";
    out_ += CssHex(VgaRgb(style_.background));
    out_ += "\">";
    open_ = true;
  }

  std::string& out_;
  CellStyle style_;
  bool open_ = false;
};

}  // namespace

void AppendHtmlEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}

std::string RenderHtmlBody(std::string_view message, const Palette& palette, int columns) {
  std::string out;
  Wrap wrap(columns);
  SpanWriter spans(out);
  SgrModel model;
  MessageScanner scanner(message);
  Token token;
  std::string text;
  while (scanner.Next(token)) {
    switch (token.kind) {
      case TokenKind::kText:
        text.clear();
        for (char c : token.raw) {
          unsigned char byte = static_cast<unsigned char>(c);
          // What the page leaves out moves no cursor there.
          bool shown = byte >= 0x80 || (byte >= 0x20 && byte != 0x7F) || c == '\n' || c == '\t';
          if (shown && wrap.BreakBefore(byte)) text += '\n';
          if (byte >= 0x80) {
            AppendCp437AsUtf8(text, byte);
          } else if (byte >= 0x20 && byte != 0x7F) {
            AppendHtmlEscaped(text, std::string_view(&c, 1));
          } else if (c == '\n' || c == '\t') {
            text += c;
          }
        }
        spans.SetStyle(model.style());
        spans.Write(text);
        break;
      case TokenKind::kEscape:
        if (token.is_sgr) model.Apply(token.sgr_params);
        break;
      case TokenKind::kHostColour:
        model.Apply(palette.Params(token.digit));
        break;
      case TokenKind::kDroppedCode:
        break;
    }
  }
  spans.Close();
  return out;
}

std::string RenderHtmlPage(std::string_view message, const Palette& palette, std::string_view title,
                           int columns) {
  std::string page =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<title>";
  AppendHtmlEscaped(page, title);
  page +=
      "</title>\n"
      "<style>\n"
      "html,body{margin:0;background:#000;color:#aaaaaa}\n"
      "pre{margin:0;padding:8px;background:#000;"
      "font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",\"Courier New\",monospace;"
      "font-size:16px;line-height:1.15}\n"
      ".blink{animation:huemark-blink 1s steps(1,end) infinite}\n"
      "@keyframes huemark-blink{50%{color:transparent}}\n"
      "</style>\n"
      "</head>\n"
      "<body><pre>";
  page += RenderHtmlBody(message, palette, columns);
  page += "</pre></body>\n</html>\n";
  return page;
}

}  // namespace view
