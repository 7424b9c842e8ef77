#include "dos/environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

#include "dos/system.h"
#include "support/child_run.h"
#include "support/scoped_system.h"

namespace dos {
namespace {

using testing_support::Printable;
using testing_support::ScopedSystem;

ShortString Find(const std::vector<std::string>& entries, std::string_view name,
                 StoredNames stored = StoredNames::kExact) {
  std::vector<const char*> pointers;
  for (const std::string& e : entries) pointers.push_back(e.c_str());
  pointers.push_back(nullptr);
  return FindEnvValue(pointers.data(), name, stored);
}

// The DOS rule, which POSIX keeps: the stored name is upper case.
TEST(FindEnvValue, Cases) {
  const std::string name31(31, 'N');
  const std::string long_value(300, 'v');
  struct Case {
    const char* what;
    std::vector<std::string> entries;
    std::string name;
    std::string value;
  } cases[] = {
      {"no entries", {}, "PATH", ""},
      {"plain match", {"HOME=/root", "PATH=/bin:/usr/bin"}, "PATH", "/bin:/usr/bin"},
      {"asked name is upper-cased", {"WWIV_INSTANCE=3"}, "wwiv_instance", "3"},
      {"mixed-case asked name", {"PATH=/bin"}, "Path", "/bin"},
      {"stored mixed case is never found", {"Path=/util"}, "Path", ""},
      {"stored lower case is never found", {"wwiv_instance=2"}, "wwiv_instance", ""},
      {"mixed case ignored, upper case found", {"Path=/util", "PATH=/bin"}, "Path", "/bin"},
      {"first matching entry wins", {"PATH=/first", "PATH=/second"}, "PATH", "/first"},
      {"trailing blank kept", {"WWIV_INSTANCE=2 "}, "WWIV_INSTANCE", "2 "},
      {"leading blank kept", {"X= 2"}, "X", " 2"},
      {"empty value", {"X=", "X=later"}, "X", ""},
      {"equals signs in the value", {"X=a=b="}, "X", "a=b="},
      {"longer names are other variables",
       {"WWIV_INSTANCEX=9", "WWIV_INSTANCE_2=8", "WWIV_INSTANCE=1"},
       "WWIV_INSTANCE",
       "1"},
      {"only a longer name", {"WWIV_INSTANCEX=9"}, "WWIV_INSTANCE", ""},
      {"shorter asked name is not a prefix match", {"PATHS=/x"}, "PATH", ""},
      {"entry without equals sign", {"PATH", "PATH=/y"}, "PATH", "/y"},
      {"blank before the equals sign", {"PATH =/z"}, "PATH", ""},
      {"value cut to 255 bytes", {"LONG=" + long_value}, "LONG", long_value.substr(0, 255)},
      {"asked name cut to 31 bytes", {name31 + "=short"}, name31 + "XYZ", "short"},
      {"stored name longer than 31 does not match the cut name",
       {name31 + "XYZ=long"},
       name31 + "XYZ",
       ""},
      {"only a to z are upper-cased", {"\xc4=upper", "\xe4=lower"}, "\xe4", "lower"},
      {"digits and underscore unchanged", {"A_1=x"}, "a_1", "x"},
      {"high bytes in the value kept", {"X=\x80\xff"}, "X", "\x80\xff"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Printable(Find(c.entries, c.name).view()), Printable(c.value)) << c.what;
}

// The rule of Windows: the stored name in any case of a to z; the first
// entry in stored order that has it wins, whatever its spelling.
TEST(FindEnvValue, StoredInAnyCase) {
  const std::string name31(31, 'n');
  struct Case {
    const char* what;
    std::vector<std::string> entries;
    std::string name;
    std::string value;
  } cases[] = {
      {"stored lower case", {"wwiv_instance=2"}, "wwiv_instance", "2"},
      {"stored mixed case", {"Wwiv_Instance=2"}, "WWIV_INSTANCE", "2"},
      {"stored upper case", {"WWIV_INSTANCE=2"}, "wwiv_instance", "2"},
      {"the search path as Windows keeps it", {"Path=C:\\UTIL"}, "Path", "C:\\UTIL"},
      {"mixed case first", {"Path=C:\\UTIL", "PATH=C:\\BIN"}, "Path", "C:\\UTIL"},
      {"upper case first", {"PATH=C:\\BIN", "Path=C:\\UTIL"}, "Path", "C:\\BIN"},
      {"longer names are other variables", {"PathX=9", "path_2=8", "pAtH=1"}, "PATH", "1"},
      {"shorter stored name", {"PAT=/x"}, "PATH", ""},
      {"blank before the equals sign", {"Path =/z"}, "PATH", ""},
      {"a drive's current directory is no name", {"=C:=C:\\BBS"}, "C:", ""},
      {"only a to z fold", {"\xc4=upper", "\xe4=lower"}, "\xe4", "lower"},
      {"a high byte stored in the other case", {"\xc4=upper"}, "\xe4", ""},
      {"asked name cut to 31 bytes", {name31 + "=short"}, name31 + "XYZ", "short"},
      {"value cut to 255 bytes", {"x=" + std::string(300, 'v')}, "X", std::string(255, 'v')},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Printable(Find(c.entries, c.name, StoredNames::kAnyCase).view()), Printable(c.value))
        << c.what;
}

TEST(FindEnvValue, TheAskedNameIsCutAfter31Bytes) {
  // Entries for names of 29 to 33 bytes, each of its own length: a name
  // asked for finds the entry of its own length up to 31 bytes, and the
  // 31-byte one when longer; an entry of a longer name is never found.
  std::vector<std::string> entries;
  for (size_t length = 29; length <= 33; ++length)
    entries.push_back(std::string(length, 'N') + "=" + std::to_string(length));
  for (size_t asked = 29; asked <= 40; ++asked) {
    const std::string want = std::to_string(std::min<size_t>(asked, 31));
    EXPECT_EQ(Find(entries, std::string(asked, 'n')).str(), want) << "asked " << asked;
  }
  // The cut comes before the lookup: what follows byte 31 is never looked at.
  const std::string name31 = std::string(30, 'N') + "X";
  EXPECT_EQ(Find({name31 + "=cut"}, name31 + "=tail").str(), "cut");
}

TEST(FindEnvValue, UpperCasingChangesOnlyTheLettersAToZ) {
  // Every byte from 1 to 255 as a one-byte name, looked up against entries
  // stored in upper case.
  for (int b = 1; b < 256; ++b) {
    if (b == '=') continue;
    char byte = static_cast<char>(b);
    char upper = b >= 'a' && b <= 'z' ? static_cast<char>(b - 32) : byte;
    std::string stored = std::string(1, upper) + "=hit";
    EXPECT_EQ(Find({stored}, std::string(1, byte)).str(), "hit") << "byte " << b;
    if (upper != byte) {
      EXPECT_EQ(Find({std::string(1, byte) + "=miss"}, std::string(1, byte)).str(), "")
          << "byte " << b;
    }
  }
}

class FixedEnvironment : public SystemWrapper {
 public:
  explicit FixedEnvironment(std::vector<const char*> entries)
      : SystemWrapper(&OperatingSystem()), entries_(std::move(entries)) {
    entries_.push_back(nullptr);
  }
  const char* const* Environment() override { return entries_.data(); }

 private:
  std::vector<const char*> entries_;
};

TEST(GetEnvValue, ReadsTheSystemsEnvironmentByTheSystemsRule) {
  FixedEnvironment env({"Path=/util", "WWIV_INSTANCE=2 ", "PATH=/bin", "wwiv_node=4"});
  ScopedSystem use(&env);
  EXPECT_EQ(GetEnvValue("wwiv_instance").str(), "2 ");
  EXPECT_EQ(GetEnvValue("HOME").str(), "");
  // POSIX keeps the DOS rule; Windows finds names in any case.
  if (kSystemNames == StoredNames::kExact) {
    EXPECT_EQ(GetEnvValue("Path").str(), "/bin");
    EXPECT_EQ(GetEnvValue("wwiv_node").str(), "");
  } else {
    EXPECT_EQ(GetEnvValue("Path").str(), "/util");
    EXPECT_EQ(GetEnvValue("wwiv_node").str(), "4");
  }
#ifdef _WIN32
  EXPECT_EQ(kSystemNames, StoredNames::kAnyCase);
#else
  EXPECT_EQ(kSystemNames, StoredNames::kExact);
#endif
}

#ifdef _WIN32
void SetTestValue(const char* value) {
  SetEnvironmentVariableA("HUEMARK_DOS_TEST_VALUE", value);
}
#else
void SetTestValue(const char* value) {
  if (value)
    setenv("HUEMARK_DOS_TEST_VALUE", value, 1);
  else
    unsetenv("HUEMARK_DOS_TEST_VALUE");
}
#endif

TEST(GetEnvValue, ReadsTheProcessEnvironment) {
  SetTestValue("seen here");
  EXPECT_EQ(GetEnvValue("huemark_dos_test_value").str(), "seen here");
  SetTestValue(nullptr);
  EXPECT_EQ(GetEnvValue("huemark_dos_test_value").str(), "");
}

}  // namespace
}  // namespace dos
