#include "view/message_scan.h"

#include "view/sgr_model.h"

namespace view {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Length of the escape sequence at the front of `s` (which starts with ESC).
// A control sequence is ESC '[', parameter bytes 0x30-0x3F, intermediate
// bytes 0x20-0x2F and one final byte 0x40-0x7E. Any other byte ends it early:
// the sequence is then cut short before that byte, which is handled on its
// own. ESC followed by another printable byte is a two-byte escape.
size_t EscapeLength(std::string_view s, bool& complete_csi) {
  complete_csi = false;
  if (s.size() < 2) return 1;
  unsigned char second = static_cast<unsigned char>(s[1]);
  if (second != '[') return (second >= 0x20 && second <= 0x7E) ? 2 : 1;
  size_t i = 2;
  while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
  while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
  if (i < s.size() && s[i] >= 0x40 && s[i] <= 0x7E) {
    complete_csi = true;
    return i + 1;
  }
  return i;
}

}  // namespace

bool MessageScanner::CrEndsLine() const {
  size_t i = 1;
  // Every byte 3 takes the byte after it, digit or not, so skip in pairs.
  while (i + 1 < rest_.size() && rest_[i] == kHostCode) i += 2;
  return i < rest_.size() && rest_[i] == '\n';
}

bool MessageScanner::Next(Token& token) {
  token = Token();
  while (!rest_.empty() && rest_.front() == '\r' && CrEndsLine()) rest_.remove_prefix(1);
  if (rest_.empty()) return false;

  size_t length = 1;
  char first = rest_.front();
  if (first == kHostCode) {
    if (rest_.size() >= 2 && IsDigit(rest_[1])) {
      token.kind = TokenKind::kHostColour;
      token.digit = rest_[1] - '0';
      length = 2;
    } else {
      // The host reads the byte after a 3 as the colour selector whatever it
      // is; a non-digit selects nothing, and neither byte is shown.
      token.kind = TokenKind::kDroppedCode;
      length = rest_.size() >= 2 ? 2 : 1;
    }
  } else if (first == kEscape) {
    token.kind = TokenKind::kEscape;
    bool complete_csi = false;
    length = EscapeLength(rest_, complete_csi);
    if (complete_csi) {
      std::string_view body = rest_.substr(2, length - 3);
      size_t params_end = 0;
      while (params_end < body.size() && body[params_end] >= 0x30 && body[params_end] <= 0x3F)
        ++params_end;
      token.is_csi = true;
      token.csi_params = body.substr(0, params_end);
      token.csi_intermediates = body.substr(params_end);
      token.csi_final = rest_[length - 1];
      if (token.csi_final == 'm' && token.csi_intermediates.empty() &&
          IsSgrParamList(token.csi_params)) {
        token.is_sgr = true;
        token.sgr_params = token.csi_params;
      }
    }
  } else {
    // Plain bytes up to the next byte that may start something else. A CR
    // that does not end a line is text too, so it may start a run.
    token.kind = TokenKind::kText;
    while (length < rest_.size()) {
      char c = rest_[length];
      if (c == kHostCode || c == kEscape || c == '\r') break;
      ++length;
    }
  }
  token.raw = rest_.substr(0, length);
  rest_.remove_prefix(length);
  return true;
}

}  // namespace view
