/*
 * Turns the facts the system gives about the working directory, a leftover temporary file and the
 * lock into problems, warnings and notes. CheckWorkingDirectory inspects the directory once and
 * shares those facts with the access and leftover checks, while the lock is judged by its own
 * facts alone. The two helpers that look for an obstacle return the first reason that applies, or
 * an empty string, and their callers report a reason as a problem and an empty string as a note.
 */
#include "check/directory_check.h"

#include <string>

#include "dos/failure_code.h"
#include "run/directory_lock.h"
#include "run/run_state.h"

namespace check {
namespace {

void CheckAccess(Findings& out, const dos::NameFacts& here) {
  if (!here.writable)
    out.Problem(
        "this user cannot make or remove files in the working directory: every run ends "
        "with " +
        FailureQuoted(dos::kAccessDenied) +
        " before the message is touched; mend: give the board's user write and search "
        "permission there");
  // Tested apart from the check above, so one directory can get both findings. With the sticky bit
  // set, as in mode 1777, there is no warning.
  if (here.others_may_write && !here.sticky)
    out.Warn(
        "other accounts may write the working directory, and its sticky bit is not set: "
        "they can delete or swap the run's files between its steps; mend: make it the "
        "board user's alone (" +
        Command("chmod 0755 .") + "), or if it must be shared set the sticky bit (" +
        Command("chmod 1777 .") + ")");
}

// Why a run could not remove a Tempmsg.$$$ left there, or empty.
std::string TempInTheWay(ReadOnlySystem& sys, const dos::NameFacts& here,
                         const dos::NameFacts& temp) {
  if (temp.directory) return "a directory";
  if (sys.CheckErasable(run::kTempName) != 0) return "read-only";
  // The sticky bit explains the refusal only when the file belongs to someone else; the user's own
  // file that still cannot be removed gets the general wording.
  if (!temp.removable)
    return here.sticky && !temp.mine ? "another user's, in a sticky directory"
                                     : "not to be removed by this user";
  return {};
}

void CheckLeftoverTemp(ReadOnlySystem& sys, Findings& out, const dos::NameFacts& here) {
  dos::NameFacts temp = sys.Inspect(run::kTempName);
  if (!temp.exists) return;
  std::string what = TempInTheWay(sys, here, temp);
  if (!what.empty()) {
    out.Problem(std::string("a ") + run::kTempName + " is in the way (" + what +
                "): every run ends with " + FailureQuoted(dos::kAccessDenied) +
                " before the message is touched; mend: remove it");
    return;
  }
  std::string text = std::string("a ") + run::kTempName + " is left from an earlier run";
  // The suffixes add up: another user's link reads "(a link) (another user's): the next run
  // removes it, the link itself and not the file it names".
  if (temp.link) text += " (a link)";
  if (!temp.mine) text += " (another user's)";
  text += ": the next run removes it";
  if (temp.link) text += ", the link itself and not the file it names";
  out.Note(text);
}

// Why a run could not take the lock, or empty; `mend` is set to go with it.
std::string LockInTheWay(const dos::NameFacts& lock, std::string& mend) {
  // Set before the tests so that each early return carries it; only the cases that a change of
  // mode or attribute cures replace it.
  mend = "remove it, and the next run makes its own";
  if (lock.link) return "a link";
  if (!lock.regular) return "no plain file";
  if (!lock.mine) return "another user's file";
  if (lock.other_names) return "a second name of another file";
  // Reached only for the user's own plain file with no second name, so changing its mode touches
  // no other file.
  if (!lock.readable) {
    mend = Command("chmod 600 " + std::string(run::kLockName));
    return "a file its owner may not read";
  }
#ifdef _WIN32
  // Windows opens the lock for writing, which its read-only attribute
  // refuses.
  if (lock.read_only) {
    mend = Command("attrib -r " + std::string(run::kLockName));
    return "read-only";
  }
#endif
  return {};
}

void CheckLock(ReadOnlySystem& sys, Findings& out) {
  dos::NameFacts lock = sys.Inspect(run::kLockName);
  if (!lock.exists) return;
  std::string mend;
  std::string what = LockInTheWay(lock, mend);
  if (!what.empty()) {
    out.Problem(std::string(run::kLockName) + " is " + what + ": every run ends with " +
                FailureQuoted(dos::kAccessDenied) +
                " before the message is touched; mend: " + mend);
  } else {
    out.Note(std::string(run::kLockName) +
             ": the lock the runs take turns on, the board user's own file, as it should be");
  }
}

}  // namespace

void CheckWorkingDirectory(ReadOnlySystem& sys, Findings& out) {
  dos::NameFacts here = sys.Inspect(".");
  CheckAccess(out, here);
  CheckLeftoverTemp(sys, out, here);
  CheckLock(sys, out);
}

}  // namespace check
