// The copy loop, CopyColourised, against the reference colouriser: the same
// output bytes, the same translator state afterwards and the same bytes left
// unread, over random messages read in random pieces, with line colours and
// translator states of every kind. Some settings take the fast copy (a line
// colour shorter than its step of 16 bytes, a translator it takes), the
// others the copy a byte at a time; the edge between the two is among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "colour/colourise.h"
#include "colour/fast_copy.h"
#include "colour/pipe_code.h"
#include "dos/system.h"
#include "dos/text_reader.h"
#include "dos/text_writer.h"
#include "inputs.h"
#include "support/memory_system.h"
#include "support/reference_colouriser.h"
#include "support/scoped_system.h"

namespace {

struct Outcome {
  std::string output;
  std::string unread;
  std::string code_text;
  int colour_index;
  std::string escape_text;
};

// The copy loop over `message`, served from memory in pieces of random
// sizes (as a pipe or a slow disk might), with `pending` already in the
// writer and the translator starting as `start`.
Outcome CopyInPieces(const std::string& message, uint64_t read_seed,
                     const dos::ShortString& line_colour, const colour::Translator& start,
                     const std::string& pending) {
  testing_support::MemorySystem system;
  system.files["message"] = message;
  bench::Rng rng(read_seed);
  system.piece_size = [&rng](size_t length) -> size_t {
    switch (rng.Below(4)) {
      case 0:
        return 1 + rng.Below(200);
      case 1:
        return 1 + rng.Below(static_cast<uint32_t>(length));
      default:
        return length;
    }
  };
  Outcome outcome;
  {
    testing_support::ScopedSystem use(&system);
    dos::TextReader in;
    dos::TextWriter out;
    in.Bind("message");
    out.Bind("output");
    in.Open();
    out.Create();
    out.Put(pending.data(), pending.size());
    colour::Translator translator = start;
    colour::CopyColourised(in, out, line_colour, translator);
    out.Close();
    // Everything after where the copy stopped, through the reader.
    for (;;) {
      std::string_view rest = in.Buffered();
      if (rest.empty()) break;
      outcome.unread.append(rest);
      in.Skip(rest.size());
    }
    in.Close();
    outcome.code_text = translator.CodeText.str();
    outcome.colour_index = translator.ColourIndex;
    outcome.escape_text = translator.EscapeText.str();
  }
  outcome.output = system.files["output"];
  return outcome;
}

// The same copy as the reference states it.
Outcome ReferenceCopy(const std::string& message, const dos::ShortString& line_colour,
                      const colour::Translator& start, const std::string& pending) {
  reference::Copy copy =
      reference::ColouriseFrom(message, line_colour.view(),
                               {start.CodeText.str(), start.ColourIndex, start.EscapeText.str()});
  Outcome outcome;
  outcome.output = pending + copy.out;
  outcome.unread = message.substr(copy.consumed);
  outcome.code_text = copy.state.code;
  outcome.colour_index = copy.state.index;
  outcome.escape_text = copy.state.escape;
  return outcome;
}

// Random bytes, mostly text, with the special bytes as often as `density`
// (out of 64) asks.
std::string RandomMessage(bench::Rng& rng, size_t size, uint32_t density) {
  static const char kSpecials[] = {'|', '|', '|',  '\r',   '\n',   '\f', '[',    ']',    '\\',
                                   '{', '}', '\t', '\x1b', '\x03', '\0', '\x7f', '\xff', '\xdb'};
  static const char kAfterPipe[] = {'0', '1', '2', '3', '9', '|', '\r', 'x', '\x1a', ' '};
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
          m.push_back(kAfterPipe[rng.Below(sizeof kAfterPipe)]);
          m.push_back(kAfterPipe[rng.Below(sizeof kAfterPipe)]);
        }
      }
    } else {
      m.push_back(static_cast<char>('a' + rng.Below(26)));
    }
  }
  m.resize(size);
  return m;
}

struct Setting {
  bool fast;  // whether the fast copy takes it
  dos::ShortString line_colour;
  colour::Translator translator;
  std::string pending;
};

std::vector<Setting> Settings() {
  std::vector<Setting> settings;
  auto add = [&](bool fast, std::string colour, int index, std::string code, std::string escape,
                 std::string pending) {
    Setting s;
    s.fast = fast;
    s.line_colour = dos::ShortString(colour);
    s.translator.ColourIndex = static_cast<int16_t>(index);
    s.translator.CodeText = dos::ShortString(code);
    s.translator.EscapeText = dos::ShortString(escape);
    s.pending = std::move(pending);
    settings.push_back(std::move(s));
  };
  add(true, "\0030", 0, "", "", "");
  add(true, "\0037", 7, "1", "", "\0039Earlier text");
  add(true, "\003", 14, "14", "", std::string(dos::TextWriter::kBufferSize - 3, 'p'));
  add(true, "\003abcdefghijklm", 15, "", "", "");     // 14 bytes: fast
  add(true, "\003abcdefghijklmn", 23, "2", "", "");   // 15: the longest the fast copy takes
  add(false, "\003abcdefghijklmno", 5, "", "", "");   // 16: a whole step, the first to go plain
  add(false, "\003abcdefghijklmnop", 1, "", "", "");  // 17
  add(false, "\003" + std::string(200, 'c'), 3, "", "", "");
  add(true, "", 9, "", "", "");
  add(false, "\0035", 4, "0", "left over", "");  // an escape never written out
  add(true, "\0032", 2, std::string(255, '9'), "", "");
  return settings;
}

TEST(CopyColourisedInPieces, TheSettingsTakeTheWayTheyAreMeantFor) {
  const std::vector<Setting> settings = Settings();
  for (size_t which = 0; which < settings.size(); ++which) {
    const Setting& s = settings[which];
    EXPECT_EQ(colour::FastCopyTakes(s.line_colour, s.translator), s.fast)
        << "setting " << which << ", a line colour of " << s.line_colour.size() << " bytes";
  }
}

TEST(CopyColourisedInPieces, MatchesTheReferenceOverRandomMessages) {
  constexpr size_t K = dos::TextReader::kBufferSize;
  const std::vector<Setting> settings = Settings();
  bench::Rng rng(2024);
  const size_t sizes[] = {0, 1, 2, 3, 63, 64, 65, 191, 192, 193, 1000, K - 1, K, K + 1, 3 * K + 17};
  int cases = 0;
  for (size_t size : sizes) {
    for (uint32_t density : {0u, 1u, 4u, 16u, 40u, 64u}) {
      for (size_t which = 0; which < settings.size(); ++which) {
        const Setting& setting = settings[which];
        std::string message = RandomMessage(rng, size, density);
        // Now and then an end-of-text mark somewhere.
        if (size > 0 && rng.Below(4) == 0) message[rng.Below(static_cast<uint32_t>(size))] = '\x1a';
        const uint64_t read_seed = rng.Next();
        Outcome copied = CopyInPieces(message, read_seed, setting.line_colour, setting.translator,
                                      setting.pending);
        Outcome reference =
            ReferenceCopy(message, setting.line_colour, setting.translator, setting.pending);
        const std::string where = "size " + std::to_string(size) + ", density " +
                                  std::to_string(density) + ", setting " + std::to_string(which);
        ASSERT_TRUE(copied.output == reference.output) << where;
        ASSERT_TRUE(copied.unread == reference.unread) << where;
        ASSERT_EQ(copied.code_text, reference.code_text) << where;
        ASSERT_EQ(copied.colour_index, reference.colour_index) << where;
        ASSERT_EQ(copied.escape_text, reference.escape_text) << where;
        ++cases;
      }
    }
  }
  EXPECT_GT(cases, 500);
}

TEST(CopyColourisedInPieces, MatchesTheReferenceOnTheBenchmarkMessages) {
  // The benchmark's own kind of message, in one piece and in pieces.
  const std::string path = ::testing::TempDir() + "/huemark-fast-copy-message";
  bench::WriteMessage(path, 3 * dos::TextReader::kBufferSize + 1234, 9);
  std::string message;
  {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) message.append(buffer, got);
    std::fclose(f);
    std::remove(path.c_str());
  }
  for (uint64_t seed : {1u, 2u, 3u}) {
    colour::Translator start;
    Outcome copied = CopyInPieces(message, seed, "\0030", start, "");
    Outcome reference = ReferenceCopy(message, "\0030", start, "");
    ASSERT_TRUE(copied.output == reference.output) << "seed " << seed;
    ASSERT_EQ(copied.code_text, reference.code_text);
    ASSERT_EQ(copied.colour_index, reference.colour_index);
  }
}

}  // namespace
