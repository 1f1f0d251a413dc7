// The setup program's logic: its folder, the read-me, the desktop folder of the XDG user
// directories, and the desktop entry read back by an independent parser and by
// desktop-file-validate.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>
#include <vector>

#include "core/regular_file.h"
#include "setup/setup.h"
#include "support/fixtures.h"

namespace vrd::setup {
namespace {

namespace fs = std::filesystem;

// Expected reasons are built from the same errno text the system gives, so the fault checks don't
// spell out wording themselves.
std::string SystemText(int error) {
  return std::generic_category().message(error);
}

// Reads in binary, so line endings and non-ASCII bytes arrive unchanged. A file that cannot be
// opened gives an empty string, not an error, and the test then fails at its comparison.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The parent folders are created first, so callers can name a file deep in an empty temporary
// folder. The unnamed stream is closed at the end of its statement, so the bytes are in the file
// before the code under test runs.
void WriteAll(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// --- An independent reader of desktop entries, written from the format's rules. ---

// The escapes of string values: \s \n \t \r \\.
std::string UnescapeValue(const std::string& raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // A backslash that ends the value has nothing to escape and is kept as it is.
    if (raw[i] != '\\' || i + 1 == raw.size()) {
      out += raw[i];
      continue;
    }
    // Both characters of an escape are consumed together, left to right: two backslashes followed
    // by s give one backslash and an s, not a backslash and a blank.
    const char e = raw[++i];
    const std::map<char, char> escapes = {
        {'s', ' '}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}};
    const auto it = escapes.find(e);
    if (it == escapes.end()) {
      ADD_FAILURE() << "unknown escape \\" << e << " in " << raw;
    }
    // An unknown escape has already failed the test; keeping its character lets the rest of the
    // value be read for the message.
    out += it != escapes.end() ? it->second : e;
  }
  return out;
}

// The arguments of an (unescaped) Exec value: blank-separated, double-quoted arguments with '\'
// before '"', '`', '$' and '\'; "%%" is a literal '%'.
std::vector<std::string> SplitExec(const std::string& exec) {
  // Works in two passes per argument: quotes and backslashes are resolved first, then percent
  // signs. The string escapes must already be undone by UnescapeValue, because the two layers both
  // use the backslash.
  std::vector<std::string> args;
  std::size_t i = 0;
  while (i < exec.size()) {
    if (exec[i] == ' ') {
      ++i;
      continue;
    }
    std::string arg;
    if (exec[i] == '"') {
      // The loop's own start steps over the opening quote. An escaped quote is consumed inside the
      // body, so only a bare one ends the argument.
      for (++i; i < exec.size() && exec[i] != '"'; ++i) {
        if (exec[i] == '\\') {
          ++i;
          const std::string allowed = "\"`$\\";
          if (i == exec.size() || allowed.find(exec[i]) == std::string::npos) {
            ADD_FAILURE() << "bad escape in quoted argument: " << exec;
            return args;
          }
        }
        arg += exec[i];
      }
      if (i == exec.size()) {
        ADD_FAILURE() << "unterminated quote: " << exec;
      }
      // Steps over the closing quote. After an unterminated quote this leaves i one past the size,
      // which still ends the outer loop.
      ++i;
    } else {
      while (i < exec.size() && exec[i] != ' ') {
        arg += exec[i++];
      }
    }
    // Each pair of percent signs becomes one, in quoted and unquoted arguments alike: 100%% gives
    // 100%. A single one would be read by a launcher as the start of a field code such as %f, so
    // it fails the test.
    std::string plain;
    for (std::size_t k = 0; k < arg.size(); ++k) {
      if (arg[k] == '%') {
        if (k + 1 < arg.size() && arg[k + 1] == '%') {
          ++k;
        } else {
          ADD_FAILURE() << "field code in " << exec;
        }
      }
      plain += arg[k];
    }
    args.push_back(plain);
  }
  return args;
}

struct Entry {
  std::string group;                        // the first line
  std::map<std::string, std::string> keys;  // unescaped values
};

// Strict on purpose of comparison: after the group line each line must hold a key, so even a blank
// line fails. The split is at the first equals sign, which leaves later ones in the value, and a
// repeated key keeps its first value and is reported.
Entry ParseEntry(const std::string& text) {
  Entry entry;
  std::istringstream in(text);
  std::getline(in, entry.group);
  for (std::string line; std::getline(in, line);) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) {
      ADD_FAILURE() << "not a key line: " << line;
      continue;
    }
    const bool added =
        entry.keys.emplace(line.substr(0, eq), UnescapeValue(line.substr(eq + 1))).second;
    EXPECT_TRUE(added) << "key twice: " << line;
  }
  return entry;
}

// desktop-file-validate's verdict: its exit status and everything it printed.
struct Verdict {
  // Stays -1 if the command could not be started, so a test that expects 0 fails instead of
  // passing unchecked.
  int status = -1;
  std::string output;
};

Verdict Validate(const fs::path& file) {
  Verdict v;
  // The pipe carries standard output only, so standard error is merged into it. The single quotes
  // keep the path one shell word as long as it holds no single quote itself; the odd folder names
  // of the Shortcut cases are not part of this path.
  const std::string command = "desktop-file-validate '" + file.string() + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return v;
  }
  std::array<char, 512> buffer{};
  // A line longer than the buffer arrives in several pieces, which are simply joined.
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
    v.output += buffer.data();
  }
  // This is a wait status, not the bare exit code; 0 means the command ended normally with exit
  // code 0.
  v.status = ::pclose(pipe);
  return v;
}

// --- SetupDir ---

TEST(SetupDir, IsTheRealFolderOfTheProgram) {
  test::TempDir tmp;
  // The temporary folder may itself be reached through a link. Resolving it first makes the
  // expected strings real paths, as SetupDirOf's results must be.
  const fs::path root = fs::canonical(tmp.Path());
  WriteAll(root / "My Demo" / "setup", "");
  WriteAll(root / "real" / "setup", "");
  fs::create_directory_symlink(root / "real", root / "linked folder");
  fs::create_symlink(root / "real" / "setup", root / "My Demo" / "setup-link");

  // Each expected folder ends in a slash. For the linked program it is the folder of the link's
  // target, real, and not My Demo, where the link lies.
  const struct {
    const char* name;
    fs::path program;
    std::string dir;
  } cases[] = {
      {"plain", root / "My Demo" / "setup", root.string() + "/My Demo/"},
      {"linked folder", root / "linked folder" / "setup", root.string() + "/real/"},
      {"linked program", root / "My Demo" / "setup-link", root.string() + "/real/"},
      {"dot segments", root / "My Demo" / ".." / "real" / "setup", root.string() + "/real/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SetupDirOf(c.program), c.dir);
  }
}

// --- The read-me ---

TEST(ReadMe, EveryLineEndingBecomesALineFeed) {
  // A carriage return with its line feed counts as one ending, and either alone counts as one too:
  // the blank-lines case has two pairs and a lone return, so three line feeds. The byte-order mark
  // is dropped, while other UTF-8 bytes stay.
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"DOS", "Line 1\r\nLine 2\r\n", "Line 1\nLine 2\n"},
      {"mixed", "a\rb\nc\r\nd", "a\nb\nc\nd"},
      {"blank lines", "a\r\n\r\n\rb", "a\n\n\nb"},
      {"byte-order mark", "\xEF\xBB\xBFZ\xC3\xBCrich\r\n", "Z\xC3\xBCrich\n"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    WriteAll(dir / "README.txt", c.bytes);
    const auto readMe = LoadReadMe(dir.Path().string() + "/");
    ASSERT_TRUE(readMe.Ok()) << readMe.fault->reason;
    EXPECT_EQ(readMe.value, c.text);
  }
}

// One path is taken through several states: missing, a folder, a FIFO, an unreadable file. Each is
// removed before the next, since the name must be free for it.
TEST(ReadMe, AFileThatCannotBeReadIsNamedWithTheReason) {
  test::TempDir dir;
  const std::string setupDir = dir.Path().string() + "/";
  const std::string file = setupDir + "README.txt";

  auto readMe = LoadReadMe(setupDir);
  ASSERT_FALSE(readMe.Ok());
  EXPECT_EQ(readMe.fault->file, file);
  EXPECT_EQ(readMe.fault->reason, SystemText(ENOENT));
  // The message is the caller's sentence, a line feed, the file, a colon and the reason.
  EXPECT_EQ(FaultMessage("The read-me could not be read.", *readMe.fault),
            "The read-me could not be read.\n" + file + ": No such file or directory");

  // A folder or a FIFO under the read-me's name is refused at once (a FIFO would block).
  fs::create_directory(file);
  readMe = LoadReadMe(setupDir);
  ASSERT_FALSE(readMe.Ok());
  EXPECT_EQ(readMe.fault->reason, kNotRegularFile);
  fs::remove(file);
  // The owner may read and write this FIFO, so the refusal comes from its kind and not from its
  // permissions.
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  readMe = LoadReadMe(setupDir);
  ASSERT_FALSE(readMe.Ok());
  EXPECT_EQ(readMe.fault->reason, kNotRegularFile);
  fs::remove(file);

  // Only the owner's permissions can make a file unreadable; root reads it anyway.
  if (::geteuid() != 0) {
    WriteAll(file, "secret");
    fs::permissions(file, fs::perms::none);
    readMe = LoadReadMe(setupDir);
    ASSERT_FALSE(readMe.Ok());
    EXPECT_EQ(readMe.fault->reason, SystemText(EACCES));
  }
}

// --- The desktop folder ---

TEST(DesktopFolder, FromTheUserDirectoriesFile) {
  // Chooses the XDG_CONFIG_HOME passed to DesktopDir: empty, an absolute folder with its own
  // user-dirs.dirs, or a relative path, which must be ignored in favour of .config in the home
  // folder.
  enum class Config { Default, Absolute, Relative };
  // A value that cannot be used falls back to Desktop in the home folder. Two cases guard against
  // matching by prefix: XDG_DESKTOP_DIRS is another name, and $HOMEx is not $HOME followed by an
  // x.
  const struct {
    const char* name;
    Config config;
    const char* userDirs;  // nullptr: no file
    std::string desktop;   // "~" stands for the home folder
  } cases[] = {
      {"no file", Config::Default, nullptr, "~/Desktop"},
      {"home-relative", Config::Default, "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
       "~/Schreibtisch"},
      {"absolute", Config::Default, "XDG_DESKTOP_DIR=\"/srv/desk\"\n", "/srv/desk"},
      {"the home itself", Config::Default, "XDG_DESKTOP_DIR=\"$HOME\"\n", "~"},
      {"comments and blanks", Config::Default,
       "# XDG_DESKTOP_DIR=\"/wrong\"\n\n  XDG_DESKTOP_DIR = \"$HOME/Bureau\"\n", "~/Bureau"},
      {"escaped characters", Config::Default,
       "XDG_DESKTOP_DIR=\"$HOME/My \\\"Desk\\\" \\$x \\\\y\"\n", "~/My \"Desk\" $x \\y"},
      {"last line wins", Config::Default,
       "XDG_DESKTOP_DIR=\"$HOME/First\"\nXDG_DESKTOP_DIR=\"$HOME/Second\"\n", "~/Second"},
      {"other names only", Config::Default,
       "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_DESKTOP_DIRS=\"/no\"\n", "~/Desktop"},
      {"relative value", Config::Default, "XDG_DESKTOP_DIR=\"Desk\"\n", "~/Desktop"},
      {"not $HOME", Config::Default, "XDG_DESKTOP_DIR=\"$HOMEx/Desk\"\n", "~/Desktop"},
      {"no closing quote", Config::Default, "XDG_DESKTOP_DIR=\"$HOME/Desk\n", "~/Desktop"},
      {"XDG_CONFIG_HOME", Config::Absolute, "XDG_DESKTOP_DIR=\"$HOME/Elsewhere\"\n", "~/Elsewhere"},
      {"relative XDG_CONFIG_HOME", Config::Relative, "XDG_DESKTOP_DIR=\"$HOME/Here\"\n", "~/Here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir tmp;
    const std::string home = (tmp / "home").string();
    fs::create_directories(home);
    std::string xdgConfigHome;
    fs::path userDirs = fs::path(home) / ".config" / "user-dirs.dirs";
    if (c.config == Config::Absolute) {
      xdgConfigHome = (tmp / "cfg").string();
      // A decoy where the file would be without XDG_CONFIG_HOME.
      WriteAll(userDirs, "XDG_DESKTOP_DIR=\"$HOME/Decoy\"\n");
      userDirs = tmp / "cfg" / "user-dirs.dirs";
    } else if (c.config == Config::Relative) {
      // userDirs keeps pointing into .config, so the case passes only if the relative setting is
      // disregarded.
      xdgConfigHome = "cfg";
    }
    if (c.userDirs != nullptr) {
      WriteAll(userDirs, c.userDirs);
    }
    // Only a leading tilde is replaced; a tilde alone leaves an empty rest and gives the home
    // folder itself.
    const std::string expected = c.desktop.front() == '~' ? home + c.desktop.substr(1) : c.desktop;
    EXPECT_EQ(DesktopDir(home, xdgConfigHome).string(), expected);
  }
}

// --- The desktop entry ---

// Folder names that the quoting must carry through to the launcher unchanged.
struct FolderCase {
  // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  const char* folder;
};

// GoogleTest finds this function by the argument's type and prints the short name instead of the
// struct's contents.
void PrintTo(const FolderCase& c, std::ostream* os) {
  *os << c.name;
}

class Shortcut : public testing::TestWithParam<FolderCase> {};

// The folder name is written into three keys, Exec, Path and Icon, and must come back unchanged
// from each through the independent reader above.
TEST_P(Shortcut, CarriesTheViewerItsFolderAndIcon) {
  test::TempDir tmp;
  const std::string setupDir = (tmp / GetParam().folder).string() + "/";
  fs::create_directories(setupDir);
  const fs::path desktop = tmp / "home" / "Desktop";  // does not exist yet

  const auto fault = WriteShortcut(setupDir, desktop);
  ASSERT_FALSE(fault) << fault->file << ": " << fault->reason;

  const fs::path file = desktop / "VrdView2.desktop";
  Entry entry = ParseEntry(ReadAll(file));
  EXPECT_EQ(entry.group, "[Desktop Entry]");
  // Exec is taken out of the map because it needs SplitExec as well. The remaining keys are then
  // compared as a whole, so an additional or missing key fails too.
  const auto exec = entry.keys.extract("Exec");
  ASSERT_FALSE(exec.empty());
  // Exactly one argument: a blank or quote in the folder name must not split the command.
  EXPECT_EQ(SplitExec(exec.mapped()), std::vector<std::string>{setupDir + "vrdview2"});
  const std::map<std::string, std::string> others = {
      {"Type", "Application"},         {"Name", "VrdView2"},
      {"Comment", "Zura Zedava 2"},    {"Path", setupDir},
      {"Icon", setupDir + "vrd2.png"},
  };
  EXPECT_EQ(entry.keys, others);

  const auto mode = fs::status(file).permissions();
  EXPECT_EQ(mode, fs::perms(0755));

  const Verdict verdict = Validate(file);
  EXPECT_EQ(verdict.status, 0) << verdict.output;
  // The validator can print warnings or hints and still exit with 0, so silence is checked
  // separately.
  EXPECT_EQ(verdict.output, "");
  // Nothing else was left in the desktop folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(desktop), fs::directory_iterator()), 1);
}

// In the percent case each sign of the folder must be doubled in Exec but not in Path or Icon. In
// the last case a raw line feed would cut the entry's line in two, so it has to be written as an
// escape.
INSTANTIATE_TEST_SUITE_P(
    Folders, Shortcut,
    testing::Values(FolderCase{"plain", "vrd"},
                    FolderCase{"blanks_and_quotes", "My \"Demo\" it's 2"},
                    FolderCase{"shell_characters", "a $HOME `id` \\n b;c|d&e*f?g#h(i)j<k>l~"},
                    FolderCase{"percent", "100% done %f %%"},
                    FolderCase{"non_ascii", "J\xC3\xB6rg's Boote \xE2\x9B\xB5"},
                    FolderCase{"tab_and_line_feed", "tab\there\nnext\rline"}),
    [](const testing::TestParamInfo<FolderCase>& info) { return info.param.name; });

TEST(ShortcutFile, ReplacesAnOlderOne) {
  test::TempDir tmp;
  const fs::path desktop = tmp / "Desktop";
  WriteAll(desktop / "VrdView2.desktop", "[Desktop Entry]\nExec=/old/vrdview2\n");
  // The old shortcut is read-only, so except for root it could not be opened for writing;
  // WriteShortcut must replace it all the same.
  fs::permissions(desktop / "VrdView2.desktop", fs::perms(0444));
  ASSERT_FALSE(WriteShortcut("/opt/new/", desktop));
  EXPECT_EQ(ParseEntry(ReadAll(desktop / "VrdView2.desktop")).keys.at("Path"), "/opt/new/");
}

TEST(ShortcutFile, AFolderNameThatNoEntryCanHoldIsRefused) {
  // The bytes FF and FE never occur in UTF-8, and C0 AF is an overlong form of the slash, which is
  // invalid. 07 and 7F are control characters that, unlike tab and line feed, have no escape in an
  // entry's values.
  const char* names[] = {"/opt/bad\xFF\xFE/", "/opt/over\xC0\xAFlong/", "/opt/bell\x07/",
                         "/opt/del\x7F/"};
  for (const char* setupDir : names) {
    SCOPED_TRACE(setupDir);
    test::TempDir tmp;
    const auto fault = WriteShortcut(setupDir, tmp / "Desktop");
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->file, setupDir);
    // The refusal must come before anything is created, even the desktop folder.
    EXPECT_FALSE(fs::exists(tmp / "Desktop"));
  }
}

TEST(ShortcutFile, AnUnwritableDesktopIsNamedWithTheReason) {
  test::TempDir tmp;
  WriteAll(tmp / "file", "not a folder");
  // Puts a folder that is not empty where the shortcut file belongs, so it cannot be removed as an
  // empty one either.
  fs::create_directories(tmp / "taken" / "VrdView2.desktop" / "inside");
  fs::create_directories(tmp / "locked");
  const struct {
    const char* name;
    fs::path desktop;
    // The desktop folder if that cannot be created or used as a folder, otherwise the shortcut
    // inside it.
    std::string file;  // what the fault names
    int error;
  } cases[] = {
      {"parent is a file", tmp / "file" / "Desktop", (tmp / "file" / "Desktop").string(), ENOTDIR},
      {"desktop is a file", tmp / "file", (tmp / "file").string(), ENOTDIR},
      {"shortcut name taken by a folder", tmp / "taken",
       (tmp / "taken" / "VrdView2.desktop").string(), EISDIR},
      {"read-only folder", tmp / "locked", (tmp / "locked" / "VrdView2.desktop").string(), EACCES},
  };
  fs::permissions(tmp / "locked", fs::perms(0555));
  for (const auto& c : cases) {
    // Root writes into a read-only folder; only the other cases can fail for root.
    if (c.error == EACCES && ::geteuid() == 0) {
      continue;
    }
    SCOPED_TRACE(c.name);
    const auto fault = WriteShortcut("/opt/vrd/", c.desktop);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->file, c.file);
    EXPECT_EQ(fault->reason, SystemText(c.error));
  }
  // The failed attempt left no partial file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp / "taken"), fs::directory_iterator()), 1);
}

// The setup window shows the read-me in a fixed-width font and wraps long lines at the box's
// width (about 70 characters): a line laid out in columns (indented, or with runs of blanks) must
// fit in it, or the wrap would break its columns.
TEST(DeliveredReadMe, ColumnsFitTheSetupWindow) {
  constexpr std::size_t kColumnsWidth = 64;  // characters, with room for the scroll bar
  // Only the folder of the configured path is used; LoadReadMe adds the file name itself.
  const Outcome<std::string> readMe =
      LoadReadMe(fs::path(VRD_DELIVERED_README).parent_path().string() + "/");
  ASSERT_TRUE(readMe.Ok());
  std::istringstream lines(readMe.value);
  int number = 0;
  int columnLines = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    const auto text = line.find_first_not_of(' ');
    // Skips blank lines, and lines that start at the margin and have no two blanks in a row, which
    // are running text and may wrap. An indented line, or one like "name  value", goes on to be
    // measured.
    if (text == std::string::npos || (text == 0 && line.find("  ") == std::string::npos)) {
      continue;
    }
    ++columnLines;
    // The size counts bytes, so a non-ASCII character counts more than once and the check can only
    // be stricter than the width shown.
    EXPECT_LE(line.size(), kColumnsWidth) << "line " << number << " is too wide: " << line;
  }
  // Without these two counts, an almost empty read-me or one with no columns would pass with
  // nothing measured.
  EXPECT_GT(columnLines, 0);
  EXPECT_GT(number, 20);
}

}  // namespace
}  // namespace vrd::setup
