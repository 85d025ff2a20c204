#pragma once
// Small files that declare far more work than they hold: the inputs of the image limit
// tests and of the load benchmark.

#include <cstdint>
#include <string>

namespace rukt::generator::testing {

// A greyscale progressive JPEG whose frame header declares `width` x `height`, coded for a
// small picture; its last scan is repeated `extra_scans` times.
std::string ProgressiveJpeg(int width, int height, int extra_scans = 0, int coded_size = 16);

// A GIF of a `screen_width` x `screen_height` screen holding one frame of the given size,
// all of one colour. A 1x1 frame on a 10000x10000 screen is 35 bytes.
std::string ScreenGif(int screen_width, int screen_height, int frame_width = 1,
                      int frame_height = 1);

// The start of an interlaced 8-bit RGBA PNG of the given size: its header and the first
// bytes of its data, enough for a decoder to size the whole frame an interlaced image needs.
std::string InterlacedPngStart(std::uint32_t width, std::uint32_t height);

// An RGB input profile of under 500 bytes whose one table declares 255 points a side and
// 15 outputs (about 500 MB of 16-bit entries) and holds none of them.
std::string HugeTableProfile();

// A small RGB JPEG that carries `profile`.
std::string JpegWithIccProfile(const std::string& profile);

}  // namespace rukt::generator::testing
