// Realistic inputs for the benchmarks: callers' messages and taglines files
// of any size, made quickly from a fixed seed so that every run sees the
// same bytes.
//
// A message is lines of 60 to 80 bytes, each ending in CR LF, of words with
// a pipe code about every 40 bytes and now and then a word in square
// brackets. A dense message is short lines of 20 to 40 bytes with a pipe
// code about every 15 bytes and a word in square brackets in most of them.
// A taglines file is lines of exactly 80 bytes (78 and CR LF).
// Both are cut to the exact size asked for; the last line still ends in
// CR LF when two bytes are left for it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bench {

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

class Output {
 public:
  explicit Output(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
    if (!file_) throw std::runtime_error("cannot create " + path);
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
  }
  ~Output() {
    if (file_) std::fclose(file_);
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Put(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
      throw std::runtime_error("write failed");
  }
  void Finish() {
    if (std::fclose(file_) != 0) throw std::runtime_error("close failed");
    file_ = nullptr;
  }

 private:
  std::FILE* file_;
};

// How often the special bytes come: a pipe code at the first word after
// `code_gap` to `code_gap + code_gap_spread - 1` bytes of words since the
// last, and a word in brackets in `bracket_lines` of every `bracket_out_of`
// lines. The usual message has a code about every 40 bytes of text (49 with
// the codes), the dense one about every 15.
struct Density {
  int code_gap;
  uint32_t code_gap_spread;
  uint32_t bracket_lines;
  uint32_t bracket_out_of;
};
inline constexpr Density kUsualDensity = {30, 21, 1, 3};
inline constexpr Density kDenseDensity = {3, 9, 3, 4};

// Words up to exactly `length` bytes; pipe codes when `codes` is set,
// brackets when `brackets` is.
class LineMaker {
 public:
  explicit LineMaker(uint64_t seed, Density density = kUsualDensity)
      : rng_(seed), density_(density) {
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
  Density density_;
  int next_code_;
};

// `size` bytes of lines ending in CR LF, each `next_length(left)` bytes
// long (CR LF included), written a MiB at a time.
template <typename NextLength>
void WriteLines(const std::string& path, uint64_t size, uint64_t seed, bool codes, bool brackets,
                NextLength next_length, Density density = kUsualDensity) {
  Output out(path);
  LineMaker maker(seed, density);
  std::string block;
  uint64_t left = size;
  while (left > 0) {
    block.clear();
    while (block.size() < (1 << 20) && left > 0) {
      uint64_t length = next_length(maker, left);
      if (length >= 2) {
        maker.Body(block, length - 2, codes, brackets);
        block.append("\r\n");
      } else {
        block.append(length, 'x');
      }
      left -= length;
    }
    out.Put(block);
  }
  out.Finish();
}

// Lines of 60 to 80 bytes, CR LF included.
inline void WriteMessage(const std::string& path, uint64_t size, uint64_t seed = 1) {
  WriteLines(path, size, seed, true, true, [](LineMaker& maker, uint64_t left) {
    uint64_t length = 60 + maker.Below(21);
    return (length > left || left - length < 60) ? left : length;
  });
}

// Lines of 20 to 40 bytes, CR LF included, dense with codes and brackets.
inline void WriteDenseMessage(const std::string& path, uint64_t size, uint64_t seed = 3) {
  WriteLines(
      path, size, seed, true, true,
      [](LineMaker& maker, uint64_t left) {
        uint64_t length = 20 + maker.Below(21);
        return (length > left || left - length < 20) ? left : length;
      },
      kDenseDensity);
}

// Lines of exactly 80 bytes, CR LF included.
inline void WriteTaglines(const std::string& path, uint64_t size, uint64_t seed = 2) {
  WriteLines(path, size, seed, false, false,
             [](LineMaker&, uint64_t left) { return left < 80 ? left : uint64_t{80}; });
}

// One line of words with no line break at all, as a taglines file that
// was never split into lines (or a binary file by mistake) is.
inline void WriteOneLine(const std::string& path, uint64_t size, uint64_t seed = 4) {
  Output out(path);
  LineMaker maker(seed);
  std::string block;
  for (uint64_t left = size; left > 0;) {
    block.clear();
    uint64_t length = left < (1 << 20) ? left : uint64_t{1 << 20};
    maker.Body(block, length, false, false);
    out.Put(block);
    left -= length;
  }
  out.Finish();
}

// The board's settings: line colour 0, tagline colour 5, taglines in the
// board's own directory.
inline void WriteSettings(const std::string& path) {
  Output out(path);
  out.Put("0\r\n5\r\n.\r\n");
  out.Finish();
}

// The host's chain file; the caller's name is its third line.
inline void WriteChain(const std::string& path) {
  Output out(path);
  out.Put("1\r\nSYSOP\r\nMarty Caller\r\n1\r\n");
  out.Finish();
}

}  // namespace bench
