#include "run/replace_message.h"

#include "dos/failure_code.h"
#include "dos/io_failure.h"
#include "dos/path.h"
#include "dos/system.h"
#include "run/directory_lock.h"
#include "run/run_state.h"

namespace run {
namespace {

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
  dos::Check(
      sys.CreateUnique(dos::DirectoryPrefixOf(Run.MessagePath) + ".Tempmsg.", &staging, &out));
  dos::SetScratchFile(staging);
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
  dos::Check(sys.Close(in));
  dos::Check(sys.Sync(out));
  dos::Check(sys.Close(out));
  dos::Check(sys.Rename(staging, Run.MessagePath));
  dos::SetScratchFile("");
  dos::Check(sys.SyncDirectory(Run.MessagePath));
  dos::Check(sys.Erase(Run.TempPath));
}

}  // namespace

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
}

}  // namespace run
