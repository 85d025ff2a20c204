/*
 * Decodes the first frame of a GIF to RGBA with giflib, and tells separately whether a second
 * frame follows. Both functions pull their bytes from a ByteSource through ReadGifBytes and walk
 * the file record by record. DecodeGif passes over what precedes the first image, reserves memory
 * for it, then paints the frame onto canvas rows that go straight to a RowReducer. The palette
 * index marked transparent is picked up on the way and used when painting.
 */
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "generator/image_codecs.h"

namespace rukt::generator::codecs {
namespace {

// A count short of `wanted` is how giflib learns that the data has ended; its calls then return
// GIF_ERROR.
int ReadGifBytes(GifFileType* gif, GifByteType* buffer, int wanted) {
  auto* source = static_cast<ByteSource*>(gif->UserData);
  return static_cast<int>(source->Read(buffer, static_cast<std::size_t>(std::max(wanted, 0))));
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};

}  // namespace

bool DecodeGif(ByteSource& source, const NeedFunction& need, MemoryBudget& budget, Decoded* out,
               std::string* error) {
  int code = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, ReadGifBytes, &code));
  // giflib has no text for codes it does not know, hence the fallback.
  auto fail = [&](int gif_error) {
    const char* text = GifErrorString(gif_error);
    *error = text ? text : "damaged GIF";
    return false;
  };
  if (!gif) return fail(code);
  int canvas_width = gif->SWidth;
  int canvas_height = gif->SHeight;
  int transparent = -1;
  for (int records = 0;; ++records) {
    if (records >= kMaxGifRecords) {
      *error = "GIF of more than " + std::to_string(kMaxGifRecords) + " blocks before its image";
      return false;
    }
    GifRecordType record;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return fail(gif->Error);
    if (record == TERMINATE_RECORD_TYPE) {
      *error = "GIF without an image";
      return false;
    }
    if (record == EXTENSION_RECORD_TYPE) {
      int ext_code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif.get(), &ext_code, &ext) == GIF_ERROR) return fail(gif->Error);
      // ext[0] is the block's length, the low bit of ext[1] says that a transparent colour is set,
      // and ext[4] is its index. A length of 4 is what makes ext[4] part of the block.
      if (ext_code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4 && (ext[1] & 1)) {
        transparent = ext[4];
      }
      // The remaining sub-blocks must be read up to the null that ends them, or the next record
      // would be looked for in the middle of this one.
      while (ext) {
        if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return fail(gif->Error);
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return fail(gif->Error);
    const GifImageDesc& frame = gif->Image;
    // A logical screen without a size takes that of the frame.
    if (canvas_width <= 0 || canvas_height <= 0) {
      canvas_width = frame.Width;
      canvas_height = frame.Height;
    }
    out->header.stored = {canvas_width, canvas_height};
    if (TooLarge(static_cast<std::uint64_t>(canvas_width),
                 static_cast<std::uint64_t>(canvas_height))) {
      *error = TooLargeMessage(static_cast<std::uint64_t>(canvas_width),
                               static_cast<std::uint64_t>(canvas_height));
      return false;
    }
    // Checked apart from the canvas, since a frame may be larger than the canvas it is placed on.
    if (TooLarge(static_cast<std::uint64_t>(std::max(frame.Width, 1)),
                 static_cast<std::uint64_t>(std::max(frame.Height, 1)))) {
      *error = "frame: " + TooLargeMessage(static_cast<std::uint64_t>(frame.Width),
                                           static_cast<std::uint64_t>(frame.Height));
      return false;
    }
    // The frame's own palette goes before the one shared by the file.
    const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colors) {
      *error = "GIF without colours";
      return false;
    }
    // The canvas goes to the reducer a row at a time; only an interlaced frame, whose rows
    // come in four passes, is held whole (as palette indices).
    Size canvas{canvas_width, canvas_height};
    Size target = NeededSize(need, canvas, 1);
    Size box = BoxSize(canvas, target);
    auto frame_width = static_cast<std::size_t>(std::max(frame.Width, 1));
    auto frame_height = static_cast<std::size_t>(std::max(frame.Height, 0));
    // One byte per index: a 100x50 frame holds 5000 bytes when interlaced, otherwise a single line
    // of 100.
    std::uint64_t held = frame.Interlace ? std::uint64_t{frame_width} * frame_height : frame_width;
    std::uint64_t wanted = held + std::uint64_t{static_cast<unsigned>(canvas_width)} * 4 +
                           RowReducer::WorkingBytes(box, 4) + AfterDecodeBytes(box, 4, target);
    auto lease = budget.Reserve(wanted);
    if (!lease) {
      *error = NeedsTooMuchMemoryMessage(wanted, budget);
      return false;
    }
    // Handed over before the buffers are allocated, so the reservation covers them and lasts as
    // long as the caller keeps the image.
    out->lease = std::move(*lease);
    std::vector<GifPixelType> lines(static_cast<std::size_t>(held));
    if (frame.Interlace) {
      // First row and step of the four passes. Ten rows arrive as 0 8, then 4, then 2 6, then 1 3
      // 5 7 9, and are stored at their final places.
      for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
        for (int y = start; y < frame.Height; y += step) {
          if (DGifGetLine(gif.get(), &lines[static_cast<std::size_t>(y) * frame_width],
                          frame.Width) == GIF_ERROR) {
            return fail(gif->Error);
          }
        }
      }
    }
    RowReducer reducer(canvas, box, 4);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(canvas_width) * 4);
    int next_line = 0;  // of a frame read line by line
    // Returns row y of the frame, or null when reading fails. Without interlacing the lines share
    // one buffer, so rows must be asked for in rising order and a result holds until the next line
    // is read.
    auto frame_line = [&](int y) -> const GifPixelType* {
      if (frame.Interlace) return &lines[static_cast<std::size_t>(y) * frame_width];
      for (; next_line <= y; ++next_line) {
        if (DGifGetLine(gif.get(), lines.data(), frame.Width) == GIF_ERROR) return nullptr;
      }
      return lines.data();
    };
    for (int canvas_y = 0; canvas_y < canvas_height; ++canvas_y) {
      // Clears the previous row to transparent black, which is what remains wherever the frame
      // paints nothing.
      std::fill(row.begin(), row.end(), 0);
      int y = canvas_y - frame.Top;
      if (y >= 0 && y < frame.Height) {
        const GifPixelType* line = frame_line(y);
        if (!line) return fail(gif->Error);
        for (int x = 0; x < frame.Width; ++x) {
          int canvas_x = frame.Left + x;
          int index = line[static_cast<std::size_t>(x)];
          // Pixels beyond the canvas, of the transparent index or without a palette entry are left
          // clear. With 16 colours, index 16 is already outside.
          if (canvas_x < 0 || canvas_x >= canvas_width || index == transparent ||
              index >= colors->ColorCount) {
            continue;
          }
          std::uint8_t* px = &row[static_cast<std::size_t>(canvas_x) * 4];
          const GifColorType& color = colors->Colors[index];
          px[0] = color.Red;
          px[1] = color.Green;
          px[2] = color.Blue;
          px[3] = 255;
        }
      }
      reducer.AddRow(row.data());
    }
    // Lines below the canvas are read as well, so that a damaged frame is one wherever it is.
    if (!frame.Interlace && frame.Height > 0 && !frame_line(frame.Height - 1)) {
      return fail(gif->Error);
    }
    out->image = reducer.Take();
    return true;
  }
}

bool GifHasSecondFrame(ByteSource& source) {
  int code = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, ReadGifBytes, &code));
  if (!gif) return false;
  int frames = 0;
  // The frames' data is walked block by block, never decompressed.
  for (int records = 0; records < kMaxGifRecords; ++records) {
    GifRecordType record;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return false;
    if (record == TERMINATE_RECORD_TYPE) return false;
    GifByteType* block = nullptr;
    if (record == EXTENSION_RECORD_TYPE) {
      int ext_code = 0;
      if (DGifGetExtension(gif.get(), &ext_code, &block) == GIF_ERROR) return false;
      while (block) {
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return false;
      }
    } else if (record == IMAGE_DESC_RECORD_TYPE) {
      // The second image descriptor settles the answer, so nothing of that frame's data is read.
      if (++frames == 2) return true;
      int code_size = 0;
      if (DGifGetImageDesc(gif.get()) == GIF_ERROR ||
          DGifGetCode(gif.get(), &code_size, &block) == GIF_ERROR) {
        return false;
      }
      // The compressed blocks have to be passed up to their end before the next record can be
      // read.
      while (block) {
        if (DGifGetCodeNext(gif.get(), &block) == GIF_ERROR) return false;
      }
    }
  }
  // Reached when the record limit runs out, which counts as not animated. Frames and extensions
  // both use up the limit here.
  return false;
}

}  // namespace rukt::generator::codecs
