// A small board in a fresh directory, and the built program run in it the
// way the host runs it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/built_program.h"
#include "support/child_run.h"
#include "support/native_path.h"
#include "support/program_text.h"
#include "support/reference_tagline.h"
#include "support/temp_dir.h"

namespace e2e {

using testing_support::Describe;
using testing_support::FailureOutput;
using testing_support::Invocation;
using testing_support::kBanner;
using testing_support::kListSeparator;
using testing_support::Native;
using testing_support::Outcome;
using testing_support::Thanks;

// The built huemark.
inline std::string HuemarkBinary() {
  return testing_support::BuiltProgram("huemark");
}

// The tagline line for the tag colour of settings line 2 (without its byte 3).
inline std::string Framed(const std::string& tag_colour, const std::string& text) {
  return reference::FramedTagline("\003" + tag_colour, text);
}

class BoardTest : public ::testing::Test {
 protected:
  // Settings "0", "5", "." ; one tagline, so the pick is certain; a chain
  // file naming the caller.
  void SetUp() override {
    Write("settings.txt", "0\r\n5\r\n.\r\n");
    Write("Taglines.Txt", "Only tagline\r\n");
    Write("chain.txt", "1\r\nSYSOP\r\nJane Caller\r\n");
  }

  // A name in the board's directory, written with "/", in the platform's
  // spelling.
  std::string Path(const std::string& name) const { return dir_ / name; }
  void Write(const std::string& name, const std::string& bytes, mode_t mode = 0644) {
    testing_support::WriteFile(Path(name), bytes, mode);
  }
  std::string Read(const std::string& name) const { return testing_support::ReadFile(Path(name)); }
  bool Has(const std::string& name) const { return testing_support::Exists(Path(name)); }
  std::map<std::string, std::string> Files() const { return testing_support::FilesIn(dir_.path()); }

  // The board of SetUp in an emptied directory, for the next case of a table.
  void Fresh() {
    testing_support::RemoveTree(dir_.path());
    testing_support::MakeDir(dir_.path());
    SetUp();
  }

  Outcome Huemark(std::vector<std::string> args, Invocation invocation = {}) {
    invocation.cwd = dir_.path();
    invocation.args = std::move(args);
    return testing_support::RunBinary(HuemarkBinary(), invocation);
  }

  testing_support::TempDir dir_;
};

}  // namespace e2e
