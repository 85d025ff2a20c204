// Makes the benchmark's inputs: deterministic, photo-like JPEGs, PNGs or WebPs (smooth
// light, soft shapes, texture and grain, so they code like camera pictures), many small
// files, folders of hostile images (COUNT of each kind, a folder per kind), or small JPEGs
// whose colour profiles declare tables of half a gigabyte.
//
//   ruk_bench_photos photos DIR COUNT WIDTH HEIGHT [jpg|png|webp]
//   ruk_bench_photos files DIR COUNT
//   ruk_bench_photos hostile DIR COUNT
//   ruk_bench_photos profiles DIR COUNT

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// clang-format off
#include <jpeglib.h>  // after <cstdio> and <cstddef>, which it needs
// clang-format on
#include <png.h>
#include <webp/encode.h>

#include <filesystem>
#include <functional>

#include "generator/hostile_images.h"

namespace {

struct Random {
  std::uint64_t state;
  std::uint64_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
};

// A coarse random grid, read back with bilinear interpolation: cheap smooth variation.
class Field {
 public:
  Field(Random& random, int width, int height, int cell) : cell_(cell) {
    columns_ = width / cell + 2;
    rows_ = height / cell + 2;
    values_.resize(static_cast<std::size_t>(columns_ * rows_));
    for (float& v : values_) v = static_cast<float>(random.Unit() * 2 - 1);
  }
  float At(int x, int y) const {
    float fx = static_cast<float>(x) / cell_;
    float fy = static_cast<float>(y) / cell_;
    int ix = static_cast<int>(fx);
    int iy = static_cast<int>(fy);
    float tx = fx - ix;
    float ty = fy - iy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto v = [&](int cx, int cy) { return values_[static_cast<std::size_t>(cy * columns_ + cx)]; };
    float top = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * tx;
    float bottom = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
  }

 private:
  int cell_;
  int columns_;
  int rows_;
  std::vector<float> values_;
};

struct Blob {
  float x, y, radius, r, g, b;
};

// Rows of photo `index`, top to bottom.
void PhotoRows(int index, int width, int height,
               const std::function<void(const std::uint8_t*)>& sink) {
  Random random{0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(index + 1)};
  float top[3], bottom[3];
  for (int c = 0; c < 3; ++c) {
    top[c] = static_cast<float>(60 + random.Unit() * 180);
    bottom[c] = static_cast<float>(20 + random.Unit() * 140);
  }
  std::vector<Blob> blobs(12);
  for (Blob& b : blobs) {
    b = {static_cast<float>(random.Unit() * width),    static_cast<float>(random.Unit() * height),
         static_cast<float>(80 + random.Unit() * 500), static_cast<float>(random.Unit() * 255),
         static_cast<float>(random.Unit() * 255),      static_cast<float>(random.Unit() * 255)};
  }
  Field light(random, width, height, 400);
  Field texture(random, width, height, 24);
  Field detail(random, width, height, 5);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
  Random grain{static_cast<std::uint64_t>(index) * 7919 + 17};
  for (int y = 0; y < height; ++y) {
    float t = static_cast<float>(y) / height;
    for (int x = 0; x < width; ++x) {
      float l = 1.0f + 0.35f * light.At(x, y);
      float tex = 18.0f * texture.At(x, y) + 9.0f * detail.At(x, y);
      float px[3];
      for (int c = 0; c < 3; ++c) px[c] = top[c] + (bottom[c] - top[c]) * t;
      for (const Blob& b : blobs) {
        float dx = x - b.x;
        float dy = y - b.y;
        float d2 = (dx * dx + dy * dy) / (b.radius * b.radius);
        if (d2 < 1.0f) {
          float w = (1.0f - d2) * (1.0f - d2) * 0.8f;
          px[0] += (b.r - px[0]) * w;
          px[1] += (b.g - px[1]) * w;
          px[2] += (b.b - px[2]) * w;
        }
      }
      float g = static_cast<float>(grain.Next() & 15) - 7.5f;
      for (int c = 0; c < 3; ++c) {
        float v = px[c] * l + tex + g;
        row[static_cast<std::size_t>(x * 3 + c)] =
            static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
      }
    }
    sink(row.data());
  }
}

[[noreturn]] void Fail(const std::string& path) {
  std::perror(path.c_str());
  std::exit(1);
}

void WriteFile(const std::string& path, const void* data, std::size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) Fail(path);
}

void MakeJpegPhoto(const std::string& path, int index, int width, int height) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) Fail(path);
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  PhotoRows(index, width, height, [&](const std::uint8_t* row) {
    JSAMPROW rows[1] = {const_cast<JSAMPLE*>(row)};
    jpeg_write_scanlines(&cinfo, rows, 1);
  });
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(file);
}

std::vector<std::uint8_t> PhotoPixels(int index, int width, int height) {
  std::vector<std::uint8_t> pixels;
  pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  PhotoRows(index, width, height, [&](const std::uint8_t* row) {
    pixels.insert(pixels.end(), row, row + static_cast<std::size_t>(width) * 3);
  });
  return pixels;
}

void MakePngPhoto(const std::string& path, int index, int width, int height) {
  std::vector<std::uint8_t> pixels = PhotoPixels(index, width, height);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, nullptr)) Fail(path);
}

void MakeWebpPhoto(const std::string& path, int index, int width, int height) {
  std::vector<std::uint8_t> pixels = PhotoPixels(index, width, height);
  std::uint8_t* out = nullptr;
  std::size_t size = WebPEncodeRGB(pixels.data(), width, height, width * 3, 85, &out);
  if (size == 0) Fail(path);
  WriteFile(path, out, size);
  WebPFree(out);
}

void MakePhoto(const std::string& path, int index, int width, int height,
               const std::string& format) {
  if (format == "png") return MakePngPhoto(path, index, width, height);
  if (format == "webp") return MakeWebpPhoto(path, index, width, height);
  MakeJpegPhoto(path, index, width, height);
}

// A folder per kind of bomb, `count` files in each.
void MakeHostile(const std::string& dir, int count) {
  using namespace rukt::generator::testing;
  auto folder = [&](const std::string& kind) {
    std::string path = dir + "/" + kind;
    std::filesystem::create_directories(path);
    return path;
  };
  auto copies = [&](const std::string& kind, const std::string& extension,
                    const std::string& bytes) {
    std::string path = folder(kind);
    for (int i = 0; i < count; ++i) {
      WriteFile(path + "/" + kind + std::to_string(i) + extension, bytes.data(), bytes.size());
    }
  };
  copies("progressive", ".jpg", ProgressiveJpeg(39000, 39000));
  copies("scans", ".jpg", ProgressiveJpeg(8000, 8000, 1000));
  copies("screen", ".gif", ScreenGif(10000, 10000));
  // Lossless WebP of one colour: a few KB that decode into a whole frame.
  {
    const int side = 9000;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side * 3, 90);
    std::uint8_t* out = nullptr;
    std::size_t size = WebPEncodeLosslessRGB(pixels.data(), side, side, side * 3, &out);
    if (size == 0) Fail("lossless WebP");
    copies("lossless", ".webp", std::string(reinterpret_cast<const char*>(out), size));
    WebPFree(out);
  }
  // Sparse files of 1 GB that start like a PNG.
  std::string path = folder("sparse");
  std::string start = std::string("\x89PNG\r\n\x1a\n", 8);
  for (int i = 0; i < count; ++i) {
    std::string name = path + "/sparse" + std::to_string(i) + ".png";
    WriteFile(name, start.data(), start.size());
    std::filesystem::resize_file(name, std::uintmax_t{1} << 30);
  }
}

void MakeProfiles(const std::string& dir, int count) {
  using namespace rukt::generator::testing;
  const std::string jpeg = JpegWithIccProfile(HugeTableProfile());
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/profile%02d.jpg", i);
    WriteFile(dir + name, jpeg.data(), jpeg.size());
  }
}

void MakeFiles(const std::string& dir, int count) {
  for (int i = 0; i < count; ++i) {
    // A mix of the standard types; a few .htm files make the generator look for its mark.
    const char* extension = i % 10 == 0 ? ".htm" : ".txt";
    std::string path = dir + "/file" + std::to_string(i) + extension;
    std::ofstream out(path, std::ios::binary);
    out << "<p>small file " << i << "</p>\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "files" && argc == 4) {
    MakeFiles(argv[2], std::atoi(argv[3]));
    return 0;
  }
  if (mode == "hostile" && argc == 4) {
    MakeHostile(argv[2], std::atoi(argv[3]));
    return 0;
  }
  if (mode == "profiles" && argc == 4) {
    MakeProfiles(argv[2], std::atoi(argv[3]));
    return 0;
  }
  if (mode != "photos" || argc < 6 || argc > 7) {
    std::fprintf(stderr,
                 "usage: %s photos DIR COUNT WIDTH HEIGHT [jpg|png|webp]\n"
                 "       %s files DIR COUNT\n       %s hostile DIR COUNT\n"
                 "       %s profiles DIR COUNT\n",
                 argv[0], argv[0], argv[0], argv[0]);
    return 2;
  }
  std::string format = argc == 7 ? argv[6] : "jpg";
  std::string dir = argv[2];
  int count = std::atoi(argv[3]);
  int width = std::atoi(argv[4]);
  int height = std::atoi(argv[5]);
  std::atomic<int> next{0};
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) {
    threads.emplace_back([&] {
      for (int i = next++; i < count; i = next++) {
        char name[32];
        std::snprintf(name, sizeof name, "/photo%03d.%s", i, format.c_str());
        MakePhoto(dir + name, i, width, height, format);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  return 0;
}
