#include "run/replace_message.h"

#include <cstdint>
#include <string_view>
#include <vector>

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

std::string StagingPrefix() {
  return dos::DirectoryPrefixOf(Run.MessagePath) + std::string(kStagingPrefix);
}

// Tempmsg.$$$ must still be the file this run wrote (open as `temp`), and
// Huemark.lck the lock it holds. Someone may have put a file of their own
// in Tempmsg.$$$'s place; or removed the lock while this run held it, so
// that another run made a new one, took it and made its own Tempmsg.$$$.
// Either way the name no longer leads to this caller's text: the message
// stays as it is. (What takes the message's place is reached through the
// handle from here on; this says early that the run's files were meddled
// with.)
[[noreturn]] void RunFilesChanged() {
  dos::IoFailureSaying("Tempmsg.$$$ or Huemark.lck was removed or replaced during the run.",
                       dos::kAccessDenied);
}

// The rename goes by name: one who may write the message's directory can
// put something of their own under the staging name between the look at
// it and the rename. The message's name must lead to the file renamed;
// if it does not, the message is not this caller's text, and the run says
// so instead of ending 0.
[[noreturn]] void MessageChanged() {
  dos::IoFailureSaying("The message was replaced during the run by another program or account.",
                       dos::kAccessDenied);
}

void CheckMessageIs(int handle) {
  if (!dos::Sys().IsSameFile(handle, Run.MessagePath)) MessageChanged();
}

void CheckRunFilesAreOurs(int temp) {
  if (!dos::Sys().IsSameFile(temp, Run.TempPath) || !HoldsDirectoryLock()) RunFilesChanged();
}

// A new staging copy beside the message, locked while it exists so that a
// later run's clean-up leaves it alone, and the run's staging copy. One
// taken away by such a clean-up in the moment between its making and its
// locking is made anew.
void CreateStagingCopy(std::string* path, int* handle) {
  dos::System& sys = dos::Sys();
  const std::string prefix = StagingPrefix();
  for (int attempt = 1;; ++attempt) {
    dos::Check(sys.CreateUnique(prefix, path, handle));
    dos::SetStagingCopy(*path, *handle);
    bool taken = false;
    dos::Check(sys.TryLock(*handle, &taken));
    if (taken && sys.IsSameFile(*handle, *path)) return;
    // Gone, or about to go by the clean-up's hand.
    dos::SetStagingCopy("");
    dos::Check(sys.UnlockAndClose(*handle));
    if (attempt == kStagingAttempts) dos::IoFailure(dos::kAccessDenied);
  }
}

// No second name can be given to the temporary file beside the message
// (another filesystem, or no way to name a file by its handle): copy the
// text, read back through the handle it was written through, into a new
// file there, give that the message's access, put it on the disk, and only
// then move it over the message, locked until it is there. Tempmsg.$$$
// goes last, when its text is safe in the message's place; until then a
// failure leaves the text in it.
void CopyBesideMessage(int temp) {
  dos::System& sys = dos::Sys();
  std::string staging;
  int out = -1;
  CreateStagingCopy(&staging, &out);
  static char buffer[64 * 1024];
  for (int64_t at = 0;;) {
    size_t got = 0;
    dos::Check(sys.ReadAt(temp, at, buffer, sizeof buffer, &got));
    if (got == 0) break;
    dos::Check(sys.Write(out, buffer, got));
    at += static_cast<int64_t>(got);
  }
  dos::Check(sys.CopyAccess(Run.MessageFile.handle(), out));
  dos::Check(sys.Sync(out));
  // Windows replaces no file that is open.
  Run.MessageFile.Close();
  dos::Check(sys.RenameOpen(out, staging, Run.MessagePath));
  dos::SetStagingCopy("");
  CheckMessageIs(out);
  dos::Check(sys.UnlockAndClose(out));
  dos::Check(sys.SyncDirectory(Run.MessagePath));
  // Only while the name is still this run's file; closed first, as Windows
  // erases no name that this run holds open without sharing its deletion.
  const bool ours = sys.IsSameFile(temp, Run.TempPath);
  dos::Check(sys.UnlockAndClose(temp));
  if (ours) dos::Check(sys.EraseIfPresent(Run.TempPath));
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
    // Locked, and the name still the file locked: no run holds it.
    if (sys.TryLock(copy, &taken) == 0 && taken && sys.IsSameFile(copy, path)) {
      int removed = sys.Erase(path);
      (void)removed;
    }
    int closed = sys.UnlockAndClose(copy);
    (void)closed;
  }
}

// What takes the message's place is the file this run wrote, reached
// through the handle it holds: its name Tempmsg.$$$ lies in the working
// directory, which other runs and perhaps other accounts share, and is
// never renamed or reopened. The file is given a second name beside the
// message through its handle, loses Tempmsg.$$$, and only there, where the
// message's own directory guards it, gets the message's access; until then
// only its owner may open it.
void ReplaceMessage() {
  dos::System& sys = dos::Sys();
  // The text on the disk while its only name is still Tempmsg.$$$: a run
  // stopped in this long step leaves it there.
  Run.TempFile.Sync();
  const int temp = Run.TempFile.Release();
  // The message may be replaced only where it could be erased: a read-only
  // message (or one reached through a link to a read-only file) stays as
  // it is, and the text waits in the temporary file.
  dos::Check(sys.CheckErasable(Run.MessagePath));
  CheckRunFilesAreOurs(temp);
  // Locked, so that no clean-up takes the file once it has a staging name.
  bool taken = false;
  dos::Check(sys.TryLock(temp, &taken));
  if (!taken) dos::IoFailure(dos::kAccessDenied);
  std::string placed;
  int code = sys.MoveBeside(temp, Run.TempPath, StagingPrefix(), &placed);
  if (code == dos::kNotSameDevice) {
    CopyBesideMessage(temp);
  } else {
    dos::Check(code);
    // Tempmsg.$$$ moved to another name (by someone who may write the
    // working directory) still names the file there: it must not get the
    // message's access.
    if (sys.Inspect(placed).other_names) RunFilesChanged();
    // From here on the text's one name is `placed`, beside the message: a
    // failure leaves it waiting there, with no more access than the
    // message's, until a later run's clean-up.
    //
    // Whoever could read or write the message can do so with its
    // replacement, and nobody else.
    dos::Check(sys.CopyAccess(Run.MessageFile.handle(), temp));
    // The access, too, reaches the disk before the rename.
    dos::Check(sys.Sync(temp));
    // Windows replaces no file that is open.
    Run.MessageFile.Close();
    // One atomic step, so the message path never names nothing.
    dos::Check(sys.RenameOpen(temp, placed, Run.MessagePath));
    CheckMessageIs(temp);
    dos::Check(sys.UnlockAndClose(temp));
    dos::Check(sys.SyncDirectory(Run.MessagePath));
  }
  ReleaseDirectoryLock();
  RemoveAbandonedCopies(dos::DirectoryPrefixOf(Run.MessagePath));
}

}  // namespace run
