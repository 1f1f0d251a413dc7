// Frames in 4:2:0 YUV: the BT.601 limited-range values of the primary colours, the mean colour
// of a 2 x 2 block in the chroma planes, and the planes' layout.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "export/yuv.h"

namespace vrd {
namespace {

// A picture of 0xffRRGGBB words as the bytes of a little-endian host: B, G, R, 0xff.
std::vector<std::uint8_t> Picture(int width, int height, const std::vector<std::uint32_t>& rgb) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < width * height; ++i) {
    const std::uint32_t c = rgb[static_cast<std::size_t>(i) % rgb.size()];
    bytes.insert(bytes.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                               static_cast<std::uint8_t>(c >> 16), 0xff});
  }
  return bytes;
}

TEST(Yuv420, PrimaryColoursHaveTheirStudioRangeValues) {
  const struct {
    const char* name;
    std::uint32_t rgb;
    std::array<int, 3> ycbcr;
  } cases[] = {
      {"white", 0xffffff, {235, 128, 128}}, {"black", 0x000000, {16, 128, 128}},
      {"red", 0xff0000, {82, 90, 240}},     {"green", 0x00ff00, {144, 54, 34}},
      {"blue", 0x0000ff, {41, 240, 110}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto picture = Picture(4, 2, {c.rgb});
    std::vector<std::uint8_t> yuv;
    Rgb32ToYuv420(picture.data(), 4, 2, 16, yuv);
    ASSERT_EQ(yuv.size(), 12u);  // 8 luma, 2 Cb, 2 Cr
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(yuv[static_cast<std::size_t>(i)], c.ycbcr[0]) << i;
    }
    EXPECT_EQ(yuv[8], c.ycbcr[1]);
    EXPECT_EQ(yuv[9], c.ycbcr[1]);
    EXPECT_EQ(yuv[10], c.ycbcr[2]);
    EXPECT_EQ(yuv[11], c.ycbcr[2]);
  }
}

TEST(Yuv420, ChromaIsTheMeanOfEachBlockAndLumaKeepsEveryPixel) {
  // Row 0: red, blue, white, white; row 1: blue, red, white, white; rows 2 and 3 black.
  const std::vector<std::uint32_t> rgb = {
      0xff0000, 0x0000ff, 0xffffff, 0xffffff, 0x0000ff, 0xff0000, 0xffffff, 0xffffff,
      0,        0,        0,        0,        0,        0,        0,        0};
  const auto picture = Picture(4, 4, rgb);
  std::vector<std::uint8_t> yuv;
  Rgb32ToYuv420(picture.data(), 4, 4, 16, yuv);
  ASSERT_EQ(yuv.size(), 24u);
  const std::vector<std::uint8_t> luma(yuv.begin(), yuv.begin() + 16);
  EXPECT_EQ(luma, (std::vector<std::uint8_t>{82, 41, 235, 235, 41, 82, 235, 235, 16, 16, 16, 16, 16,
                                             16, 16, 16}));
  // Half red, half blue: R = B = 127.5, G = 0.
  EXPECT_EQ(yuv[16], 165);  // Cb of the first block
  EXPECT_EQ(yuv[17], 128);  // white
  EXPECT_EQ(yuv[18], 128);  // black
  EXPECT_EQ(yuv[19], 128);
  EXPECT_EQ(yuv[20], 175);  // Cr of the first block
  EXPECT_EQ(yuv[21], 128);
}

TEST(Yuv420, RefusesOddSizes) {
  const auto picture = Picture(3, 2, {0});
  std::vector<std::uint8_t> yuv;
  EXPECT_THROW(Rgb32ToYuv420(picture.data(), 3, 2, 12, yuv), std::invalid_argument);
}

}  // namespace
}  // namespace vrd
