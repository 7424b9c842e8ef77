// The order of the check follows a run's: the settings, the taglines file
// they lead to, the chain file, the working directory, then the message.
#include "check/board_check.h"

#include "check/chain_check.h"
#include "check/directory_check.h"
#include "check/findings.h"
#include "check/message_check.h"
#include "check/read_only_system.h"
#include "check/settings_check.h"
#include "check/taglines_check.h"
#include "dos/host_colour.h"
#include "dos/system.h"

namespace check {
namespace {

// Puts a read-only view of the process-wide System in its place for as
// long as it lives.
class ReadOnlyScope {
 public:
  ReadOnlyScope() : outer_(dos::Sys()), view_(&outer_) { dos::SetSystem(&view_); }
  ~ReadOnlyScope() { dos::SetSystem(&outer_); }
  ReadOnlyScope(const ReadOnlyScope&) = delete;
  ReadOnlyScope& operator=(const ReadOnlyScope&) = delete;
  ReadOnlySystem& sys() { return view_; }

 private:
  dos::System& outer_;
  ReadOnlySystem view_;
};

}  // namespace

bool Report::HasProblem() const {
  for (const Finding& finding : findings)
    if (finding.severity == Severity::kProblem) return true;
  return false;
}

Report CheckBoard(const std::string& settings_path, const std::string* message_path) {
  ReadOnlyScope scope;
  ReadOnlySystem& sys = scope.sys();
  Report report;
  Findings out(report);

  SettingsFound settings = CheckSettings(sys, out, settings_path);
  RunInputs inputs;
  inputs.line_colour = dos::HostColourCode(settings.settings.LineColour);
  inputs.tag_colour = dos::HostColourCode(settings.settings.TagColour);
  if (settings.read)
    inputs.taglines_path =
        CheckTaglines(sys, out, settings.settings.TagDir.str(), inputs.tag_colour);
  CheckChainFile(sys, out);
  CheckWorkingDirectory(sys, out);
  if (message_path != nullptr) CheckMessage(sys, out, *message_path, inputs, report);
  return report;
}

}  // namespace check
