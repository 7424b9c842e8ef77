// Micro-benchmarks of the two loops a run spends its time in: the copy of a
// message into the temporary file, and the pick of a tagline. Their files
// lie in a scratch directory on /dev/shm (else $TMPDIR, else /tmp), so the
// figures are the program's own work and not a disk's.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "colour/colourise.h"
#include "colour/pipe_code.h"
#include "dos/byte_file.h"
#include "dos/system.h"
#include "dos/text_reader.h"
#include "dos/text_writer.h"
#include "inputs.h"
#include "support/memory_system.h"
#include "support/scoped_system.h"
#include "tagline/pick_tagline.h"
#include "tagline/random.h"

namespace {

std::string ScratchBase() {
  struct stat st;
  if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0)
    return "/dev/shm";
  const char* tmp = getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

class Scratch {
 public:
  Scratch() {
    std::string name = ScratchBase() + "/huemark-micro.XXXXXX";
    if (!mkdtemp(name.data())) std::abort();
    dir_ = name;
  }
  ~Scratch() {
    for (const auto& [key, path] : made_) unlink(path.c_str());
    unlink((dir_ + "/out").c_str());
    rmdir(dir_.c_str());
  }

  // A message of `size` bytes, made on first use.
  const std::string& Message(uint64_t size) {
    return Made("message-" + std::to_string(size),
                [&](const std::string& path) { bench::WriteMessage(path, size); });
  }
  const std::string& Taglines(uint64_t size) {
    return Made("taglines-" + std::to_string(size),
                [&](const std::string& path) { bench::WriteTaglines(path, size); });
  }
  const std::string& OneLine(uint64_t size) {
    return Made("one-line-" + std::to_string(size),
                [&](const std::string& path) { bench::WriteOneLine(path, size); });
  }
  std::string Output() const { return dir_ + "/out"; }

 private:
  template <typename Make>
  const std::string& Made(const std::string& key, Make make) {
    auto found = made_.find(key);
    if (found != made_.end()) return found->second;
    std::string path = dir_ + "/" + key;
    make(path);
    return made_.emplace(key, path).first->second;
  }

  std::string dir_;
  std::map<std::string, std::string> made_;
};

Scratch* scratch;

// The run's copy loop over a whole message, opening and closing both files
// as a run does; into a file beside the message, and into /dev/null, which
// leaves out the cost of the file system's writes.
void CopyColourised(benchmark::State& state, const std::string& message,
                    const std::string& output) {
  dos::TextReader in;
  dos::TextWriter out;
  in.Bind(message);
  out.Bind(output);
  const dos::ShortString line_colour("\0030");
  colour::Translator translator;
  for (auto _ : state) {
    in.Open();
    out.Create();
    colour::CopyColourised(in, out, line_colour, translator);
    out.Close();
    in.Close();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * state.range(0)));
}

void BM_CopyColourised(benchmark::State& state) {
  CopyColourised(state, scratch->Message(static_cast<uint64_t>(state.range(0))), scratch->Output());
}
BENCHMARK(BM_CopyColourised)
    ->Arg(4 << 10)
    ->Arg(1 << 20)
    ->Arg(16 << 20)
    ->Unit(benchmark::kMicrosecond);

void BM_CopyColourisedToNull(benchmark::State& state) {
  CopyColourised(state, scratch->Message(static_cast<uint64_t>(state.range(0))), "/dev/null");
}
BENCHMARK(BM_CopyColourisedToNull)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);

// The copy loop alone: the message comes from memory and the output goes
// nowhere, through a System that stands in for the files.
void BM_CopyColourisedInMemory(benchmark::State& state) {
  const uint64_t size = static_cast<uint64_t>(state.range(0));
  std::string bytes;
  {
    std::FILE* f = std::fopen(scratch->Message(size).c_str(), "rb");
    bytes.resize(size);
    if (!f || std::fread(bytes.data(), 1, size, f) != size) std::abort();
    std::fclose(f);
  }
  testing_support::MemorySystem memory;
  memory.files["message"] = std::move(bytes);
  memory.keep_written = false;
  {
    testing_support::ScopedSystem use(&memory);
    CopyColourised(state, "message", "output");
  }
  state.counters["output_per_input"] = benchmark::Counter(
      static_cast<double>(memory.written_bytes) / static_cast<double>(state.iterations() * size));
}
BENCHMARK(BM_CopyColourisedInMemory)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// One pick as a run makes it: open, a random start (or the last start a
// run can make, when `farthest` is set), the line, close.
void PickTagline(benchmark::State& state, const std::string& taglines, bool farthest = false) {
  tagline::SeedRandom(1);
  auto file = std::make_unique<dos::ByteFile>();
  file->Bind(taglines);
  size_t length = 0;
  int64_t size = 0;
  for (auto _ : state) {
    file->Open();
    size = file->Size();
    int64_t start = farthest ? std::max<int64_t>(size - 3, 0) : tagline::RandomStart(size);
    dos::ShortString text = tagline::PickTaglineAt(*file, start);
    length += text.size();
    benchmark::DoNotOptimize(text);
    file->Close();
  }
  state.counters["file_bytes"] = benchmark::Counter(static_cast<double>(size));
  state.counters["tagline_bytes"] =
      benchmark::Counter(static_cast<double>(length) / static_cast<double>(state.iterations()));
}

// The large file is made here unless HUEMARK_BENCH_LARGE_TAGLINES names one,
// the file of one line (no line break at all) unless
// HUEMARK_BENCH_ONE_LINE_TAGLINES does. On that one the pick walks back
// from the last start to the start of the file.
void RegisterPickBenchmarks() {
  benchmark::RegisterBenchmark("BM_PickTagline/small", [](benchmark::State& state) {
    PickTagline(state, scratch->Taglines(1 << 10));
  })->Unit(benchmark::kNanosecond);
  benchmark::RegisterBenchmark("BM_PickTagline/large", [](benchmark::State& state) {
    const char* given = getenv("HUEMARK_BENCH_LARGE_TAGLINES");
    PickTagline(state, given && *given ? std::string(given) : scratch->Taglines(256 << 20));
  })->Unit(benchmark::kNanosecond);
  benchmark::RegisterBenchmark("BM_PickTagline/one_line_farthest", [](benchmark::State& state) {
    const char* given = getenv("HUEMARK_BENCH_ONE_LINE_TAGLINES");
    PickTagline(state, given && *given ? std::string(given) : scratch->OneLine(64 << 20), true);
  })->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Scratch files;
  scratch = &files;
  RegisterPickBenchmarks();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
