// Video files through the ffmpeg program: its fixed argument lists for each format, and the
// child process that takes raw frames on its standard input. No shell is ever involved: the
// program is found on PATH by us and started with an argument vector, and file names reach it
// behind the "file:" protocol, so no name can be read as an option or another protocol.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vrd {

enum class ExportFormat {
  Mp4,   // H.264, yuv420p, plays in browsers
  WebM,  // VP9
  Gif,   // palette made from the frames themselves in a first pass
  Png,   // a folder of frame_000000.png, ... and frames.csv
};

// The format an output name asks for: .mp4, .webm and .gif (any letter case) are files, any
// other name is a folder of PNG pictures.
ExportFormat FormatOfPath(const std::filesystem::path& out);
// "mp4", "webm", "gif", "png"; and back (nothing for another word).
const char* FormatName(ExportFormat format);
std::optional<ExportFormat> FormatFromName(const std::string& name);

// The progress of an export as the user reads it: "Frame k of N", N the frames of the file. A
// GIF's frames are drawn twice (once for the palette, once for the file), so its progress counts
// both passes: the first says "Choosing colours: frame k of N".
std::string ExportProgressText(ExportFormat format, std::int64_t done, std::int64_t total);

// The message when ffmpeg is not installed.
inline constexpr const char* kNoFfmpeg =
    "ffmpeg not found on PATH: install the Debian package ffmpeg (apt-get install ffmpeg)";

// The executable `name` in the folders of PATH (or of `path` when given), as an absolute
// path; nothing when no folder holds it.
std::optional<std::filesystem::path> FindProgram(const std::string& name,
                                                 const char* path = nullptr);

// What the encoder is given: frames of width x height pixels at `fps` per second, either 4 bytes
// a pixel in the order blue, green, red, unused (a 32-bit 0xffRRGGBB word in little-endian
// memory) or planar 4:2:0 YUV (Rgb32ToYuv420).
enum class RawPixels { Bgr0, Yuv420p };
struct RawVideo {
  int Width = 0;    // px, even
  int Height = 0;   // px, even
  double Fps = 25;  // frames per second
  RawPixels Pixels = RawPixels::Bgr0;
};

// The arguments (after the program name) that encode raw frames from standard input into
// `output` in `format` (Mp4, WebM; given Yuv420p frames, which they encode as they are). For a GIF,
// the first pass writes the palette into `output` (a PNG picture) and the second reads the frames
// again and `palette` beside them.
std::vector<std::string> EncoderArgs(ExportFormat format, const RawVideo& in,
                                     const std::filesystem::path& output);
std::vector<std::string> GifPaletteArgs(const RawVideo& in, const std::filesystem::path& palette);
std::vector<std::string> GifArgs(const RawVideo& in, const std::filesystem::path& palette,
                                 const std::filesystem::path& output);

// The parts of those argument lists, for a benchmark that swaps in another source: the options
// that come first, the raw input from the pipe, the codec and container of Mp4 and WebM, and a
// file name as ffmpeg is given it (absolute, behind "file:").
std::vector<std::string> EncoderLeadArgs();
std::vector<std::string> RawInputArgs(const RawVideo& in);
std::vector<std::string> VideoCodecArgs(ExportFormat format);
std::string FileArg(const std::filesystem::path& p);

// A failure of the encoder or of the export around it; the message says what happened.
class ExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The export was cancelled (the user's Cancel, Ctrl+C).
class ExportCancelled : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A running ffmpeg fed through a pipe. It runs in a process group of its own, so that a Ctrl+C
// in the terminal reaches only the exporter, which then stops it; its standard error is kept
// (in memory) to say why it failed. The destructor kills a child that was not finished.
class EncoderProcess {
 public:
  // Starts `program` with `args`. Throws ExportError when it cannot be started.
  EncoderProcess(const std::filesystem::path& program, const std::vector<std::string>& args);
  ~EncoderProcess();
  EncoderProcess(const EncoderProcess&) = delete;
  EncoderProcess& operator=(const EncoderProcess&) = delete;

  // Writes `size` bytes to the encoder's input. A write interrupted by a signal is resumed
  // unless `cancel` is set (then ExportCancelled). When the encoder has
  // ended (it failed, or was killed) throws ExportError with what it said.
  void Write(const void* data, std::size_t size, const std::atomic<bool>* cancel = nullptr);
  // Ends the input and waits for the encoder; throws ExportError unless it exited with 0.
  void Finish();
  // Stops the encoder at once and waits for it (after a cancel or a failure of ours).
  void Kill();

 private:
  [[noreturn]] void Failed();
  std::string StderrTail() const;
  void Wait();

  pid_t pid_ = -1;
  int input_ = -1;   // write end of the pipe to the encoder's standard input
  int stderr_ = -1;  // the encoder's standard error (an in-memory file)
  int status_ = 0;   // wait status, once waited for
  std::string program_;
};

}  // namespace vrd
