// A PNG writer tuned for the frames; see png.h.
#include "export/png.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <stdexcept>

namespace vrd {

namespace {

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// A chunk: length, type, data, and the CRC-32 of type and data.
void Chunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data,
           std::size_t size) {
  Put32(out, static_cast<std::uint32_t>(size));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  if (size > 0) {
    out.insert(out.end(), data, data + size);
  }
  const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(size + 4));
  Put32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

struct PngEncoder::Stream {
  z_stream z{};
};

PngEncoder::PngEncoder() : z_(new Stream) {
  // Level 1 with run-length matching: white areas become long runs of zeros after the filter.
  if (deflateInit2(&z_->z, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) {
    delete z_;
    throw std::runtime_error("cannot start the PNG compressor");
  }
}

PngEncoder::~PngEncoder() {
  deflateEnd(&z_->z);
  delete z_;
}

bool PngEncoder::FilterIndexed(const std::uint8_t* pixels, std::size_t w, std::size_t h,
                               std::size_t strideBytes) {
  // Colours to palette indices in an open-addressed table of 1024 slots (at most 256 used, so
  // a probe always ends at an empty slot). Indices in order of first appearance: the same
  // picture gives the same palette.
  constexpr std::size_t kSlots = 1024;
  constexpr std::uint32_t kEmpty = 0xffffffffu;  // no RGB colour has its top byte set here
  std::array<std::uint32_t, kSlots> keys;
  std::array<std::uint8_t, kSlots> values{};
  keys.fill(kEmpty);
  plte_.clear();
  const std::size_t rowBytes = 1 + w;
  filtered_.resize(rowBytes * h);
  std::uint32_t lastColour = kEmpty;
  std::uint8_t lastIndex = 0;
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* row = pixels + y * strideBytes;
    std::uint8_t* out = filtered_.data() + y * rowBytes;
    *out++ = 2;  // Up: the index minus the index above
    if (y > 0 && std::memcmp(row, row - strideBytes, 4 * w) == 0) {
      std::memset(out, 0, w);
      continue;
    }
    const std::uint8_t* above = y > 0 ? filtered_.data() + (y - 1) * rowBytes + 1 : nullptr;
    for (std::size_t x = 0; x < w; ++x) {
      std::uint32_t word = 0;
      std::memcpy(&word, row + 4 * x, sizeof word);
      const std::uint32_t colour = word & 0xffffffu;
      if (colour != lastColour) {
        std::size_t slot = (colour * 2654435761u) >> 22;  // Fibonacci hashing to 10 bits
        while (keys[slot] != kEmpty && keys[slot] != colour) {
          slot = (slot + 1) % kSlots;
        }
        if (keys[slot] == kEmpty) {
          if (plte_.size() == std::size_t{3} * 256) {
            return false;
          }
          keys[slot] = colour;
          values[slot] = static_cast<std::uint8_t>(plte_.size() / 3);
          plte_.insert(plte_.end(),
                       {static_cast<std::uint8_t>(colour >> 16),
                        static_cast<std::uint8_t>(colour >> 8), static_cast<std::uint8_t>(colour)});
        }
        lastColour = colour;
        lastIndex = values[slot];
      }
      out[x] = lastIndex;
    }
    if (above != nullptr) {
      // The row above holds its filtered bytes by now; its indices are those bytes plus the
      // indices above it, so the filter is applied from the unfiltered indices kept in `indices_`.
      for (std::size_t x = 0; x < w; ++x) {
        const std::uint8_t index = out[x];
        out[x] = static_cast<std::uint8_t>(index - indices_[x]);
        indices_[x] = index;
      }
    } else {
      indices_.assign(out, out + w);
    }
  }
  return true;
}

const std::vector<std::uint8_t>& PngEncoder::Encode(const std::uint8_t* pixels, int width,
                                                    int height, std::size_t strideBytes) {
  if (width <= 0 || height <= 0) {
    throw std::invalid_argument("a PNG picture needs at least one pixel");
  }
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  // A frame has few colours (white, the pens, the text's edge shades): as palette indices it is
  // a third of the bytes to filter and compress. A picture of more than 256 colours is RGB.
  const bool indexed = FilterIndexed(pixels, w, h, strideBytes);
  const std::size_t rowBytes = 1 + 3 * w;
  if (!indexed) {
    filtered_.resize(rowBytes * h);
  }
  // Each row: the filter type byte, then R, G, B of every pixel minus those of the pixel above
  // (modulo 256; the row above the first is zeros).
  for (std::size_t y = 0; !indexed && y < h; ++y) {
    const std::uint8_t* row = pixels + y * strideBytes;
    const std::uint8_t* above = y > 0 ? row - strideBytes : nullptr;
    std::uint8_t* out = filtered_.data() + y * rowBytes;
    *out++ = 2;  // Up
    if (above != nullptr && std::memcmp(row, above, 4 * w) == 0) {
      std::memset(out, 0, 3 * w);  // most rows of a frame repeat the row above
      continue;
    }
    for (std::size_t x = 0; x < w; ++x) {
      // Memory order of a 0xffRRGGBB word on a little-endian host: B, G, R, 0xff.
      const std::uint8_t* p = row + 4 * x;
      if (above != nullptr) {
        const std::uint8_t* q = above + 4 * x;
        out[0] = static_cast<std::uint8_t>(p[2] - q[2]);
        out[1] = static_cast<std::uint8_t>(p[1] - q[1]);
        out[2] = static_cast<std::uint8_t>(p[0] - q[0]);
      } else {
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
      }
      out += 3;
    }
  }

  z_stream& z = z_->z;
  deflateReset(&z);
  png_.assign({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'});
  std::vector<std::uint8_t> ihdr;
  Put32(ihdr, static_cast<std::uint32_t>(width));
  Put32(ihdr, static_cast<std::uint32_t>(height));
  // 8 bits, RGB or palette, deflate, adaptive filters, no interlace.
  ihdr.insert(ihdr.end(), {8, static_cast<std::uint8_t>(indexed ? 3 : 2), 0, 0, 0});
  Chunk(png_, "IHDR", ihdr.data(), ihdr.size());
  if (indexed) {
    Chunk(png_, "PLTE", plte_.data(), plte_.size());
  }
  // The IDAT chunk is compressed in place after its length and type, which are filled in after.
  const std::size_t lengthAt = png_.size();
  const std::size_t bound = deflateBound(&z, static_cast<uLong>(filtered_.size()));
  png_.resize(lengthAt + 8 + bound);
  std::memcpy(png_.data() + lengthAt + 4, "IDAT", 4);
  z.next_in = filtered_.data();
  z.avail_in = static_cast<uInt>(filtered_.size());
  z.next_out = png_.data() + lengthAt + 8;
  z.avail_out = static_cast<uInt>(bound);
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) {
    throw std::runtime_error("cannot compress a PNG picture");
  }
  const std::size_t idatSize = bound - z.avail_out;
  png_.resize(lengthAt + 8 + idatSize);
  const auto size32 = static_cast<std::uint32_t>(idatSize);
  png_[lengthAt] = static_cast<std::uint8_t>(size32 >> 24);
  png_[lengthAt + 1] = static_cast<std::uint8_t>(size32 >> 16);
  png_[lengthAt + 2] = static_cast<std::uint8_t>(size32 >> 8);
  png_[lengthAt + 3] = static_cast<std::uint8_t>(size32);
  Put32(png_, static_cast<std::uint32_t>(
                  crc32(0L, png_.data() + lengthAt + 4, static_cast<uInt>(idatSize + 4))));
  Chunk(png_, "IEND", nullptr, 0);
  return png_;
}

std::vector<std::uint8_t> EncodePngRgb32(const std::uint8_t* pixels, int width, int height,
                                         std::size_t strideBytes) {
  PngEncoder encoder;
  return encoder.Encode(pixels, width, height, strideBytes);
}

}  // namespace vrd
