#include "view/render_ansi.h"

#include "view/cp437.h"
#include "view/message_scan.h"
#include "view/wrap.h"

namespace view {

std::string RenderAnsi(std::string_view message, const Palette& palette, int columns) {
  std::string out;
  out.reserve(message.size() * 2 + 8);
  Wrap wrap(columns);
  MessageScanner scanner(message);
  Token token;
  while (scanner.Next(token)) {
    switch (token.kind) {
      case TokenKind::kText:
        for (char c : token.raw) {
          unsigned char byte = static_cast<unsigned char>(c);
          if (byte == 0) continue;
          if (wrap.BreakBefore(byte)) out += '\n';
          if (byte >= 0x80) {
            AppendCp437AsUtf8(out, byte);
          } else {
            out += c;
          }
        }
        break;
      case TokenKind::kEscape:
        out += token.raw;
        break;
      case TokenKind::kHostColour:
        out += "\x1b[";
        out += palette.Params(token.digit);
        out += 'm';
        break;
      case TokenKind::kDroppedCode:
        break;
    }
  }
  bool ended_line = !out.empty() && out.back() == '\n';
  out += "\x1b[0m";
  if (!ended_line) out += '\n';
  return out;
}

std::string RenderPlain(std::string_view message, int columns) {
  std::string out;
  out.reserve(message.size() + 1);
  Wrap wrap(columns);
  MessageScanner scanner(message);
  Token token;
  while (scanner.Next(token)) {
    if (token.kind != TokenKind::kText) continue;
    for (char c : token.raw) {
      unsigned char byte = static_cast<unsigned char>(c);
      if (byte < 0x20 && c != '\n' && c != '\t') continue;
      if (byte == 0x7F) continue;
      if (wrap.BreakBefore(byte)) out += '\n';
      if (byte >= 0x80) {
        AppendCp437AsUtf8(out, byte);
      } else {
        out += c;
      }
    }
  }
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

}  // namespace view
