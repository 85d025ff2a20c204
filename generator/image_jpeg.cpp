#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// libjpeg's headers need size_t and FILE declared first.
// clang-format off
#include <csetjmp>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "generator/image_codecs.h"
#include "generator/image_color.h"

namespace rukt::generator {
namespace codecs {
namespace {

// ---- Headers ---------------------------------------------------------------------------

bool IsJpegFrameMarker(unsigned marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

std::optional<ImageHeader> ParseJpegHeader(std::span<const std::uint8_t> data) {
  ImageHeader header;
  header.format = ImageFormat::kJpeg;
  std::size_t pos = 2;
  bool seen_exif = false;  // the first EXIF segment is the camera's
  while (pos + 4 <= data.size()) {
    if (data[pos] != 0xFF) {  // stray bytes between segments: libjpeg skips them too
      ++pos;
      continue;
    }
    unsigned marker = data[pos + 1];
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      pos += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame before the scan
    std::size_t length = ReadBE16(&data[pos + 2]);
    if (length < 2) return std::nullopt;
    std::size_t body = pos + 4;
    std::size_t end = pos + 2 + length;
    if (IsJpegFrameMarker(marker)) {
      if (body + 5 > data.size()) return std::nullopt;
      header.stored.height = static_cast<int>(ReadBE16(&data[body + 1]));
      header.stored.width = static_cast<int>(ReadBE16(&data[body + 3]));
      return header;
    }
    if (marker == 0xE1 && !seen_exif && end <= data.size() && length >= 8 &&
        std::memcmp(&data[body], "Exif\0\0", 6) == 0) {
      ExifFacts exif = ReadExif(data.subspan(body, end - body));
      header.orientation = exif.orientation;
      header.captured = exif.captured;
      seen_exif = true;
    }
    pos = end;
  }
  return std::nullopt;
}

namespace {

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JpegFail(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

// A truncated file is only a warning to libjpeg, which fills the rest with grey; here it
// is a fault like any other.
void JpegMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) JpegFail(cinfo);
  if (level < 0) ++cinfo->err->num_warnings;
}

int PickJpegDenominator(Size stored, Size need) {
  for (int denominator : {8, 4, 2}) {
    int w = (stored.width + denominator - 1) / denominator;
    int h = (stored.height + denominator - 1) / denominator;
    if (w >= need.width && h >= need.height) return denominator;
  }
  return 1;
}

void CmykToRgb(const std::uint8_t* cmyk, std::uint8_t* rgb, int pixels, bool inverted) {
  for (int i = 0; i < pixels; ++i, cmyk += 4, rgb += 3) {
    unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
    for (int c = 0; c < 3; ++c) {
      unsigned v = inverted ? cmyk[c] : 255u - cmyk[c];
      rgb[c] = static_cast<std::uint8_t>((v * k + 127) / 255);
    }
  }
}

// Feeds libjpeg from a ByteSource. At the end it stops with the same warning as libjpeg's
// own sources, which JpegMessage turns into a failure.
struct JpegSource {
  jpeg_source_mgr manager;
  ByteSource* bytes;
};

void JpegInitSource(j_decompress_ptr) {}
void JpegTermSource(j_decompress_ptr) {}

boolean JpegFillInput(j_decompress_ptr cinfo) {
  auto* source = reinterpret_cast<JpegSource*>(cinfo->src);
  auto chunk = source->bytes->Next(std::numeric_limits<std::size_t>::max());
  if (chunk.empty()) {
    static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->manager.next_input_byte = kEnd;
    source->manager.bytes_in_buffer = 2;
    return TRUE;
  }
  source->manager.next_input_byte = chunk.data();
  source->manager.bytes_in_buffer = chunk.size();
  return TRUE;
}

void JpegSkipInput(j_decompress_ptr cinfo, long count) {
  auto* source = reinterpret_cast<JpegSource*>(cinfo->src);
  if (count <= 0) return;
  auto left = static_cast<std::size_t>(count);
  while (left > source->manager.bytes_in_buffer) {
    left -= source->manager.bytes_in_buffer;
    JpegFillInput(cinfo);
  }
  source->manager.next_input_byte += left;
  source->manager.bytes_in_buffer -= left;
}

// Built messages are copied first, so that no string is left behind by the jump.
void JpegSetMessage(j_common_ptr cinfo, const std::string& message) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  std::snprintf(errors->message, sizeof errors->message, "%s", message.c_str());
}

[[noreturn]] void JpegJump(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
}

// Every scan walks the whole coefficient buffer, so a file of many empty scans costs
// seconds without a cap.
void JpegCountScans(j_common_ptr cinfo) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (decompress->input_scan_number > kMaxJpegScans) {
    JpegSetMessage(cinfo, "JPEG of more than " + std::to_string(kMaxJpegScans) + " scans");
    JpegJump(cinfo);
  }
}

// What libjpeg allocates itself: a coefficient buffer for the whole image when the data
// comes in several scans, and row buffers.
std::uint64_t JpegLibraryBytes(const jpeg_decompress_struct& cinfo) {
  std::uint64_t bytes = (8u << 20) + std::uint64_t{cinfo.image_width} * 64 *
                                         static_cast<unsigned>(cinfo.num_components);
  if (cinfo.progressive_mode || cinfo.comps_in_scan < cinfo.num_components) {
    for (int c = 0; c < cinfo.num_components; ++c) {
      const jpeg_component_info& comp = cinfo.comp_info[c];
      auto round_up = [](std::uint64_t n, int m) {
        auto step = static_cast<std::uint64_t>(std::max(m, 1));
        return (n + step - 1) / step * step;
      };
      bytes += round_up(comp.width_in_blocks, comp.h_samp_factor) *
               round_up(comp.height_in_blocks, comp.v_samp_factor) * sizeof(JBLOCK);
    }
  }
  return bytes;
}

// Allocated after setjmp, so reached through a pointer that survives the jump.
struct JpegWork {
  std::vector<std::uint8_t> profile;
  std::vector<std::uint8_t> cmyk_row;
  ToSrgb to_srgb;
};

// The embedded ICC profile, from the APP2 markers kept while reading the header.
std::vector<std::uint8_t> JpegProfile(j_decompress_ptr cinfo) {
  JOCTET* data = nullptr;
  unsigned int length = 0;
  if (!jpeg_read_icc_profile(cinfo, &data, &length)) return {};
  std::vector<std::uint8_t> profile;
  try {
    profile.assign(data, data + length);
  } catch (...) {
    std::free(data);
    throw;
  }
  std::free(data);
  return profile;
}

}  // namespace

bool DecodeJpeg(ByteSource& bytes, const NeedFunction& need, MemoryBudget& budget, Decoded* out,
                std::string* error, RowTaker* taker, Scratch* row_scratch) {
  jpeg_decompress_struct cinfo;
  JpegErrors errors;
  cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegFail;
  errors.manager.emit_message = JpegMessage;
  errors.message[0] = '\0';
  jpeg_progress_mgr progress{};
  progress.progress_monitor = JpegCountScans;
  // Changes after setjmp and is read after longjmp, hence volatile.
  JpegWork* volatile work = nullptr;
  if (setjmp(errors.jump)) {
    delete work;
    jpeg_destroy_decompress(&cinfo);
    *error = errors.message;
    return false;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.progress = &progress;
  JpegSource source{};
  source.bytes = &bytes;
  source.manager.init_source = JpegInitSource;
  source.manager.fill_input_buffer = JpegFillInput;
  source.manager.skip_input_data = JpegSkipInput;
  source.manager.resync_to_restart = jpeg_resync_to_restart;
  source.manager.term_source = JpegTermSource;
  cinfo.src = &source.manager;
  jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);
  Size stored{static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height)};
  out->header.stored = stored;
  Size target = NeededSize(need, stored, out->header.orientation);
  int denominator = PickJpegDenominator(stored, target);
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned>(denominator);
  bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_calc_output_dimensions(&cinfo);
  auto* common = reinterpret_cast<j_common_ptr>(&cinfo);
  if (TooLarge(cinfo.output_width, cinfo.output_height)) {
    JpegSetMessage(common, TooLargeMessage(cinfo.output_width, cinfo.output_height));
    JpegJump(common);
  }
  Size output{static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height)};
  try {
    work = new JpegWork;
    work->profile = JpegProfile(&cinfo);
  } catch (...) {
    delete work;
    jpeg_destroy_decompress(&cinfo);
    throw;
  }
  std::uint64_t library = JpegLibraryBytes(cinfo);
  std::uint64_t pixels = 0;
  try {
    pixels = taker ? std::uint64_t{cinfo.output_width} * 3 + taker->Plan(out->header, output)
                   : std::uint64_t{cinfo.output_width} * cinfo.output_height * 3 +
                         AfterDecodeBytes(output, 3, target);
  } catch (...) {
    delete work;
    jpeg_destroy_decompress(&cinfo);
    throw;
  }
  std::uint64_t wanted =
      library + pixels +
      (work->profile.empty() ? 0
                             : ColorTransformBytes(work->profile.size()) + work->profile.size());
  if (auto lease = budget.Reserve(wanted)) {
    out->lease = std::move(*lease);
  } else {
    JpegSetMessage(common, NeedsTooMuchMemoryMessage(wanted, budget));
  }
  if (out->lease.bytes() == 0) JpegJump(common);
  // libjpeg refuses rather than exceeds this when it sizes its whole-image buffers.
  cinfo.mem->max_memory_to_use = static_cast<long>(library);
  jpeg_start_decompress(&cinfo);
  Image& image = out->image;
  image.width = output.width;
  image.height = output.height;
  image.channels = 3;
  std::uint8_t* taken_row = nullptr;
  try {
    if (taker) {
      taken_row = row_scratch->Get(std::size_t{cinfo.output_width} * 3);
      taker->Begin();
    } else {
      image.pixels.assign(std::size_t{cinfo.output_width} * cinfo.output_height * 3, 0);
    }
    if (cmyk) work->cmyk_row.resize(std::size_t{cinfo.output_width} * 4);
    if (!work->profile.empty()) {
      // Adobe's CMYK is stored inverted, as the plain formula below takes it too.
      PixelLayout layout = !cmyk                    ? PixelLayout::kRgb
                           : cinfo.saw_Adobe_marker ? PixelLayout::kInvertedCmyk
                                                    : PixelLayout::kCmyk;
      work->to_srgb = ToSrgb(work->profile, layout);
      work->profile = {};
    }
  } catch (...) {
    delete work;
    jpeg_destroy_decompress(&cinfo);
    throw;
  }
  if (work->to_srgb.too_large()) {
    JpegSetMessage(common, kProfileTooLargeMessage);
    JpegJump(common);
  }
  const ToSrgb& to_srgb = work->to_srgb;
  while (cinfo.output_scanline < cinfo.output_height) {
    std::uint8_t* row =
        taker ? taken_row
              : &image.pixels[std::size_t{cinfo.output_scanline} * cinfo.output_width * 3];
    if (cmyk) {
      JSAMPROW rows[1] = {work->cmyk_row.data()};
      jpeg_read_scanlines(&cinfo, rows, 1);
      if (to_srgb) {
        to_srgb.Convert(work->cmyk_row.data(), row, image.width);
      } else {
        CmykToRgb(work->cmyk_row.data(), row, image.width, cinfo.saw_Adobe_marker);
      }
    } else {
      JSAMPROW rows[1] = {row};
      jpeg_read_scanlines(&cinfo, rows, 1);
      to_srgb.Convert(row, row, image.width);
    }
    if (taker) {
      try {
        taker->AddRow(row);
      } catch (...) {
        delete work;
        jpeg_destroy_decompress(&cinfo);
        throw;
      }
    }
  }
  if (taker) image = Image{};
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  delete work;
  return true;
}

}  // namespace codecs

// ---- Encoding --------------------------------------------------------------------------

struct JpegRowEncoder::State {
  jpeg_compress_struct cinfo;
  codecs::JpegErrors errors;
  jpeg_destination_mgr destination{};
  std::string written;
  bool created = false;
  bool failed = false;
};

namespace {

// libjpeg writes into the string, which grows as the file does; a failed allocation ends
// the encode as libjpeg's own errors do.
constexpr std::size_t kEncodeChunk = 64 * 1024;

std::string& Written(j_compress_ptr cinfo) {
  return *static_cast<std::string*>(cinfo->client_data);
}

// The jump is made outside the handler, which a jump must not leave.
void ResizeWritten(j_compress_ptr cinfo, std::string& written, std::size_t size) {
  bool failed = false;
  try {
    written.resize(size);
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  if (failed) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
}

void StartWriting(j_compress_ptr cinfo) {
  std::string& written = Written(cinfo);
  ResizeWritten(cinfo, written, kEncodeChunk);
  cinfo->dest->next_output_byte = reinterpret_cast<JOCTET*>(written.data());
  cinfo->dest->free_in_buffer = written.size();
}

boolean GrowWritten(j_compress_ptr cinfo) {
  std::string& written = Written(cinfo);
  const std::size_t used = written.size();
  ResizeWritten(cinfo, written, used * 2);
  cinfo->dest->next_output_byte = reinterpret_cast<JOCTET*>(written.data() + used);
  cinfo->dest->free_in_buffer = written.size() - used;
  return TRUE;
}

void EndWriting(j_compress_ptr cinfo) {
  std::string& written = Written(cinfo);
  written.resize(written.size() - cinfo->dest->free_in_buffer);
}

}  // namespace

JpegRowEncoder::JpegRowEncoder(Size size, int quality, std::string_view comment)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  if (size.width <= 0 || size.height <= 0) {
    s.failed = true;
    return;
  }
  s.cinfo.err = jpeg_std_error(&s.errors.manager);
  s.errors.manager.error_exit = codecs::JpegFail;
  if (setjmp(s.errors.jump)) {
    s.failed = true;
    return;
  }
  jpeg_create_compress(&s.cinfo);
  s.created = true;
  s.cinfo.client_data = &s.written;
  s.destination.init_destination = StartWriting;
  s.destination.empty_output_buffer = GrowWritten;
  s.destination.term_destination = EndWriting;
  s.cinfo.dest = &s.destination;
  s.cinfo.image_width = static_cast<JDIMENSION>(size.width);
  s.cinfo.image_height = static_cast<JDIMENSION>(size.height);
  s.cinfo.input_components = 3;
  s.cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&s.cinfo);
  jpeg_set_quality(&s.cinfo, quality, TRUE);
  // The standard tables, optimised afterwards: libjpeg's own optimisation would hold every
  // coefficient of the image until the end.
  s.cinfo.optimize_coding = FALSE;
  jpeg_start_compress(&s.cinfo, TRUE);
  if (!comment.empty() && comment.size() <= 60000) {
    jpeg_write_marker(&s.cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(comment.data()),
                      static_cast<unsigned>(comment.size()));
  }
}

JpegRowEncoder::~JpegRowEncoder() {
  if (state_->created) jpeg_destroy_compress(&state_->cinfo);
}

void JpegRowEncoder::AddRow(const std::uint8_t* row) {
  State& s = *state_;
  if (s.failed || s.cinfo.next_scanline >= s.cinfo.image_height) return;
  if (setjmp(s.errors.jump)) {
    s.failed = true;
    return;
  }
  JSAMPROW rows[1] = {const_cast<JSAMPLE*>(row)};
  jpeg_write_scanlines(&s.cinfo, rows, 1);
}

namespace {

// Apart from Finish, so that no string lives in the frame libjpeg's errors jump back to.
bool FinishCompress(jpeg_compress_struct& cinfo, std::jmp_buf& jump) {
  if (setjmp(jump)) return false;
  jpeg_finish_compress(&cinfo);
  return true;
}

}  // namespace

std::string JpegRowEncoder::Finish() {
  State& s = *state_;
  if (s.failed || s.cinfo.next_scanline < s.cinfo.image_height) return {};
  if (!FinishCompress(s.cinfo, s.errors.jump)) {
    s.failed = true;
    return {};
  }
  std::string optimised = codecs::OptimiseJpegHuffman(s.written);
  s.written = std::string();
  return optimised;
}

std::uint64_t JpegRowEncoder::WorkingBytes(Size size) {
  // libjpeg's rows of blocks, and the file twice (as written, then optimised), which is
  // below a byte a pixel at the quality used here.
  const std::uint64_t area =
      std::uint64_t{static_cast<unsigned>(size.width)} * static_cast<unsigned>(size.height);
  return std::uint64_t{static_cast<unsigned>(size.width)} * 16 * 3 * 4 + area * 2 + (1u << 20);
}

std::string EncodeJpeg(const Image& image, int quality, std::string_view comment) {
  if (image.channels != 3 || image.width <= 0 || image.height <= 0) return {};
  JpegRowEncoder encoder({image.width, image.height}, quality, comment);
  const std::size_t stride = std::size_t{static_cast<unsigned>(image.width)} * 3;
  for (int y = 0; y < image.height; ++y) {
    encoder.AddRow(&image.pixels[static_cast<std::size_t>(y) * stride]);
  }
  return encoder.Finish();
}

}  // namespace rukt::generator
