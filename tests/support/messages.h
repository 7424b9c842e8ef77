// The messages the tests and the benchmarks run on, made quickly from a
// seed so that every run sees the same bytes:
//
// - Message: what callers write. Lines ending in CR LF of words with a pipe
//   code now and then and a word in square brackets in some lines. The
//   usual kind has lines of 60 to 80 bytes and a code about every 40 bytes;
//   the dense kind lines of 20 to 40 bytes, a code about every 15 bytes and
//   brackets in most lines. Taglines are lines of exactly 80 bytes (78 and
//   CR LF) of words alone; kOneLine is words alone with no line break.
// - OddBytesMessage: mostly letters, with every byte the copy treats
//   specially (pipe codes valid and not, line ends, brackets, escapes,
//   control bytes and high bytes) as often as asked.
//
// Each is cut to the exact size asked for; the last line of a Message still
// ends in CR LF when two bytes are left for it. WriteMessage writes one to a
// file a MiB at a time, for sizes not worth holding.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace testing_support {

class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15u + 1) {}
  uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Du;
  }
  // From 0 to n - 1.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(((Next() >> 32) * n) >> 32); }

 private:
  uint64_t state_;
};

inline constexpr std::string_view kWords[] = {
    "the",     "board",  "file",   "area",   "message", "caller", "sysop",  "modem",
    "baud",    "node",   "door",   "game",   "upload",  "night",  "reply",  "thread",
    "anyone",  "know",   "where",  "find",   "new",     "old",    "driver", "patch",
    "thanks",  "for",    "help",   "great",  "idea",    "later",  "see",    "you",
    "ANSI",    "colour", "screen", "with",   "from",    "about",  "this",   "that",
    "network", "mail",   "echo",   "packet", "zmodem",  "ratio",  "time",   "bank",
    "is",      "a",      "to",     "and",    "of",      "in",     "it",     "on",
    "weekend", "meet",   "pizza",  "local",  "number",  "dial",   "busy",   "again"};
inline constexpr uint32_t kWordCount = sizeof kWords / sizeof kWords[0];

// The pipe codes a caller would write: the 15 foregrounds but 15 and the
// 8 backgrounds.
inline constexpr std::string_view kCodes[] = {
    "|01", "|02", "|03", "|04", "|05", "|06", "|07", "|08", "|09", "|10", "|11", "|12",
    "|13", "|14", "|16", "|17", "|18", "|19", "|20", "|21", "|22", "|23", "|00"};
inline constexpr uint32_t kCodeCount = sizeof kCodes / sizeof kCodes[0];

// How a Message is made: its lines' lengths (CR LF included), from
// `shortest_line` to `shortest_line + line_spread - 1`, or exactly
// `shortest_line` with no spread; a pipe code at the first word after
// `code_gap` to `code_gap + code_gap_spread - 1` bytes of words since the
// last; a word in brackets in `bracket_lines` of every `bracket_out_of`
// lines.
struct MessageKind {
  uint32_t shortest_line;
  uint32_t line_spread;
  bool codes;
  bool brackets;
  int code_gap;
  uint32_t code_gap_spread;
  uint32_t bracket_lines;
  uint32_t bracket_out_of;
};
inline constexpr MessageKind kUsualMessage = {60, 21, true, true, 30, 21, 1, 3};
inline constexpr MessageKind kDenseMessage = {20, 21, true, true, 3, 9, 3, 4};
inline constexpr MessageKind kTaglines = {80, 0, false, false, 30, 21, 1, 3};
// One line of words with no line break at all, as a taglines file that was
// never split into lines (or a binary file by mistake) is: no shortest line.
inline constexpr MessageKind kOneLine = {0, 0, false, false, 30, 21, 1, 3};

// Words up to exactly `length` bytes; pipe codes when `codes` is set,
// brackets when `brackets` is.
class LineMaker {
 public:
  explicit LineMaker(uint64_t seed, const MessageKind& kind) : rng_(seed), density_(kind) {
    next_code_ = NextGap();
  }

  void Body(std::string& line, size_t length, bool codes, bool brackets) {
    const size_t stop = line.size() + length;
    bool bracket_open = false;
    bool want_bracket = brackets && rng_.Below(density_.bracket_out_of) < density_.bracket_lines;
    while (line.size() < stop) {
      const size_t room = stop - line.size();
      std::string_view item = kWords[rng_.Below(kWordCount)];
      bool code = codes && next_code_ <= 0;
      if (code) item = kCodes[rng_.Below(kCodeCount)];
      size_t need = item.size() + (code ? 0 : 1) + (want_bracket ? 2 : 0) + (bracket_open ? 1 : 0);
      if (need > room) {
        // Fill the rest with letters that mean nothing special.
        if (bracket_open && room >= 1) {
          line.append(room - 1, 'x');
          line.push_back(']');
        } else {
          line.append(room, 'x');
        }
        break;
      }
      if (code) {
        line.append(item);
        next_code_ = NextGap();
        continue;
      }
      if (want_bracket && !bracket_open && line.size() + 12 < stop) {
        line.push_back('[');
        bracket_open = true;
        want_bracket = false;
        line.append(item);
      } else if (bracket_open) {
        line.append(item);
        line.push_back(']');
        bracket_open = false;
      } else {
        line.append(item);
      }
      next_code_ -= static_cast<int>(item.size()) + 1;
      if (line.size() < stop) line.push_back(' ');
    }
  }

  uint32_t Below(uint32_t n) { return rng_.Below(n); }

 private:
  int NextGap() {
    return density_.code_gap + static_cast<int>(rng_.Below(density_.code_gap_spread));
  }

  Rng rng_;
  MessageKind density_;
  int next_code_;
};

// Makes `size` bytes of lines of `kind` and hands them to `put` a MiB or
// so at a time.
template <typename Put>
void MakeMessage(uint64_t size, uint64_t seed, const MessageKind& kind, Put put) {
  LineMaker maker(seed, kind);
  std::string block;
  uint64_t left = size;
  while (left > 0) {
    block.clear();
    if (kind.shortest_line == 0) {
      const uint64_t length = left < (1 << 20) ? left : uint64_t{1 << 20};
      maker.Body(block, length, kind.codes, kind.brackets);
      left -= length;
    } else {
      while (block.size() < (1 << 20) && left > 0) {
        uint64_t length;
        if (kind.line_spread == 0) {
          length = left < kind.shortest_line ? left : kind.shortest_line;
        } else {
          length = kind.shortest_line + maker.Below(kind.line_spread);
          if (length > left || left - length < kind.shortest_line) length = left;
        }
        if (length >= 2) {
          maker.Body(block, length - 2, kind.codes, kind.brackets);
          block.append("\r\n");
        } else {
          block.append(length, 'x');
        }
        left -= length;
      }
    }
    put(std::string_view(block));
  }
}

inline std::string Message(size_t size, uint64_t seed, const MessageKind& kind = kUsualMessage) {
  std::string message;
  message.reserve(size);
  MakeMessage(size, seed, kind, [&](std::string_view block) { message.append(block); });
  return message;
}

inline void WriteMessage(const std::string& path, uint64_t size, uint64_t seed,
                         const MessageKind& kind = kUsualMessage) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot create " + path);
  bool written = true;
  MakeMessage(size, seed, kind, [&](std::string_view block) {
    written = written && std::fwrite(block.data(), 1, block.size(), file) == block.size();
  });
  if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write " + path);
}

// Random bytes, mostly letters, with the special bytes as often as `density`
// (out of 64) asks. With `end_mark` a pipe may be followed by byte 26, which
// ends the copy; without it all of the message is colourised.
inline std::string OddBytesMessage(Rng& rng, size_t size, uint32_t density, bool end_mark = true) {
  static const char kSpecials[] = {'|', '|', '|',  '\r',   '\n',   '\f', '[',    ']',    '\\',
                                   '{', '}', '\t', '\x1b', '\x03', '\0', '\x7f', '\xff', '\xdb'};
  static const char kAfterPipe[] = {'0', '1', '2', '3', '9', '|', '\r', 'x', '\x1a', ' '};
  static const char kAfterPipeNoEnd[] = {'0', '1', '2', '3', '9', '|', '\r', 'x', ' '};
  const char* const after_pipe = end_mark ? kAfterPipe : kAfterPipeNoEnd;
  const uint32_t after_pipe_count = end_mark ? sizeof kAfterPipe : sizeof kAfterPipeNoEnd;
  std::string m;
  m.reserve(size);
  while (m.size() < size) {
    const uint32_t roll = rng.Below(64);
    if (roll < density) {
      const char c = kSpecials[rng.Below(sizeof kSpecials)];
      m.push_back(c);
      if (c == '|') {
        // Mostly codes of two digits, and all sorts of others.
        if (rng.Below(4) != 0) {
          m.push_back(static_cast<char>('0' + rng.Below(3)));
          m.push_back(static_cast<char>('0' + rng.Below(10)));
        } else {
          m.push_back(after_pipe[rng.Below(after_pipe_count)]);
          m.push_back(after_pipe[rng.Below(after_pipe_count)]);
        }
      }
    } else {
      m.push_back(static_cast<char>('a' + rng.Below(26)));
    }
  }
  m.resize(size);
  return m;
}

}  // namespace testing_support
