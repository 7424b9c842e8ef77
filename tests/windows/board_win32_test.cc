// What only a Windows board has: drive letters in search lists and a
// message on another drive, the search path spelled Path, file names that
// match whatever their case, the read-only attribute, a command tail that
// keeps its quote bytes, and Ctrl-C from the console. Each run compares
// standard output, the exit status and the files left, byte for byte.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <thread>

#include "dos/oem_text-win32.h"
#include "support/board.h"
#include "support/non_ascii_names-win32.h"

namespace e2e {
namespace {

const std::string kMessage = "Hi |14you\r\n[ok]\r\n";
const std::string kColourised = "\0030Hi \x1b[0;1;33myou\r\0030\n\0030[\0030ok]\0030\r\0030\n\0030";
const std::string kReplaced = kColourised + Framed("5", "Only tagline");

// The root of a second drive for the tests, "T:" say, from
// HUEMARK_TEST_OTHER_DRIVE (the Wine runner maps one to /dev/shm); none when
// it is not set.
std::optional<std::string> OtherDrive() {
  const char* drive = std::getenv("HUEMARK_TEST_OTHER_DRIVE");
  if (drive == nullptr || *drive == '\0') return std::nullopt;
  std::string root = drive;
  while (!root.empty() && root.back() == '\\') root.pop_back();
  if (GetFileAttributesA((root + "\\").c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return root;
}

DWORD Attributes(const std::string& path) {
  return GetFileAttributesA(path.c_str());
}

// Files and directories named by a board's bytes, in the OEM code page,
// made and read through the system's UTF-16 calls, whatever code page the
// test itself uses.
std::wstring Oem(const std::string& path) {
  return dos::WideFromOem(path);
}
void MakeOemDir(const std::string& path) {
  ASSERT_TRUE(CreateDirectoryW(Oem(path).c_str(), nullptr)) << "error " << GetLastError();
}
void WriteOem(const std::string& path, const std::string& bytes) {
  HANDLE file =
      CreateFileW(Oem(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << "error " << GetLastError();
  DWORD n = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  CloseHandle(file);
}
std::string ReadOem(const std::string& path) {
  HANDLE file = CreateFileW(Oem(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(missing)";
  std::string bytes;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  CloseHandle(file);
  return bytes;
}
// The names in the directory `path`, in the OEM code page.
std::vector<std::string> OemNamesIn(const std::string& path) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((Oem(path) + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(dos::OemFromWide(name.data(), name.size()));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}
// Takes away the directory `path` and the files in it.
void RemoveOemDir(const std::string& path) {
  for (const std::string& name : OemNamesIn(path)) DeleteFileW(Oem(path + "\\" + name).c_str());
  RemoveDirectoryW(Oem(path).c_str());
}

// A board whose directory is on the test's own drive, and a fresh
// directory on the other drive.
class OtherDriveTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    std::optional<std::string> drive = OtherDrive();
    if (!drive) GTEST_SKIP() << "needs a second drive named in HUEMARK_TEST_OTHER_DRIVE";
    drive_ = drive->substr(0, 2);
    other_.emplace(*drive);
  }
  std::string drive_;  // "T:"
  std::optional<testing_support::TempDir> other_;
};

TEST_F(OtherDriveTest, ADriveEntryInASearchListIsThatDrivesCurrentDirectory) {
  // "T:" is followed by the name itself: "T:Taglines.Txt", "T:chain.txt",
  // each in the directory the environment's "=T:" entry makes that drive's
  // current one.
  Write("input.msg", "m");
  std::remove(Path("Taglines.Txt").c_str());
  std::remove(Path("chain.txt").c_str());
  other_->Write("Taglines.Txt", "Tag on T\r\n");
  other_->Write("chain.txt", "1\r\n2\r\nCaller on T\r\n");
  Write("settings.txt", "0\r\n5\r\n" + Path("nowhere") + ";" + drive_ + "\r\n");
  Invocation in;
  in.env = {"=" + drive_ + "=" + other_->path(), "PATH=" + Path("nowhere") + ";" + drive_};
  Outcome r = Huemark({"input.msg", "settings.txt"}, in);
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(r.out, kBanner + Thanks("Caller on T"));
  EXPECT_EQ(Read("input.msg"), "\0030m" + Framed("5", "Tag on T"));
  EXPECT_EQ(testing_support::FilesIn(other_->path()).size(), 2u);
}

TEST_F(OtherDriveTest, AMessageOnAnotherDriveIsReplacedWithNothingLeftBehind) {
  std::string message = other_->Write("input.msg", kMessage);
  auto before = Files();
  Outcome r = Huemark({message, "settings.txt"});
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(r.out, kBanner + Thanks("Jane Caller"));
  EXPECT_EQ(testing_support::FilesIn(other_->path()),
            (std::map<std::string, std::string>{{"input.msg", kReplaced}}));
  before["Huemark.lck"] = "";
  EXPECT_EQ(Files(), before);
}

TEST_F(OtherDriveTest, AMessageAtTheLongestPathOnAnotherDriveIsReplaced) {
  // The copy made beside it has a name no longer than "input.msg", so a
  // message path that fits the system's limit (259 characters) leaves room
  // for it.
  const size_t kLongest = MAX_PATH - 1;
  // The drive's directory, a separator, ours, a separator, input.msg.
  const size_t base = other_->path().size() + 2 + std::string("input.msg").size();
  ASSERT_LT(base + 1, kLongest);
  std::string deep(kLongest - base, 'd');
  testing_support::MakeDir(*other_ / deep);
  std::string message = other_->Write(deep + "/input.msg", kMessage);
  ASSERT_EQ(message.size(), kLongest) << message;
  Outcome r = Huemark({message, "settings.txt"});
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(testing_support::ReadFile(message), kReplaced);
  EXPECT_EQ(testing_support::FilesIn(*other_ / deep),
            (std::map<std::string, std::string>{{"input.msg", kReplaced}}));
}

TEST_F(OtherDriveTest, AReadOnlyMessageOnAnotherDriveIsLeftAlone) {
  std::string message = other_->Write("input.msg", kMessage);
  testing_support::WriteFile(message, kMessage, 0444);
  Outcome r = Huemark({message, "settings.txt"});
  EXPECT_TRUE(r.exited && r.status == 5) << Describe(r);
  EXPECT_EQ(r.out, kBanner + FailureOutput(5));
  EXPECT_EQ(testing_support::FilesIn(other_->path()),
            (std::map<std::string, std::string>{{"input.msg", kMessage}}));
  EXPECT_TRUE(Attributes(message) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(Read("Tempmsg.$$$"), kReplaced);
}

TEST_F(OtherDriveTest, AMessageOnAnotherDriveKeepsItsAttributes) {
  std::string message = other_->Write("input.msg", kMessage);
  ASSERT_TRUE(SetFileAttributesA(message.c_str(), FILE_ATTRIBUTE_HIDDEN));
  DWORD before = Attributes(message);
  Outcome r = Huemark({message, "settings.txt"});
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(testing_support::ReadFile(message), kReplaced);
  EXPECT_EQ(Attributes(message), before);
}

class WindowsBoardTest : public BoardTest {};

TEST_F(WindowsBoardTest, AMessageBehindADirectoryLinkToAnotherDiskIsReplaced) {
  // One drive letter, two volumes: a folder moved to another disk behind a
  // junction (mklink /J), or under Wine a link to another filesystem. The
  // Wine runner names one in HUEMARK_TEST_LINKED_DIR; on Windows, point it
  // at a junction to another disk.
  const char* linked = std::getenv("HUEMARK_TEST_LINKED_DIR");
  if (linked == nullptr || *linked == '\0' || Attributes(linked) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "needs a directory link to another disk named in HUEMARK_TEST_LINKED_DIR";
  testing_support::TempDir there(linked);
  std::string message = there.Write("input.msg", kMessage);
  auto before = Files();
  Outcome r = Huemark({message, "settings.txt"});
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(r.out, kBanner + Thanks("Jane Caller"));
  EXPECT_EQ(testing_support::FilesIn(there.path()),
            (std::map<std::string, std::string>{{"input.msg", kReplaced}}));
  before["Huemark.lck"] = "";
  EXPECT_EQ(Files(), before);
}

TEST_F(WindowsBoardTest, TheMessagesNameIsNeverMissingWhileItIsReplaced) {
  // Another program looks at the message's name all the while, as the
  // board's own tools and a virus scanner may, without holding it open.
  Write("input.msg", kMessage);
  std::string message = Path("input.msg");
  std::atomic<bool> done{false};
  std::atomic<long> looks{0}, missing{0};
  std::thread poller([&] {
    while (!done) {
      if (GetFileAttributesA(message.c_str()) == INVALID_FILE_ATTRIBUTES) ++missing;
      ++looks;
    }
  });
  constexpr int kRuns = 40;
  int replaced = 0;
  std::string failed;
  for (int run = 0; run < kRuns; ++run) {
    Outcome r = Huemark({"input.msg", "settings.txt"});
    if (r.exited && r.status == 0)
      ++replaced;
    else
      failed += Describe(r) + "\n";
  }
  done = true;
  poller.join();
  EXPECT_EQ(replaced, kRuns) << failed;
  EXPECT_EQ(missing, 0) << "of " << looks << " looks";
  EXPECT_GT(looks, kRuns);
  EXPECT_FALSE(Has("Tempmsg.$$$"));
}

TEST_F(WindowsBoardTest, AReplacedMessageKeepsItsAttributes) {
  Write("input.msg", kMessage);
  ASSERT_TRUE(SetFileAttributesA(Path("input.msg").c_str(), FILE_ATTRIBUTE_HIDDEN));
  DWORD before = Attributes(Path("input.msg"));
  ASSERT_TRUE(before & FILE_ATTRIBUTE_HIDDEN);
  Outcome r = Huemark({"input.msg", "settings.txt"});
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(Read("input.msg"), kReplaced);
  EXPECT_EQ(Attributes(Path("input.msg")), before);
}

TEST_F(WindowsBoardTest, TheSearchPathIsFoundInAnyCase) {
  // Windows keeps its search path as "Path" and finds names without regard
  // to case; so does the program. Each run is given its whole environment,
  // so that the one Wine keeps of its own decides nothing.
  Write("input.msg", "m");
  std::remove(Path("chain.txt").c_str());
  testing_support::MakeDir(Path("bin"));
  Write("bin/chain.txt", "1\r\n2\r\nOn path\r\n");
  struct Case {
    std::vector<std::string> env;
    bool chain_here;
    const char* name;
  } cases[] = {
      {{"Path=" + Path("bin")}, false, "On path"},
      {{"path=" + Path("bin")}, false, "On path"},
      {{"PATH=" + Path("bin")}, false, "On path"},
      // Both spellings: the first in the environment's order counts.
      {{"Path=" + Path("bin"), "PATH=" + Path("nowhere")}, false, "On path"},
      {{"PATH=" + Path("nowhere"), "Path=" + Path("bin")}, false, ""},
      {{"Path=" + Path("bin")}, true, "Right here"},
      {{}, false, ""},
  };
  for (const Case& c : cases) {
    if (c.chain_here) Write("chain.txt", "1\r\n2\r\nRight here\r\n");
    Invocation in;
    in.env = c.env;
    Outcome r = Huemark({"input.msg", "settings.txt"}, in);
    EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
    std::string env;
    for (const std::string& e : c.env) env += e + " ";
    EXPECT_EQ(r.out, kBanner + Thanks(c.name)) << env;
    std::remove(Path("chain.txt").c_str());
  }
}

TEST_F(WindowsBoardTest, TheInstanceVariableIsFoundInAnyCase) {
  // A batch hook's "set wwiv_instance=2" keeps the case as typed: node 2
  // still thanks its own caller.
  Write("input.msg", "m");
  Write("chain.002", "1\r\n2\r\nNode two caller\r\n");
  struct Case {
    std::vector<std::string> env;
    const char* name;
  } cases[] = {
      {{"wwiv_instance=2"}, "Node two caller"},
      {{"Wwiv_Instance=2"}, "Node two caller"},
      {{"WWIV_INSTANCE=2"}, "Node two caller"},
      {{"wwiv_instance=1"}, "Jane Caller"},
      {{"wwiv_instance=2", "WWIV_INSTANCE=1"}, "Node two caller"},
      {{"WWIV_INSTANCE=1", "wwiv_instance=2"}, "Jane Caller"},
      {{"wwiv_instancex=2"}, "Jane Caller"},
  };
  for (const Case& c : cases) {
    Invocation in;
    in.env = c.env;
    Outcome r = Huemark({"input.msg", "settings.txt"}, in);
    EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
    std::string env;
    for (const std::string& e : c.env) env += e + " ";
    EXPECT_EQ(r.out, kBanner + Thanks(c.name)) << env;
  }
}

TEST_F(WindowsBoardTest, AChainFileAnotherProgramHoldsFailsAfterTheOpeningWords) {
  // Held open with no sharing: the sharing violation is reported as access
  // denied, 5.
  Write("input.msg", "m");
  HANDLE held = CreateFileA(Path("chain.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Outcome r = Huemark({"input.msg", "settings.txt"});
  CloseHandle(held);
  EXPECT_TRUE(r.exited && r.status == 5) << Describe(r);
  EXPECT_EQ(r.out, kBanner + "\0037Thanks\0032 " + FailureOutput(5));
  EXPECT_EQ(Read("input.msg"), "\0030m" + Framed("5", "Only tagline"));
}

TEST_F(WindowsBoardTest, BoardFilesInUpperCaseAreTheSameFiles) {
  // The file system matches names without regard to case: the settings
  // named in any case and an upper-case message are the board's files.
  std::remove(Path("Taglines.Txt").c_str());
  std::remove(Path("chain.txt").c_str());
  std::remove(Path("settings.txt").c_str());
  Write("TAGLINES.TXT", "Shouted tagline\r\n");
  Write("CHAIN.TXT", "1\r\nSYSOP\r\nUpper Caller\r\n");
  Write("SETTINGS.TXT", "0\r\n5\r\n.\r\n");
  testing_support::MakeDir(Path("MSGS"));
  Write("MSGS/INPUT.MSG", kMessage);
  Outcome r = Huemark({Native("msgs/input.msg"), "Settings.Txt"});
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(r.out, kBanner + Thanks("Upper Caller"));
  // The board's other files keep their spelling. The message replaced takes
  // the one the host gave on Windows, where the move makes a new entry, and
  // keeps its own under Wine, which moves onto the name that is there.
  auto files = Files();
  auto message = files.extract("MSGS/input.msg");
  if (message.empty()) message = files.extract("MSGS/INPUT.MSG");
  ASSERT_FALSE(message.empty());
  EXPECT_EQ(message.mapped(), kColourised + Framed("5", "Shouted tagline"));
  EXPECT_EQ(files, (std::map<std::string, std::string>{
                       {"CHAIN.TXT", "1\r\nSYSOP\r\nUpper Caller\r\n"},
                       {"Huemark.lck", ""},
                       {"SETTINGS.TXT", "0\r\n5\r\n.\r\n"},
                       {"TAGLINES.TXT", "Shouted tagline\r\n"},
                   }));
}

TEST_F(WindowsBoardTest, TheReadOnlyAttributeStopsTheReplacementAndNothingElse) {
  struct Case {
    const char* what;
    const char* read_only;  // the file that has the attribute
    int code;
  } cases[] = {
      {"the message", "input.msg", 5},     {"a stale temporary file", "Tempmsg.$$$", 5},
      {"the settings", "settings.txt", 0}, {"the taglines", "Taglines.Txt", 0},
      {"the chain file", "chain.txt", 0},
  };
  for (const Case& c : cases) {
    Write("input.msg", kMessage);
    Write("Tempmsg.$$$", "stale");
    Write(c.read_only, Read(c.read_only), 0444);
    auto before = Files();
    Outcome r = Huemark({"input.msg", "settings.txt"});
    EXPECT_TRUE(r.exited && r.status == c.code) << c.what << ": " << Describe(r);
    auto after = before;
    after["Huemark.lck"] = "";
    if (c.code == 0) {
      EXPECT_EQ(r.out, kBanner + Thanks("Jane Caller")) << c.what;
      after["input.msg"] = kReplaced;
      after.erase("Tempmsg.$$$");
    } else {
      EXPECT_EQ(r.out, kBanner + FailureOutput(c.code)) << c.what;
      // With the message read-only the text waits in the temporary file.
      if (std::string(c.read_only) == "input.msg") after["Tempmsg.$$$"] = kReplaced;
    }
    EXPECT_EQ(Files(), after) << c.what;
    EXPECT_TRUE(Attributes(Path(c.read_only)) & FILE_ATTRIBUTE_READONLY) << c.what;
    Write(c.read_only, Read(c.read_only), 0644);
  }
  // The attribute taken off again: the same message is replaced.
  Write("input.msg", kMessage);
  Outcome r = Huemark({"input.msg", "settings.txt"});
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(Read("input.msg"), kReplaced);
  EXPECT_FALSE(Attributes(Path("input.msg")) & FILE_ATTRIBUTE_READONLY);
}

TEST_F(WindowsBoardTest, QuotesInTheCommandTailAreOrdinaryBytes) {
  // A quoted name with a blank is two words, each keeping its quote byte:
  // the first holds no input.msg, so it is no message, where a program that
  // took the quotes out would have found the file.
  testing_support::MakeDir(Path("my board"));
  Write("my board/input.msg", kMessage);
  Write("input.msg", kMessage);
  auto before = Files();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"\"my", Native("board/input.msg\""), "settings.txt"},
        {"my\"", Native("\"board/input.msg"), "settings.txt"}}) {
    Outcome r = Huemark(args);
    EXPECT_TRUE(r.exited && r.status == 2) << args[0] << ": " << Describe(r);
    EXPECT_EQ(r.out, "\0037Non-Message, \0032Not\0037 Colorized..\r\n") << args[0];
  }
  EXPECT_EQ(Files(), before);
  // `"input.msg"` holds input.msg, but with its quotes it names no file:
  // the system calls the name invalid, which is "file not found" (2), as on
  // DOS and Linux, when the directory it would be in is there. The message
  // is not touched.
  Outcome r = Huemark({"\"input.msg\"", "settings.txt"});
  EXPECT_TRUE(r.exited && r.status == 2) << Describe(r);
  EXPECT_EQ(r.out, kBanner + FailureOutput(2));
  EXPECT_EQ(Files(), before);
}

TEST_F(WindowsBoardTest, NamesAreTheBoardsBytesInTheOemCodePage) {
  // A board writes its names as DOS did, in the OEM code page: the bytes of
  // settings line 3, of the command tail and of PATH all name the files
  // that code page spells with them. In code page 437, 0x81 is u-umlaut,
  // 0x94 o-umlaut and 0xE4 sigma; in the ANSI code page 1252 the first two
  // are other characters and sigma is not there at all.
  if (GetOEMCP() != 437) GTEST_SKIP() << "the OEM code page is " << GetOEMCP() << ", not 437";
  if (auto why = testing_support::WhyNoNonAsciiNames(Oem(dir_.path()))) GTEST_SKIP() << *why;
  std::remove(Path("Taglines.Txt").c_str());
  std::remove(Path("chain.txt").c_str());
  std::remove(Path("settings.txt").c_str());
  const std::string tags = Path("M\x81ller"), messages = Path("\xE4msgs"),
                    bin = Path(
                        "\xE4"
                        "bin"),
                    settings = Path("Sch\x94n.txt");
  MakeOemDir(tags);
  MakeOemDir(messages);
  MakeOemDir(bin);
  WriteOem(tags + "\\Taglines.Txt",
           "Gr\x81\xE1"
           "e aus M\x81nchen\r\n");
  WriteOem(messages + "\\input.msg", kMessage);
  WriteOem(bin + "\\chain.txt", "1\r\nSYSOP\r\nJ\x94rg M\x81ller\r\n");
  WriteOem(settings, "0\r\n5\r\n" + tags + "\r\n");
  Invocation in;
  in.env = {"PATH=" + bin};
  Outcome r = Huemark({messages + "\\input.msg", settings}, in);
  std::string replaced = ReadOem(messages + "\\input.msg");
  std::vector<std::string> left = OemNamesIn(messages), in_board = OemNamesIn(dir_.path());
  for (const std::string& dir : {tags, messages, bin}) RemoveOemDir(dir);
  DeleteFileW(Oem(settings).c_str());
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(r.out, kBanner + Thanks("J\x94rg M\x81ller"));
  EXPECT_EQ(replaced, kColourised + Framed("5",
                                           "Gr\x81\xE1"
                                           "e aus M\x81nchen"));
  EXPECT_EQ(left, std::vector<std::string>{"input.msg"});
  EXPECT_EQ(in_board, (std::vector<std::string>{"Huemark.lck", "M\x81ller", "Sch\x94n.txt",
                                                "\xE4"
                                                "bin",
                                                "\xE4msgs"}));
}

TEST_F(WindowsBoardTest, TheMessagePathIsTheBytesTheBoardWroteInTheOemCodePage) {
  // The board hands the path over as the byte string it keeps, which the
  // system takes in the ANSI code page; the run takes the bytes back as the
  // board wrote them and finds the folder the OEM code page spells with
  // them. In code page 437, 0x81 is u-umlaut and 0x94 o-umlaut; in 1252,
  // 0x81 is no character and 0x94 a quotation mark, and the u-umlaut is
  // 0xFC, which in 437 is a superscript n.
  if (GetOEMCP() != 437 || GetACP() != 1252)
    GTEST_SKIP() << "the code pages are " << GetOEMCP() << " and " << GetACP()
                 << ", not 437 and 1252";
  if (auto why = testing_support::WhyNoNonAsciiNames(Oem(dir_.path()))) GTEST_SKIP() << *why;
  for (const char* folder : {"M\x81ller", "Sch\x94n"}) {
    SCOPED_TRACE(testing_support::Printable(folder));
    MakeOemDir(Path(folder));
    WriteOem(Path(folder) + "\\input.msg", kMessage);
    Outcome r = Huemark({std::string(folder) + "\\input.msg", "settings.txt"});
    std::string replaced = ReadOem(Path(folder) + "\\input.msg");
    std::vector<std::string> left = OemNamesIn(Path(folder));
    RemoveOemDir(Path(folder));
    EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
    EXPECT_EQ(r.out, kBanner + Thanks("Jane Caller"));
    EXPECT_EQ(replaced, kReplaced);
    EXPECT_EQ(left, std::vector<std::string>{"input.msg"});
  }
  // The ANSI code page's u-umlaut names the other folder, M-superscript-n-ller,
  // which is not there: path not found.
  MakeOemDir(Path("M\x81ller"));
  WriteOem(Path("M\x81ller") + "\\input.msg", kMessage);
  Outcome r = Huemark({"M\xFCller\\input.msg", "settings.txt"});
  std::string kept = ReadOem(Path("M\x81ller") + "\\input.msg");
  RemoveOemDir(Path("M\x81ller"));
  EXPECT_TRUE(r.exited && r.status == 3) << Describe(r);
  EXPECT_EQ(kept, kMessage);
}

TEST_F(WindowsBoardTest, ALeftoverTemporaryFileAScannerHoldsOpenKeepsTheMessage) {
  // A virus scanner holds the leftover Tempmsg.$$$ open, sharing it for
  // deletion, for the whole run. Where the system deletes with POSIX
  // semantics (Windows 10 1709 and later, on NTFS) its name is free at
  // once and the run goes on. Elsewhere (Wine; older Windows; FAT) the name
  // stays while the scanner holds the file: the run waits two seconds for
  // it, then ends with 5, the message as the caller wrote it.
  Write("input.msg", kMessage);
  Write("Tempmsg.$$$", "stale");
  HANDLE scanner = CreateFileA(Path("Tempmsg.$$$").c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(scanner, INVALID_HANDLE_VALUE);
  auto before = Files();
  Outcome r = Huemark({"input.msg", "settings.txt"});
  CloseHandle(scanner);
  ASSERT_TRUE(r.exited) << Describe(r);
  auto after = before;
  after["Huemark.lck"] = "";
  if (r.status == 0) {
    EXPECT_EQ(r.out, kBanner + Thanks("Jane Caller"));
    after["input.msg"] = kReplaced;
  } else {
    EXPECT_EQ(r.status, 5) << Describe(r);
    EXPECT_EQ(r.out, kBanner + FailureOutput(5));
  }
  // Once the scanner has let go, the leftover is gone either way.
  after.erase("Tempmsg.$$$");
  EXPECT_EQ(Files(), after);
}

// Ctrl-C and Ctrl-Break as a real Windows gives them: Ctrl-C to every
// process of the console (the test's own console, which the program shares),
// Ctrl-Break to the program's process group.
class BreakTest : public WindowsBoardTest {
 protected:
  void SetUp() override {
    WindowsBoardTest::SetUp();
    Write("input.msg", kMessage);
    std::remove(Path("Taglines.Txt").c_str());
  }
  // The program waiting at "[Press Enter]" for a caller who never answers,
  // and the event sent once it asks (its handler is in place long before).
  Outcome AtThePrompt(int signal, bool own_group, int seconds = 10) {
    Invocation in;
    in.stdin_waits = true;
    in.own_process_group = own_group;
    in.signal_on_output = "[Press Enter]";
    in.signal_after = std::chrono::milliseconds(100);
    in.signal = signal;
    in.timeout = std::chrono::seconds(seconds);
    return Huemark({"input.msg", "settings.txt"}, in);
  }
  const std::string kPrompt = kBanner +
                              ". Not Found!\r\n Please inform Your Sysop That he needs a Taglines "
                              "File..\r\n[Press Enter]";
};

TEST_F(BreakTest, CtrlCAtThePromptEndsWithStatus255) {
  Outcome r = AtThePrompt(2, false);
  EXPECT_TRUE(r.exited && r.status == 255) << Describe(r);
  EXPECT_EQ(r.out, kPrompt);
  EXPECT_EQ(Read("input.msg"), kMessage);
}

TEST_F(BreakTest, CtrlBreakEndsWithStatus255EvenWithCtrlCTurnedOff) {
  Outcome r = AtThePrompt(testing_support::kCtrlBreak, true);
  if (r.signal_refused) GTEST_SKIP() << "this system sends no Ctrl-Break (Wine sends none)";
  EXPECT_TRUE(r.exited && r.status == 255) << Describe(r);
  EXPECT_EQ(r.out, kPrompt);
  EXPECT_EQ(Read("input.msg"), kMessage);
}

TEST_F(BreakTest, ACtrlCTheHostTurnedOffLeavesTheRunWaitingForItsCaller) {
  // Started in a process group of its own, as a host does that wants no
  // Ctrl-C to reach it: the Ctrl-C is ignored, the caller is still asked,
  // until the test gives up on the run.
  Outcome r = AtThePrompt(2, true, 4);
  EXPECT_TRUE(r.timed_out) << Describe(r);
  EXPECT_EQ(r.out, kPrompt);
  EXPECT_EQ(Read("input.msg"), kMessage);
}

}  // namespace
}  // namespace e2e
