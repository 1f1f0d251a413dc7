// Frames in 4:2:0 YUV for the video encoders; see yuv.h.
#include "export/yuv.h"

#include <cstring>
#include <stdexcept>

namespace vrd {

namespace {
constexpr std::uint8_t kWhiteY = 235;    // Y of white
constexpr std::uint8_t kNeutralC = 128;  // Cb and Cr of any grey
}  // namespace

void Rgb32ToYuv420(const std::uint8_t* pixels, int width, int height, std::size_t strideBytes,
                   std::vector<std::uint8_t>& out) {
  if (width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0) {
    throw std::invalid_argument("4:2:0 frames need an even width and height");
  }
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  out.resize(w * h * 3 / 2);
  std::uint8_t* yPlane = out.data();
  std::uint8_t* cbPlane = yPlane + w * h;
  std::uint8_t* crPlane = cbPlane + (w / 2) * (h / 2);
  // Memory order of a 0xffRRGGBB word on a little-endian host: B, G, R, 0xff.
  for (std::size_t y = 0; y < h; y += 2) {
    const std::uint8_t* row0 = pixels + y * strideBytes;
    const std::uint8_t* row1 = row0 + strideBytes;
    std::uint8_t* y0 = yPlane + y * w;
    std::uint8_t* y1 = y0 + w;
    std::uint8_t* cb = cbPlane + (y / 2) * (w / 2);
    std::uint8_t* cr = crPlane + (y / 2) * (w / 2);
    for (std::size_t x = 0; x < w; x += 2) {
      // Most of a frame is white: a block of four white pixels is written without arithmetic.
      std::uint64_t top = 0;
      std::uint64_t bottom = 0;
      std::memcpy(&top, row0 + 4 * x, sizeof top);
      std::memcpy(&bottom, row1 + 4 * x, sizeof bottom);
      if ((top & bottom) == ~std::uint64_t{0}) {
        y0[x] = y0[x + 1] = y1[x] = y1[x + 1] = kWhiteY;
        cb[x / 2] = cr[x / 2] = kNeutralC;
        continue;
      }
      const std::uint8_t* p[4] = {row0 + 4 * x, row0 + 4 * x + 4, row1 + 4 * x, row1 + 4 * x + 4};
      std::uint8_t* luma[4] = {y0 + x, y0 + x + 1, y1 + x, y1 + x + 1};
      int sumR = 0;
      int sumG = 0;
      int sumB = 0;
      for (int i = 0; i < 4; ++i) {
        const int r = p[i][2];
        const int g = p[i][1];
        const int b = p[i][0];
        sumR += r;
        sumG += g;
        sumB += b;
        *luma[i] = static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
      }
      // The block's mean colour: sums of four, so the shift grows by 2 (and the rounding
      // constant by 4).
      cb[x / 2] =
          static_cast<std::uint8_t>(((-38 * sumR - 74 * sumG + 112 * sumB + 512) >> 10) + 128);
      cr[x / 2] =
          static_cast<std::uint8_t>(((112 * sumR - 94 * sumG - 18 * sumB + 512) >> 10) + 128);
    }
  }
}

}  // namespace vrd
