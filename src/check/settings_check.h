// The board's settings file: its shape, the two colour lines and the
// directories of line 3, read by the run's own reader.
#pragma once

#include <string>

#include "check/findings.h"
#include "check/read_only_system.h"
#include "run/prepare_run.h"

namespace check {

struct SettingsFound {
  bool read = false;  // false when a run could not read it
  run::Settings settings;
};

SettingsFound CheckSettings(ReadOnlySystem& sys, Findings& out, const std::string& path);

}  // namespace check
