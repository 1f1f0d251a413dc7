// A PNG writer tuned for the frames: 8-bit palette indices (8-bit RGB for a picture of more
// than 256 colours), every row filtered against the row above
// ("Up": a row like the one above becomes zeros) and compressed at zlib's fastest level with
// run-length matching, which suits line drawings on white. Deterministic: the same pixels give
// the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vrd {

// `height` rows of `width` pixels, each a 32-bit 0xffRRGGBB word (a Qt RGB32 image), rows
// `strideBytes` apart; returns the bytes of a PNG file.
std::vector<std::uint8_t> EncodePngRgb32(const std::uint8_t* pixels, int width, int height,
                                         std::size_t strideBytes);

// The same, keeping its buffers and compressor from one picture to the next (a sequence of
// frames): no allocation and no clearing of the compressor's tables per picture.
class PngEncoder {
 public:
  PngEncoder();
  ~PngEncoder();
  PngEncoder(const PngEncoder&) = delete;
  PngEncoder& operator=(const PngEncoder&) = delete;
  // The PNG file's bytes, valid until the next call.
  const std::vector<std::uint8_t>& Encode(const std::uint8_t* pixels, int width, int height,
                                          std::size_t strideBytes);

 private:
  // Fills filtered_ with the picture as filtered palette indices and plte_ with its palette;
  // false when it has more than 256 colours.
  bool FilterIndexed(const std::uint8_t* pixels, std::size_t w, std::size_t h,
                     std::size_t strideBytes);

  struct Stream;
  Stream* z_;
  std::vector<std::uint8_t> plte_;     // R, G, B of each palette entry
  std::vector<std::uint8_t> indices_;  // the unfiltered indices of the row above
  std::vector<std::uint8_t> filtered_;
  std::vector<std::uint8_t> png_;
};

}  // namespace vrd
