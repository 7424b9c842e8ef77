#include "run/prepare_run.h"

#include "dos/command_line.h"
#include "dos/console.h"
#include "dos/failure_code.h"
#include "dos/file_search.h"
#include "dos/host_colour.h"
#include "dos/io_failure.h"
#include "dos/system.h"
#include "run/directory_lock.h"
#include "run/run_state.h"

namespace run {
namespace {

constexpr int kTaglinesMissingStatus = 3;

// The working directory's file system gave the new Tempmsg.$$$ more access
// than it was made with (it keeps no modes: FAT, a share mounted with fixed
// ones), and more than the message has: the caller's text is not written
// where more accounts could read it than could read the message.
[[noreturn]] void TempNotPrivate() {
  dos::IoFailureSaying("Tempmsg.$$$ cannot be kept private on this working directory's filesystem.",
                       dos::kAccessDenied);
}

}  // namespace

void PrepareRun() {
  Run.MessagePath = dos::CommandArgument(1);
  Run.TempPath = kTempName;
  Run.SettingsPath = dos::CommandArgument(2);

  Run.MessageFile.Bind(Run.MessagePath);
  Run.TempFile.Bind(Run.TempPath);
  dos::TextReader settings_file;
  settings_file.Bind(Run.SettingsPath);

  settings_file.Open();
  Run.MessageFile.Open();
  // Only a file can be replaced: a FIFO, a device or a socket in the
  // message's place is left alone before anything is made.
  dos::System& sys = dos::Sys();
  dos::Check(sys.CheckRegular(Run.MessageFile.handle()));
  // The settings may come from the keyboard: no other node waits on that.
  const Settings settings = ReadSettings(settings_file);
  Run.LineColour = dos::HostColourCode(settings.LineColour);
  Run.TagColour = dos::HostColourCode(settings.TagColour);
  Run.TagDir = settings.TagDir;

  // Every run in this directory writes the same temporary file: wait for
  // any other run here to finish with it before touching it. A message that
  // is the lock file itself is left alone before the lock is opened.
  if (sys.IsSameFile(Run.MessageFile.handle(), kLockName)) dos::IoFailure(dos::kAccessDenied);
  TakeDirectoryLock();
  // The temporary file is never anyone else's, nor the message itself: a
  // message reached through that name, or through the lock's, is left
  // alone; whatever else has the name goes (a link by itself, never the
  // file it names), and the file is made anew, private to the board's user
  // until it takes the message's place.
  if (sys.IsSameFile(Run.MessageFile.handle(), Run.TempPath) ||
      sys.IsSameFile(Run.MessageFile.handle(), kLockName))
    dos::IoFailure(dos::kAccessDenied);
  dos::Check(sys.EraseIfPresent(Run.TempPath));
  Run.TempFile.CreateNew();
  if (sys.IsMoreOpenThan(Run.TempFile.handle(), Run.MessageFile.handle())) TempNotPrivate();

  CheckTaglines();
}

Settings ReadSettings(dos::TextReader& settings_file) {
  Settings settings;
  settings.LineColour = settings_file.ReadLine();
  settings.TagColour = settings_file.ReadLine();
  settings.TagDir = settings_file.ReadLine();
  settings_file.Close();
  return settings;
}

void CheckTaglines() {
  Run.TaglinesPath = dos::SearchFile(kTaglinesName, Run.TagDir.view());
  if (!Run.TaglinesPath.empty()) return;
  // The run will not touch the temporary file again; let other nodes on
  // while this caller reads the notice.
  ReleaseDirectoryLock();
  dos::TextWriter& out = dos::Console();
  out.WriteText(Run.TagDir);
  out.WriteText(" Not Found!");
  out.WriteLine();
  out.WriteText(" Please inform Your Sysop That he needs a Taglines File..");
  out.WriteLine();
  out.WriteText("[Press Enter]");
  dos::TextReader keyboard;
  keyboard.Bind("");
  keyboard.Open();
  keyboard.ReadLine();
  dos::ExitRun(kTaglinesMissingStatus);
}

}  // namespace run
