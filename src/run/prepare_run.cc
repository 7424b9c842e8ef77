#include "run/prepare_run.h"

#include "dos/command_line.h"
#include "dos/console.h"
#include "dos/file_search.h"
#include "dos/host_colour.h"
#include "dos/io_failure.h"
#include "dos/system.h"
#include "run/run_state.h"

namespace run {
namespace {

constexpr int kTaglinesMissingStatus = 3;

// The host's colour code for the colour a settings line names.
dos::ShortString HostColourCode(const dos::ShortString& colour) {
  return dos::ShortString(std::string_view(&dos::kHostColour, 1)) + colour;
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
  // Every run in this directory writes the same temporary file: wait for
  // any other run here to finish with it before touching it.
  int lock = -1;
  dos::Check(dos::Sys().LockCurrentDirectory(&lock));
  Run.DirectoryLock = lock;
  Run.TempFile.Create();

  const Settings settings = ReadSettings(settings_file);
  Run.LineColour = HostColourCode(settings.LineColour);
  Run.TagColour = HostColourCode(settings.TagColour);
  Run.TagDir = settings.TagDir;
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
