#include "colour_images.h"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

// clang-format off
#include <csetjmp>
#include <jpeglib.h>
// clang-format on

namespace rukt::generator::testing {
namespace {

std::string Saved(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  EXPECT_TRUE(cmsSaveProfileToMem(profile, nullptr, &size));
  std::string bytes(size, '\0');
  EXPECT_TRUE(cmsSaveProfileToMem(profile, bytes.data(), &size));
  cmsCloseProfile(profile);
  return bytes;
}

// CMYK to Lab through darkened plain inks: ((1 - c)(1 - k))^1.6 per channel in sRGB.
int SampleCmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  auto to_lab = static_cast<cmsHTRANSFORM>(cargo);
  double rgb[3];
  double k = in[3] / 65535.0;
  for (int c = 0; c < 3; ++c) rgb[c] = std::pow((1 - in[c] / 65535.0) * (1 - k), 1.6);
  cmsCIELab lab;
  cmsDoTransform(to_lab, rgb, &lab, 1);
  cmsFloat2LabEncoded(out, &lab);
  return 1;
}

void WriteJpeg(j_compress_ptr cinfo, const std::uint8_t* pixels, int components,
               const std::string& profile) {
  jpeg_start_compress(cinfo, TRUE);
  if (!profile.empty()) {
    jpeg_write_icc_profile(cinfo, reinterpret_cast<const JOCTET*>(profile.data()),
                           static_cast<unsigned>(profile.size()));
  }
  std::size_t stride = std::size_t{cinfo->image_width} * static_cast<unsigned>(components);
  while (cinfo->next_scanline < cinfo->image_height) {
    JSAMPROW row[1] = {const_cast<JSAMPLE*>(pixels + cinfo->next_scanline * stride)};
    jpeg_write_scanlines(cinfo, row, 1);
  }
  jpeg_finish_compress(cinfo);
}

template <class Setup>
std::string Jpeg(int width, int height, J_COLOR_SPACE space, int components,
                 const std::uint8_t* pixels, const std::string& profile, Setup setup) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  for (int c = 0; c < cinfo.num_components; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  setup(cinfo);
  WriteJpeg(&cinfo, pixels, components, profile);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

}  // namespace

std::string AdobeRgbProfile() {
  cmsCIExyY white = {0.3127, 0.3290, 1.0};
  cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 563.0 / 256.0);
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(gamma);
  return Saved(profile);
}

std::string CmykProfile() {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM to_lab =
      cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(profile, 4.3);
  cmsSetDeviceClass(profile, cmsSigOutputClass);
  cmsSetColorSpace(profile, cmsSigCmykData);
  cmsSetPCS(profile, cmsSigLabData);
  cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
  cmsStage* grid = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
  cmsStageSampleCLut16bit(grid, SampleCmyk, to_lab, 0);
  // Identity curves around the grid: the form of AToB tags that profiles can store.
  cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
  cmsPipelineInsertStage(pipeline, cmsAT_END, grid);
  cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
  cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
  cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  cmsPipelineFree(pipeline);
  cmsDeleteTransform(to_lab);
  cmsCloseProfile(srgb);
  cmsCloseProfile(lab);
  return Saved(profile);
}

Image Patches(const std::vector<Rgb>& colours, int side) {
  Image image{side * static_cast<int>(colours.size()), side, 3, {}};
  image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(side) * 3);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb& colour = colours[static_cast<std::size_t>(x / side)];
      std::copy(colour.begin(), colour.end(),
                &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 3]);
    }
  }
  return image;
}

std::vector<std::uint8_t> InkPatches(const std::vector<Ink>& inks, int side, bool inverted) {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < side; ++y) {
    for (const Ink& ink : inks) {
      for (int x = 0; x < side; ++x) {
        for (std::uint8_t v : ink) pixels.push_back(inverted ? 255 - v : v);
      }
    }
  }
  return pixels;
}

Rgb PatchCentre(const Image& image, int index, int side) {
  int x = index * side + side / 2;
  int y = side / 2;
  const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) *
                                        static_cast<std::size_t>(image.channels)];
  return {p[0], p[1], p[2]};
}

std::string JpegWithProfile(const Image& image, const std::string& profile) {
  return Jpeg(image.width, image.height, JCS_RGB, 3, image.pixels.data(), profile,
              [](jpeg_compress_struct&) {});
}

std::string CmykJpeg(int width, int height, const std::vector<std::uint8_t>& cmyk, bool adobe,
                     const std::string& profile) {
  return Jpeg(width, height, JCS_CMYK, 4, cmyk.data(), profile,
              [adobe](jpeg_compress_struct& cinfo) { cinfo.write_Adobe_marker = adobe; });
}

std::string PngWithProfile(const Image& image, const std::string& profile) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t length) {
        static_cast<std::string*>(png_get_io_ptr(p))
            ->append(reinterpret_cast<const char*>(data), length);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8,
               image.channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_iCCP(png, info, "made here", PNG_COMPRESSION_TYPE_BASE,
               reinterpret_cast<png_const_bytep>(profile.data()),
               static_cast<png_uint_32>(profile.size()));
  png_write_info(png, info);
  std::size_t stride = static_cast<std::size_t>(image.width) * image.channels;
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, &image.pixels[static_cast<std::size_t>(y) * stride]);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace rukt::generator::testing
