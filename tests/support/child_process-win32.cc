// Running a program for a test on Windows, with CreateProcess. The command
// line is the program's quoted path followed by each argument after one
// blank, as they are: the program takes its command tail apart itself, so
// no quoting is added and quote bytes reach it as they are. Arguments,
// environment and paths are a board's bytes, in the OEM code page. The
// command line goes to the system as a board's byte string does, taken in
// the ANSI code page; the environment and paths go as the characters they
// stand for in the OEM one. Windows cannot
// fork, so there is no RunForkedProcess here.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "dos/oem_text-win32.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace testing_support {
namespace {

// A handle closed when it goes out of scope.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  ~Handle() { Reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle& operator=(HANDLE h) {
    Reset();
    h_ = h == INVALID_HANDLE_VALUE ? nullptr : h;
    return *this;
  }
  HANDLE get() const { return h_; }
  void Reset() {
    if (h_ != nullptr) CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_ = nullptr;
};

SECURITY_ATTRIBUTES Inheritable() {
  SECURITY_ATTRIBUTES attributes = {};
  attributes.nLength = sizeof attributes;
  attributes.bInheritHandle = TRUE;
  return attributes;
}

// A pipe whose `child` end the child inherits and whose `parent` end it
// does not.
void MakePipe(Handle* read_end, Handle* write_end, bool child_reads) {
  SECURITY_ATTRIBUTES attributes = Inheritable();
  HANDLE r, w;
  if (!CreatePipe(&r, &w, &attributes, 64 * 1024)) throw std::runtime_error("CreatePipe");
  *read_end = r;
  *write_end = w;
  SetHandleInformation(child_reads ? w : r, HANDLE_FLAG_INHERIT, 0);
}

HANDLE OpenNull(DWORD access) {
  SECURITY_ATTRIBUTES attributes = Inheritable();
  HANDLE h = CreateFileA("NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open NUL");
  return h;
}

// An inheritable copy of one of the test's own standard handles (the null
// device when it has none).
HANDLE OwnStandardHandle(DWORD which, DWORD access) {
  HANDLE own = GetStdHandle(which);
  HANDLE copy = nullptr;
  if (own == nullptr || own == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS))
    return OpenNull(access);
  return copy;
}

// A scratch file of `bytes`, read from its start, deleted once closed.
HANDLE BytesFile(const std::string& bytes) {
  char dir[MAX_PATH + 1], name[MAX_PATH + 1];
  if (GetTempPathA(sizeof dir, dir) == 0 || GetTempFileNameA(dir, "hms", 0, name) == 0)
    throw std::runtime_error("no temporary file for standard input");
  SECURITY_ATTRIBUTES attributes = Inheritable();
  HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE | DELETE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &attributes,
                         CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + std::string(name));
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD n = 0;
    DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
    if (!::WriteFile(h, bytes.data() + done, want, &n, nullptr) || n == 0)
      throw std::runtime_error("cannot write standard input");
    done += n;
  }
  SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  return h;
}

// One output stream of the child: a pipe drained on a thread of its own, or
// a file read once the child has ended.
struct Stream {
  Handle child_end;
  Handle read_end;
  std::string file;
  std::thread reader;

  void Open(bool to_file, const TempDir* files, const char* name) {
    if (to_file) {
      file = *files / name;
      SECURITY_ATTRIBUTES attributes = Inheritable();
      child_end = CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              &attributes, CREATE_ALWAYS, 0, nullptr);
      if (child_end.get() == nullptr) throw std::runtime_error("cannot create " + file);
    } else {
      MakePipe(&read_end, &child_end, false);
    }
  }
  void StartReading(std::string* into, std::mutex* guard) {
    if (read_end.get() == nullptr) return;
    HANDLE from = read_end.get();
    reader = std::thread([from, into, guard] {
      char buffer[4096];
      DWORD n = 0;
      while (::ReadFile(from, buffer, sizeof buffer, &n, nullptr) && n > 0) {
        std::lock_guard<std::mutex> hold(*guard);
        into->append(buffer, n);
      }
    });
  }
  void Finish(std::string* into) {
    if (reader.joinable()) reader.join();
    if (!file.empty()) *into = ReadFile(file);
  }
};

// The environment block: each entry and its NUL, then one more NUL.
std::string EnvironmentBlock(const std::vector<std::string>& env) {
  std::string block;
  for (const std::string& entry : env) {
    block += entry;
    block += '\0';
  }
  if (env.empty()) block += '\0';
  block += '\0';
  return block;
}

// The test's own answer to a console control event: taken, and nothing
// done. A Ctrl-C is sent to every process of the console, the test too.
BOOL WINAPI IgnoreControl(DWORD) {
  return TRUE;
}

// A console control event reaches only the processes of one console. The
// test's output is a pipe and whatever console it was given may be none it
// can send events to (under Wine it is not), so it makes one of its own,
// once, which the children it starts share. Its own standard handles stay
// as they are. It takes the events it sends itself, and lets its children
// have Ctrl-C (a child inherits Ctrl-C turned off).
void OwnConsole() {
  static bool made = false;
  if (made) return;
  made = true;
  HANDLE saved[3] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                     GetStdHandle(STD_ERROR_HANDLE)};
  FreeConsole();
  if (!AllocConsole()) return;
  SetStdHandle(STD_INPUT_HANDLE, saved[0]);
  SetStdHandle(STD_OUTPUT_HANDLE, saved[1]);
  SetStdHandle(STD_ERROR_HANDLE, saved[2]);
  SetConsoleCtrlHandler(IgnoreControl, TRUE);
  SetConsoleCtrlHandler(nullptr, FALSE);
}

// Sends the console control event for `signal`: Ctrl-C (2) to every
// process of the console, Ctrl-Break (21) to the child's own process group.
// Windows sends Ctrl-C to no one process group; Wine sends a Ctrl-C for
// every process only to the sender's own group, so a child in a group of
// its own is sent one to that group as well. False when the system sends
// none.
bool SendControl(int signal, DWORD group, bool own_group) {
  if (signal != 2) return GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, group);
  bool sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  if (own_group) GenerateConsoleCtrlEvent(CTRL_C_EVENT, group);
  return sent;
}

}  // namespace

Outcome RunProgramProcess(const std::string& program, const Invocation& invocation) {
  std::optional<TempDir> files;
  if (invocation.output_to_files) files.emplace();
  Stream out, err;
  out.Open(invocation.output_to_files, files ? &*files : nullptr, "stdout");
  if (invocation.capture_stderr)
    err.Open(invocation.output_to_files, files ? &*files : nullptr, "stderr");
  else
    err.child_end = OwnStandardHandle(STD_ERROR_HANDLE, GENERIC_WRITE);

  Handle in, keep_open;
  if (invocation.stdin_waits) {
    MakePipe(&in, &keep_open, true);
  } else if (!invocation.stdin_bytes) {
    in = invocation.inherit_stdin ? OwnStandardHandle(STD_INPUT_HANDLE, GENERIC_READ)
                                  : OpenNull(GENERIC_READ);
  } else if (invocation.stdin_pipe) {
    const std::string& bytes = *invocation.stdin_bytes;
    // Kept below the pipe's capacity, so it can all be written up front.
    if (bytes.size() > 32 * 1024) throw std::runtime_error("stdin too big");
    Handle write_end;
    MakePipe(&in, &write_end, true);
    DWORD n = 0;
    if (!bytes.empty() && (!::WriteFile(write_end.get(), bytes.data(),
                                        static_cast<DWORD>(bytes.size()), &n, nullptr) ||
                           n != bytes.size()))
      throw std::runtime_error("stdin write");
  } else {
    in = BytesFile(*invocation.stdin_bytes);
  }

  std::string command_line = "\"" + program + "\"";
  for (const std::string& arg : invocation.args) command_line += " " + arg;
  std::string environment = EnvironmentBlock(invocation.env);

  std::wstring wide_program = dos::WideFromOem(program);
  // The command line as a board hands it over, a byte string, which the
  // system takes in the ANSI code page (what CreateProcessA does).
  std::wstring wide_line = dos::WideFromAnsi(command_line);
  std::wstring wide_environment = dos::WideFromOem(environment);
  std::wstring wide_cwd = dos::WideFromOem(invocation.cwd);

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.get();
  startup.hStdOutput = out.child_end.get();
  startup.hStdError = err.child_end.get();
  DWORD flags = CREATE_UNICODE_ENVIRONMENT;
  if (invocation.own_process_group) flags |= CREATE_NEW_PROCESS_GROUP;
  bool control = invocation.signal == 2 || invocation.signal == kCtrlBreak;
  if (invocation.signal_after && control) OwnConsole();
  // Whatever the child starts goes with it: it runs in a job that is killed
  // when the test lets go of it.
  Handle job(CreateJobObjectA(nullptr, nullptr));
  if (job.get() != nullptr) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }
  flags |= CREATE_SUSPENDED;
  PROCESS_INFORMATION process = {};
  auto start = std::chrono::steady_clock::now();
  Outcome outcome;
  if (!CreateProcessW(wide_program.c_str(), wide_line.data(), nullptr, nullptr, TRUE, flags,
                      invocation.inherit_env ? nullptr : wide_environment.data(),
                      invocation.cwd.empty() ? nullptr : wide_cwd.c_str(), &startup, &process)) {
    // As a shell reports a program it could not start.
    outcome.exited = true;
    outcome.status = 127;
    return outcome;
  }
  Handle child(process.hProcess);
  Handle thread(process.hThread);
  if (job.get() != nullptr) AssignProcessToJobObject(job.get(), child.get());
  ResumeThread(thread.get());
  // The child holds its own copies now; the reads end when it closes them.
  in.Reset();
  out.child_end.Reset();
  err.child_end.Reset();
  std::mutex output_guard;  // the readers append while the wait below looks
  out.StartReading(&outcome.out, &output_guard);
  err.StartReading(&outcome.err, &output_guard);

  bool signalled = false, killed = false;
  // The signal's time counts from here: the start, or the output awaited.
  bool armed = invocation.signal_on_output.empty();
  std::chrono::steady_clock::duration armed_at{};
  auto last_ctrl_c = start;
  for (;;) {
    auto now = std::chrono::steady_clock::now();
    auto elapsed = now - start;
    DWORD wait_ms = 100;
    // Under load Wine may drop a console control event; a program that
    // took the first one has ended, so sending it again is harmless.
    if (signalled && control && !outcome.signal_refused &&
        now - last_ctrl_c > std::chrono::milliseconds(500)) {
      SendControl(invocation.signal, process.dwProcessId, invocation.own_process_group);
      last_ctrl_c = now;
    }
    if (!armed) {
      std::lock_guard<std::mutex> hold(output_guard);
      if (outcome.out.find(invocation.signal_on_output) != std::string::npos) {
        armed = true;
        armed_at = elapsed;
      }
    }
    if (invocation.signal_after && !signalled && armed) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*invocation.signal_after -
                                                                        (elapsed - armed_at));
      if (left.count() <= 0) {
        signalled = true;
        if (control) {
          // As the console gives it.
          outcome.signal_refused =
              !SendControl(invocation.signal, process.dwProcessId, invocation.own_process_group);
          last_ctrl_c = now;
          if (outcome.signal_refused) {
            TerminateProcess(child.get(), 128 + static_cast<UINT>(invocation.signal));
            killed = true;
            outcome.term_signal = invocation.signal;
          }
        } else {
          TerminateProcess(child.get(), 128 + static_cast<UINT>(invocation.signal));
          killed = true;
          outcome.term_signal = invocation.signal;
        }
      } else {
        wait_ms = static_cast<DWORD>(std::min<long long>(wait_ms, left.count()));
      }
    }
    if (!outcome.timed_out && elapsed > invocation.timeout) {
      TerminateProcess(child.get(), 128 + 9);
      outcome.timed_out = true;
      killed = true;
      outcome.term_signal = 9;
    }
    if (WaitForSingleObject(child.get(), wait_ms) == WAIT_OBJECT_0) break;
  }
  DWORD code = 0;
  GetExitCodeProcess(child.get(), &code);
  // Helpers it left running go with it, and then their ends of the pipes.
  job.Reset();
  out.Finish(&outcome.out);
  err.Finish(&outcome.err);
  keep_open.Reset();
  if (!killed) {
    outcome.exited = true;
    outcome.status = static_cast<int>(code);
  }
  return outcome;
}

std::optional<std::string> FindOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string_view dirs = path;
  while (!dirs.empty()) {
    size_t semicolon = dirs.find(';');
    std::string_view dir = dirs.substr(0, semicolon);
    dirs.remove_prefix(semicolon == std::string_view::npos ? dirs.size() : semicolon + 1);
    if (dir.empty()) continue;
    for (const char* ending : {"", ".exe"}) {
      std::string candidate = std::string(dir) + "\\" + std::string(name) + ending;
      DWORD attributes = GetFileAttributesA(candidate.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return candidate;
    }
  }
  return std::nullopt;
}

bool StandardInputIsOpen() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  return in != nullptr && in != INVALID_HANDLE_VALUE && GetFileType(in) != FILE_TYPE_UNKNOWN;
}

void QuietStdout() {
  std::fflush(stdout);
  HANDLE null_device = OpenNull(GENERIC_WRITE);
  SetStdHandle(STD_OUTPUT_HANDLE, null_device);
  std::FILE* ignored = std::freopen("NUL", "wb", stdout);
  (void)ignored;
}

}  // namespace testing_support
