// POSIX errors as the board's failure codes.
#include <errno.h>
#include <gtest/gtest.h>

#include <string>

#include "dos/failure_code.h"
#include "support/temp_dir.h"

namespace dos {
namespace {

using testing_support::MakeDir;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(FailureCodeFromError, ErrorsWithoutAPath) {
  struct Case {
    int error;
    const char* name;
    int code;
  } cases[] = {
      {ENOTDIR, "ENOTDIR", 3},
      {ENAMETOOLONG, "ENAMETOOLONG", 3},
      {ELOOP, "ELOOP", 3},
      {EMFILE, "EMFILE", 4},
      {ENFILE, "ENFILE", 4},
      {EACCES, "EACCES", 5},
      {EPERM, "EPERM", 5},
      {EISDIR, "EISDIR", 5},
      {EEXIST, "EEXIST", 5},
      {EXDEV, "EXDEV", 17},
      {ENOSPC, "ENOSPC", 101},
      {EDQUOT, "EDQUOT", 101},
      {EFBIG, "EFBIG", 101},
      {EBADF, "EBADF", 103},
      {EROFS, "EROFS", 150},
      {EIO, "EIO", 162},
      {ENXIO, "ENXIO", 5},
      {EINVAL, "EINVAL", 162},
      // A network filesystem gone away, a file replaced on another
      // machine, the server's locks lost.
      {ESTALE, "ESTALE", 152},
      {ENOTCONN, "ENOTCONN", 152},
      {ETIMEDOUT, "ETIMEDOUT", 152},
      {EHOSTUNREACH, "EHOSTUNREACH", 152},
      {ENOLCK, "ENOLCK", 152},
      {EBADFD, "EBADFD", 152},
      {ECONNRESET, "ECONNRESET", 152},
      {EREMOTEIO, "EREMOTEIO", 152},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureCodeFromError(c.error), c.code) << c.name;
}

TEST(FailureCodeFromError, MissingFileIsToldApartFromAMissingDirectory) {
  TempDir dir;
  MakeDir(dir / "sub");
  WriteFile(dir / "plain", "x");
  struct Case {
    const char* what;
    std::string path;
    int code;
  } cases[] = {
      {"file missing in an existing directory", dir / "missing.txt", 2},
      {"file missing in an existing subdirectory", dir / "sub/missing.txt", 2},
      {"directory missing", dir / "nodir/missing.txt", 3},
      {"deeper directory missing", dir / "sub/nodir/more/missing.txt", 3},
      {"a component is a plain file", dir / "plain/missing.txt", 3},
      {"plain name in the current directory", "missing.txt", 2},
      {"file missing in the root", "/huemark-missing-file", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureCodeFromError(ENOENT, c.path), c.code) << c.what;
}

TEST(FailureCodeFromError, OtherErrorsDoNotLookAtThePath) {
  TempDir dir;
  EXPECT_EQ(FailureCodeFromError(EACCES, dir / "nodir/x"), 5);
  EXPECT_EQ(FailureCodeFromError(EIO, dir / "nodir/x"), 162);
  EXPECT_EQ(FailureCodeFromError(ENOTDIR, dir / "x"), 3);
}

}  // namespace
}  // namespace dos
