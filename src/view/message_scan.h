// Splits a message file into what the renderers act on: runs of plain bytes,
// escape sequences, and host colour codes (byte 3 followed by the byte that
// selects the colour).
//
// Line ends: DOS text ends lines with CR LF, and the post-processor may put
// colour codes between the two bytes ("\r" "\x03" "0" "\n"). A CR whose next
// byte, after any colour codes, is LF is left out, so every line end reaches
// the renderers as a single LF; the codes in between are kept. A CR elsewhere
// stays in the text.
#pragma once

#include <string_view>

namespace view {

constexpr char kHostCode = '\x03';
constexpr char kEscape = '\x1b';

enum class TokenKind {
  kText,         // bytes with no special meaning to us (may hold LF, controls, >= 128)
  kEscape,       // ESC and the sequence it starts, or as much of it as is there
  kHostColour,   // byte 3 + digit
  kDroppedCode,  // byte 3 + non-digit, or a byte 3 that ends the file
};

struct Token {
  TokenKind kind = TokenKind::kText;
  std::string_view raw;  // the bytes of the token, as in the message
  // kEscape: true for a complete control sequence, ESC '[' PARAMS
  // INTERMEDIATES FINAL; the three parts are then set (PARAMS are the bytes
  // 0x30-0x3F, private markers such as '?' included).
  bool is_csi = false;
  std::string_view csi_params;
  std::string_view csi_intermediates;
  char csi_final = 0;
  // kEscape: true for a complete ESC '[' PARAMS 'm' whose PARAMS are digits
  // and ';' only; `sgr_params` is then PARAMS.
  bool is_sgr = false;
  std::string_view sgr_params;
  int digit = -1;  // kHostColour: 0..9
};

class MessageScanner {
 public:
  explicit MessageScanner(std::string_view message) : rest_(message) {}

  // Fills `token` with the next token; false at the end of the message.
  bool Next(Token& token);

 private:
  // True when the CR at the front of rest_ ends a line.
  bool CrEndsLine() const;

  std::string_view rest_;
};

}  // namespace view
