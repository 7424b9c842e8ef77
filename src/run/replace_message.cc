#include "run/replace_message.h"

#include <string_view>
#include <vector>

#include "dos/console.h"
#include "dos/failure_code.h"
#include "dos/io_failure.h"
#include "dos/path.h"
#include "dos/system.h"
#include "run/directory_lock.h"
#include "run/run_state.h"

namespace run {
namespace {

// How often a staging copy is made anew when a clean-up took it away
// before it was locked.
constexpr int kStagingAttempts = 8;

bool IsLetterOrDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Tempmsg.$$$ must still be the file this run wrote (open as `temp`), and
// Huemark.lck the lock it holds. Someone may have put a file of their own
// in Tempmsg.$$$'s place; or removed the lock while this run held it, so
// that another run made a new one, took it and made its own Tempmsg.$$$.
// Either way the name no longer leads to this caller's text: the message
// stays as it is.
void CheckRunFilesAreOurs(int temp) {
  if (dos::Sys().IsSameFile(temp, Run.TempPath) && HoldsDirectoryLock()) return;
  dos::TextWriter& out = dos::Console();
  out.WriteText("Tempmsg.$$$ or Huemark.lck was removed or replaced during the run.");
  out.WriteLine();
  dos::IoFailure(dos::kAccessDenied);
}

// A new staging copy beside the message, locked while it exists so that a
// later run's clean-up leaves it alone, and the run's scratch file. One taken away by such a
// clean-up in the moment between its making and its locking is made anew.
void CreateStagingCopy(std::string* path, int* handle) {
  dos::System& sys = dos::Sys();
  const std::string prefix = dos::DirectoryPrefixOf(Run.MessagePath) + std::string(kStagingPrefix);
  for (int attempt = 1;; ++attempt) {
    dos::Check(sys.CreateUnique(prefix, path, handle));
    dos::SetScratchFile(*path);
    bool taken = false;
    dos::Check(sys.TryLock(*handle, &taken));
    if (taken && sys.IsSameFile(*handle, *path)) return;
    // Gone, or about to go by the clean-up's hand.
    dos::SetScratchFile("");
    dos::Check(sys.Unlock(*handle));
    if (attempt == kStagingAttempts) dos::IoFailure(dos::kAccessDenied);
  }
}

// The message lies on another filesystem than the temporary file, so no
// rename can bring the text over. Copy it into a new file beside the
// message, put that on the disk, and only then rename it over the message;
// the temporary file goes last, when its text is safe in the message's
// place. The copy, too, is given the message's permissions and owner first:
// those the temporary file was given, as the message itself is closed by
// now.
void MoveAcrossFilesystems() {
  dos::System& sys = dos::Sys();
  std::string staging;
  int out = -1;
  CreateStagingCopy(&staging, &out);
  int in = -1;
  dos::Check(sys.Open(Run.TempPath, dos::OpenMode::kRead, &in));
  static char buffer[64 * 1024];
  for (;;) {
    size_t got = 0;
    dos::Check(sys.Read(in, buffer, sizeof buffer, &got));
    if (got == 0) break;
    dos::Check(sys.Write(out, buffer, got));
  }
  dos::Check(sys.CopyAccess(in, out));
  dos::Check(sys.Sync(out));
  // What was copied is still this run's text, and the lock still its own.
  CheckRunFilesAreOurs(in);
  dos::Check(sys.Close(in));
  // Closed before the rename: Windows renames no file that is open.
  dos::Check(sys.Unlock(out));
  dos::Check(sys.Rename(staging, Run.MessagePath));
  dos::SetScratchFile("");
  dos::Check(sys.SyncDirectory(Run.MessagePath));
  dos::Check(sys.Erase(Run.TempPath));
}

}  // namespace

bool IsStagingName(std::string_view name) {
  std::string_view prefix = kStagingPrefix;
  if (name.size() != prefix.size() + dos::kUniqueEndingLength || !name.starts_with(prefix))
    return false;
  for (char c : name.substr(prefix.size()))
    if (!IsLetterOrDigit(c)) return false;
  return true;
}

void RemoveAbandonedCopies(const std::string& dir) {
  // No step of the run depends on this: what cannot be looked at or removed
  // now is left for a later run, and nothing here ends the run.
  dos::System& sys = dos::Sys();
  std::vector<std::string> names;
  if (sys.ListDirectory(dir, &names) != 0) return;
  for (const std::string& name : names) {
    if (!IsStagingName(name)) continue;
    const std::string path = dir + name;
    int copy = -1;
    if (sys.OpenOwnFile(path, &copy) != 0) continue;  // another's, a link, gone
    bool taken = false;
    if (sys.TryLock(copy, &taken) == 0 && taken && sys.IsSameFile(copy, path)) {
      int removed = sys.Erase(path);
      (void)removed;
    }
    int closed = sys.Unlock(copy);
    (void)closed;
  }
}

void ReplaceMessage() {
  dos::System& sys = dos::Sys();
  Run.TempFile.Sync();
  // The message may be replaced only where it could be erased: a read-only
  // message (or one reached through a link to a read-only file) stays as
  // it is, and the text waits in the temporary file.
  dos::Check(sys.CheckErasable(Run.MessagePath));
  // Whoever could read or write the message can do so with its
  // replacement, and nobody else: it takes the message's permissions, and
  // its owner where we may give it.
  dos::Check(sys.CopyAccess(Run.MessageFile.handle(), Run.TempFile.handle()));
  CheckRunFilesAreOurs(Run.TempFile.handle());
  Run.TempFile.Close();
  // Windows replaces no file that is open, ours included.
  Run.MessageFile.Close();
  // One atomic step, so the message path never names nothing.
  int code = sys.Rename(Run.TempPath, Run.MessagePath);
  if (code == dos::kNotSameDevice) {
    MoveAcrossFilesystems();
  } else {
    dos::Check(code);
    dos::Check(sys.SyncDirectory(Run.MessagePath));
  }
  ReleaseDirectoryLock();
  RemoveAbandonedCopies(dos::DirectoryPrefixOf(Run.MessagePath));
}

}  // namespace run
