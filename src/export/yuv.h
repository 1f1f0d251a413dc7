// Frames for the video encoders in the encoder's own layout, 4:2:0 YUV, so that the encoder
// spends its time encoding rather than converting colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vrd {

// A picture of `width` x `height` pixels (both even), each a 32-bit 0xffRRGGBB word (a Qt RGB32
// image) with rows `strideBytes` apart, as planar YUV 4:2:0 with the BT.601 coefficients in the
// limited ("TV") range that H.264 and VP9 players assume for such video:
//   Y  = ((  66 R + 129 G +  25 B + 128) >> 8) + 16     (every pixel)
//   Cb = (( -38 R -  74 G + 112 B + 128) >> 8) + 128   (R, G, B the mean of a 2 x 2 block)
//   Cr = (( 112 R -  94 G -  18 B + 128) >> 8) + 128
// White is (235, 128, 128), black (16, 128, 128). `out` is resized to 3/2 x width x height
// bytes: the Y plane, then Cb, then Cr.
void Rgb32ToYuv420(const std::uint8_t* pixels, int width, int height, std::size_t strideBytes,
                   std::vector<std::uint8_t>& out);

}  // namespace vrd
