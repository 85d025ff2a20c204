// Makes the benchmark's inputs: deterministic, photo-like JPEGs (smooth light, soft shapes,
// texture and grain, so they code like camera pictures), or many small files.
//
//   ruk_bench_photos photos DIR COUNT WIDTH HEIGHT
//   ruk_bench_photos files DIR COUNT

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

void MakePhoto(const std::string& path, int index, int width, int height) {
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
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    std::perror(path.c_str());
    std::exit(1);
  }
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
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(file);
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
  if (mode != "photos" || argc != 6) {
    std::fprintf(stderr, "usage: %s photos DIR COUNT WIDTH HEIGHT\n       %s files DIR COUNT\n",
                 argv[0], argv[0]);
    return 2;
  }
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
        std::snprintf(name, sizeof name, "/photo%03d.jpg", i);
        MakePhoto(dir + name, i, width, height);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  return 0;
}
