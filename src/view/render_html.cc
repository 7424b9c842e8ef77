#include "view/render_html.h"

#include "view/cp437.h"
#include "view/screen.h"
#include "view/sgr_model.h"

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

  // `html` goes into the open span, if any.
  void WriteInPlace(std::string_view html) { out_ += html; }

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

// Each row as spans of its colours, ended by LF.
class HtmlRows : public RowSink {
 public:
  explicit HtmlRows(std::string& out) : spans_(out) {}

  void Row(std::span<const Cell> cells) override {
    text_.clear();
    for (const Cell& cell : cells) {
      CellStyle style = cell.written ? cell.style : CellStyle();
      if (style != style_) {
        spans_.Write(text_);
        text_.clear();
        spans_.SetStyle(style);
        style_ = style;
      }
      AppendHtmlEscaped(text_, Cp437GlyphUtf8(cell.written ? cell.byte : ' '));
    }
    spans_.SetStyle(style_);
    spans_.Write(text_);
    spans_.WriteInPlace("\n");
  }

  void Finish() { spans_.Close(); }

 private:
  SpanWriter spans_;
  CellStyle style_;
  std::string text_;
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
  HtmlRows rows(out);
  DrawMessage(message, palette, columns, rows);
  rows.Finish();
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
