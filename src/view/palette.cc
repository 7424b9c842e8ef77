#include "view/palette.h"

#include "view/sgr_model.h"

namespace view {
namespace {

constexpr size_t kMaxNumberDigits = 3;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Why `params` is not an acceptable SGR list, or empty when it is.
std::string CheckParams(std::string_view params) {
  if (params.empty()) return "missing SGR parameters";
  if (!IsSgrParamList(params)) {
    return "SGR parameters may hold only digits separated by ';'";
  }
  size_t start = 0;
  while (start <= params.size()) {
    size_t end = params.find(';', start);
    if (end == std::string_view::npos) end = params.size();
    std::string_view number = params.substr(start, end - start);
    if (number.empty()) return "empty SGR parameter";
    if (number.size() > kMaxNumberDigits || std::stoi(std::string(number)) > 255) {
      return "SGR parameter out of range: " + std::string(number);
    }
    start = end + 1;
  }
  return {};
}

}  // namespace

const Palette& DefaultPalette() {
  static const Palette kDefault = {{{
      {"0;37", "grey"},
      {"0;1;36", "bright cyan"},
      {"0;1;33", "yellow"},
      {"0;35", "magenta"},
      {"0;1;44;37", "white on blue"},
      {"0;32", "green"},
      {"0;1;5;31", "blinking bright red"},
      {"0;1;34", "bright blue"},
      {"0;34", "blue"},
      {"0;36", "cyan"},
  }}};
  return kDefault;
}

std::optional<PaletteError> ParsePalette(std::string_view text, Palette& palette) {
  // A UTF-8 byte order mark left by an editor is not part of the first line.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

  std::array<bool, 10> seen{};
  int line_number = 0;
  while (!text.empty()) {
    ++line_number;
    size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

    std::string_view line = Trim(raw);
    if (line.empty() || line.front() == '#') continue;

    auto fail = [&](std::string message) { return PaletteError{line_number, std::move(message)}; };
    if (line[0] < '0' || line[0] > '9') {
      return fail("expected a digit 0-9 then SGR parameters, e.g. \"5 0;32\"");
    }
    int digit = line[0] - '0';
    if (line.size() < 2 || !IsBlank(line[1])) {
      return fail("expected a space or tab after the digit");
    }
    std::string_view params = Trim(line.substr(2));
    if (std::string why = CheckParams(params); !why.empty()) return fail(why);
    if (seen[digit]) return fail("colour " + std::to_string(digit) + " given twice");
    seen[digit] = true;
    palette.entries[digit].params = std::string(params);
    palette.entries[digit].description = "from palette file";
  }
  return std::nullopt;
}

}  // namespace view
