// The setup program's logic, without any window: the program's folder, the read-me text, the
// user's desktop folder and the desktop entry that starts the viewer from there.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vrd::setup {

// The delivered files, all in the setup program's own folder.
inline constexpr const char* kViewerFile = "vrdview2";
inline constexpr const char* kIconFile = "vrd2.png";
inline constexpr const char* kReadMeFile = "README.txt";
// The shortcut, in the user's desktop folder.
inline constexpr const char* kShortcutFile = "VrdView2.desktop";
inline constexpr const char* kShortcutName = "VrdView2";
inline constexpr const char* kShortcutComment = "Zura Zedava 2";

// A file that could not be read or written: its path and the system's reason
// ("Permission denied", "No such file or directory", ...).
struct FileFault {
  std::string file;
  std::string reason;
};

// A value, or the fault that prevented it.
template <typename T>
struct Outcome {
  T value{};
  std::optional<FileFault> fault;
  bool Ok() const { return !fault.has_value(); }
};

// The real folder of the program file (symbolic links resolved), ending with '/':
// "/opt/vrd/setup" -> "/opt/vrd/".
std::string SetupDirOf(const std::filesystem::path& programFile);

// The read-me `setupDir` + "README.txt" as text, every line ending with '\n' whatever its
// ending in the file ("\r\n", "\r" or "\n"), a leading UTF-8 byte-order mark dropped. A fault
// names the file when it is missing or cannot be read.
Outcome<std::string> LoadReadMe(const std::string& setupDir);

// The user's home folder: $HOME, or the password database's entry when $HOME is unset or
// empty; empty when neither is known.
std::string UserHome();

// The desktop folder of the XDG user directories for a home and the value of
// $XDG_CONFIG_HOME (empty when unset): XDG_DESKTOP_DIR from <config>/user-dirs.dirs, where
// <config> is $XDG_CONFIG_HOME when it is an absolute path and <home>/.config otherwise; a value
// is "$HOME/..." or an absolute path in double quotes, with '\' escaping the next character.
// Without a usable line: <home>/Desktop. The folder may not exist yet.
std::filesystem::path DesktopDir(const std::string& home, const std::string& xdgConfigHome);

// DesktopDir for this process's user and environment; a fault when no home folder is known.
Outcome<std::filesystem::path> UserDesktopDir();

// The desktop entry that starts `setupDir` + "vrdview2" in `setupDir` with the icon
// `setupDir` + "vrd2.png". A fault names the folder when its name cannot be written in a
// desktop entry (not UTF-8, or holding a control character other than tab, line feed and
// carriage return).
Outcome<std::string> DesktopEntryText(const std::string& setupDir);

// Writes DesktopEntryText(setupDir) as `desktopDir`/VrdView2.desktop, executable (0755),
// creating the folder when it does not exist and replacing an older shortcut in one step (a
// failure leaves the older one as it was). Returns the fault naming the file or folder that
// could not be written and why; nothing when the shortcut is in place.
std::optional<FileFault> WriteShortcut(const std::string& setupDir,
                                       const std::filesystem::path& desktopDir);

// The text shown for a fault: what failed, then the file and the reason on a line of their
// own: "The read-me could not be read.\n/opt/vrd/README.txt: No such file or directory".
std::string FaultMessage(std::string_view whatFailed, const FileFault& fault);

}  // namespace vrd::setup
