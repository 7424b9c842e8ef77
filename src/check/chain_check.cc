#include "check/chain_check.h"

#include "check/quoting.h"
#include "dos/environment.h"
#include "dos/file_search.h"
#include "dos/short_string.h"
#include "dos/text_reader.h"
#include "host/caller_name.h"

namespace check {
namespace {

constexpr std::string_view kReadNames[] = {"WWIV_INSTANCE", "PATH"};

// A name that differs from one huemark reads in its case alone.
void CheckEnvironmentNames(ReadOnlySystem& sys, Findings& out) {
  for (const char* const* entry = sys.Environment(); *entry != nullptr; ++entry) {
    std::string_view text = *entry;
    std::string_view name = text.substr(0, text.find('='));
    for (std::string_view wanted : kReadNames)
      if (name != wanted && dos::SameIgnoringAsciiCase(name, wanted))
        out.Note("the environment holds \"" + std::string(name) +
                 "\", which huemark does not read: it reads " + std::string(wanted) +
                 ", in upper case only");
  }
}

// The caller's name as the thanks line reads it, from line 3.
dos::ShortString CallerName(const std::string& path) {
  dos::TextReader chain;
  chain.Bind(path);
  chain.Open();
  chain.ReadLine();
  chain.ReadLine();
  dos::ShortString caller = chain.ReadLine();
  chain.Close();
  return caller;
}

}  // namespace

void CheckChainFile(ReadOnlySystem& sys, Findings& out) {
  CheckEnvironmentNames(sys, out);
  dos::ShortString instance = dos::GetEnvValue("wwiv_instance");
  const char* name = host::ChainFileName(instance.view());
  std::string text = instance.empty() ? "WWIV_INSTANCE is not set"
                                      : "WWIV_INSTANCE is \"" + Quoted(instance.view()) + "\"";
  out.Note(text + ": the chain file is " + name);
  // The same search the thanks line makes.
  std::string found = dos::SearchFile(name, dos::GetEnvValue("Path").view());
  if (found.empty()) {
    std::string text = std::string("no chain file: no ") + name +
                       ", in any case, in the working directory or along PATH: ";
    // A host that numbers its nodes writes a chain file for each.
    if (instance.empty())
      out.Note(text + "the thanks line has no caller's name (no failure)");
    else
      out.Warn(text + "the callers of node \"" + Quoted(instance.view()) +
               "\" are thanked without their name (no failure); mend: have the host write " + name +
               " in the working directory or a directory along PATH");
    return;
  }
  if (IsNoPlainFile(sys, found)) {
    out.Problem("the chain file " + found + " is " + kNoPlainFile +
                ": a run reads the caller's name from it after the message has been replaced, "
                "waiting as long as nothing comes, and for ever on a device that never ends a "
                "line; mend: remove it, or put the host's chain file there");
    return;
  }
  std::string bytes;
  if (int code = sys.ReadAndPin(found, &bytes)) {
    out.Problem("cannot read the chain file " + found + ": " + CodeReason(code) +
                ": every run ends with " + FailureQuoted(code) +
                " after the message has been replaced; mend: let the board's user read it");
    return;
  }
  dos::ShortString caller = CallerName(found);
  out.Note("chain file: " + found + ", caller name \"" + Quoted(caller.view()) + "\"" +
           (caller.empty() ? " (empty: the thanks line has no name)" : ""));
}

}  // namespace check
