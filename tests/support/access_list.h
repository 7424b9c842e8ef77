// Access lists beyond the mode bits (POSIX ACLs) for the tests: set with
// setfacl, shown with getfacl, and read as the bytes the system keeps, so
// that "kept exactly" means the same bytes.
#pragma once

#include <errno.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/child_run.h"
#include "support/temp_dir.h"

namespace testing_support {

inline const char kSetfacl[] = "/usr/bin/setfacl";
inline const char kGetfacl[] = "/usr/bin/getfacl";

// The access list of `path` as the system keeps it; empty when it has
// none. `default_list` for a directory's default list instead.
inline std::string AccessListBytes(const std::string& path, bool default_list = false) {
  const char* name = default_list ? "system.posix_acl_default" : "system.posix_acl_access";
  std::vector<char> bytes(65536);
  ssize_t n = getxattr(path.c_str(), name, bytes.data(), bytes.size());
  return n > 0 ? std::string(bytes.data(), static_cast<size_t>(n)) : std::string();
}

// getfacl's listing of `path`, ids as numbers, no header.
inline std::string AccessListText(const std::string& path) {
  Outcome r = RunTool({kGetfacl, "--omit-header", "--numeric", "--absolute-names", path});
  return r.exited && r.status == 0 ? r.out : "getfacl failed: " + Describe(r);
}

// setfacl with `args` on `path`; true when it worked.
inline bool SetAccessList(const std::vector<std::string>& args, const std::string& path) {
  std::vector<std::string> argv = {kSetfacl};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back(path);
  Outcome r = RunTool(argv);
  return r.exited && r.status == 0;
}

// Why access lists cannot be tested in `dir`: setfacl is missing or the
// filesystem keeps none. Empty when they can.
inline std::string NoAccessListsIn(const std::string& dir) {
  if (access(kSetfacl, X_OK) != 0 || access(kGetfacl, X_OK) != 0)
    return "setfacl and getfacl (package acl) are not installed";
  std::string probe = dir + "/access-list-probe";
  WriteFile(probe, "");
  bool works = SetAccessList({"-m", "u:65533:r"}, probe) && !AccessListBytes(probe).empty();
  unlink(probe.c_str());
  return works ? "" : "the filesystem of " + dir + " keeps no access lists";
}

}  // namespace testing_support
