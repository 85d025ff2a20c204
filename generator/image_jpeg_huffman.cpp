// Optimised Huffman tables for a JPEG written with the standard ones, made from the coded
// data alone. libjpeg can optimise its tables itself, but then keeps every coefficient of
// the image until the end, as much memory as the pixels; rewriting the codes afterwards
// needs only the file, and gives the very bytes libjpeg's own optimisation writes.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/image_codecs.h"

namespace rukt::generator::codecs {
namespace {

struct HuffmanTable {
  std::array<std::uint8_t, 17> bits{};  // bits[n]: the number of codes of n bits
  std::vector<std::uint8_t> values;
};

// Codes by symbol, and a decoder: the first nine bits look up most codes at once.
struct HuffmanCodes {
  static constexpr int kFastBits = 9;
  std::array<std::uint16_t, 256> code{};
  std::array<std::uint8_t, 256> length{};
  std::array<std::uint16_t, 1 << kFastBits> fast{};  // length << 8 | symbol; 0: longer
  std::array<std::int32_t, 18> max_code{};           // the last code of each length, or -1
  std::array<std::int32_t, 17> offset{};             // index in `values` minus the first code
  std::vector<std::uint8_t> values;
};

std::optional<HuffmanCodes> MakeCodes(const HuffmanTable& table) {
  HuffmanCodes codes;
  codes.values = table.values;
  std::uint32_t code = 0;
  std::size_t index = 0;
  for (int n = 1; n <= 16; ++n) {
    codes.offset[static_cast<std::size_t>(n)] =
        static_cast<std::int32_t>(index) - static_cast<std::int32_t>(code);
    for (int i = 0; i < table.bits[static_cast<std::size_t>(n)]; ++i, ++code, ++index) {
      if (index >= table.values.size() || code >= (1u << n)) return std::nullopt;
      std::uint8_t symbol = table.values[index];
      codes.code[symbol] = static_cast<std::uint16_t>(code);
      codes.length[symbol] = static_cast<std::uint8_t>(n);
      if (n <= HuffmanCodes::kFastBits) {
        const int spare = HuffmanCodes::kFastBits - n;
        for (std::uint32_t low = 0; low < (1u << spare); ++low) {
          codes.fast[(code << spare) | low] = static_cast<std::uint16_t>(n << 8 | symbol);
        }
      }
    }
    codes.max_code[static_cast<std::size_t>(n)] =
        table.bits[static_cast<std::size_t>(n)] ? static_cast<std::int32_t>(code) - 1 : -1;
    code <<= 1;
  }
  codes.max_code[17] = 0x7FFFFFFF;
  return codes;
}

// libjpeg's jpeg_gen_optimal_table, step for step, ties and all, so that the tables (and
// with them the file) come out as libjpeg's own optimisation makes them.
HuffmanTable OptimalTable(std::array<long, 257> freq) {
  constexpr int kMaxLength = 32;
  std::array<std::uint8_t, kMaxLength + 1> bits{};
  std::array<int, 257> codesize{};
  std::array<int, 257> others;
  others.fill(-1);
  freq[256] = 1;
  for (;;) {
    int c1 = -1;
    long v = 1000000000L;
    for (int i = 0; i <= 256; ++i) {
      if (freq[static_cast<std::size_t>(i)] && freq[static_cast<std::size_t>(i)] <= v) {
        v = freq[static_cast<std::size_t>(i)];
        c1 = i;
      }
    }
    int c2 = -1;
    v = 1000000000L;
    for (int i = 0; i <= 256; ++i) {
      if (freq[static_cast<std::size_t>(i)] && freq[static_cast<std::size_t>(i)] <= v && i != c1) {
        v = freq[static_cast<std::size_t>(i)];
        c2 = i;
      }
    }
    if (c2 < 0) break;
    freq[static_cast<std::size_t>(c1)] += freq[static_cast<std::size_t>(c2)];
    freq[static_cast<std::size_t>(c2)] = 0;
    ++codesize[static_cast<std::size_t>(c1)];
    while (others[static_cast<std::size_t>(c1)] >= 0) {
      c1 = others[static_cast<std::size_t>(c1)];
      ++codesize[static_cast<std::size_t>(c1)];
    }
    others[static_cast<std::size_t>(c1)] = c2;
    ++codesize[static_cast<std::size_t>(c2)];
    while (others[static_cast<std::size_t>(c2)] >= 0) {
      c2 = others[static_cast<std::size_t>(c2)];
      ++codesize[static_cast<std::size_t>(c2)];
    }
  }
  for (int size : codesize) {
    if (size) ++bits[static_cast<std::size_t>(std::min(size, kMaxLength))];
  }
  int i = kMaxLength;
  for (; i > 16; --i) {
    while (bits[static_cast<std::size_t>(i)] > 0) {
      int j = i - 2;
      while (bits[static_cast<std::size_t>(j)] == 0) --j;
      bits[static_cast<std::size_t>(i)] -= 2;
      ++bits[static_cast<std::size_t>(i - 1)];
      bits[static_cast<std::size_t>(j + 1)] += 2;
      --bits[static_cast<std::size_t>(j)];
    }
  }
  while (bits[static_cast<std::size_t>(i)] == 0) --i;
  --bits[static_cast<std::size_t>(i)];
  HuffmanTable table;
  std::memcpy(table.bits.data(), bits.data(), table.bits.size());
  for (int length = 1; length <= kMaxLength; ++length) {
    for (int symbol = 0; symbol <= 255; ++symbol) {
      if (codesize[static_cast<std::size_t>(symbol)] == length) {
        table.values.push_back(static_cast<std::uint8_t>(symbol));
      }
    }
  }
  return table;
}

// The coded data, its stuffed zero bytes taken out as it is read.
class BitReader {
 public:
  explicit BitReader(std::string_view data) : data_(data) {}
  std::uint32_t Peek(int count) {
    Fill(count);
    return static_cast<std::uint32_t>(buffer_ >> (have_ - count)) & ((1u << count) - 1);
  }
  void Skip(int count) { have_ -= count; }
  std::uint32_t Take(int count) {
    if (count == 0) return 0;
    std::uint32_t bits = Peek(count);
    Skip(count);
    return bits;
  }
  // True once a bit beyond the data has been taken.
  bool overrun() const { return have_ < invented_; }

 private:
  void Fill(int count) {
    if (have_ >= count) return;
    // Whole bytes up to the buffer's width, so that most reads find their bits held.
    while (have_ <= 56) {
      std::uint8_t byte = 0;
      if (pos_ < data_.size()) {
        byte = static_cast<std::uint8_t>(data_[pos_]);
        if (byte == 0xFF) {
          if (pos_ + 1 < data_.size() && data_[pos_ + 1] == '\0') {
            pos_ += 2;
          } else {
            byte = 0;  // a marker: the data has ended
            invented_ += 8;
          }
        } else {
          ++pos_;
        }
      } else {
        invented_ += 8;
      }
      buffer_ = (buffer_ << 8) | byte;
      have_ += 8;
    }
  }
  std::string_view data_;
  std::size_t pos_ = 0;
  std::uint64_t buffer_ = 0;
  int have_ = 0;
  int invented_ = 0;  // zero bits put after the end, the last of those held
};

class BitWriter {
 public:
  // Writes into `out` from `used` on, growing it as it goes; Flush cuts it to what is written.
  BitWriter(std::string* out, std::size_t used) : out_(out), used_(used) {}
  // At most 32 bits at a time.
  void Put(std::uint64_t bits, int count) {
    buffer_ = (buffer_ << count) | (bits & ((std::uint64_t{1} << count) - 1));
    have_ += count;
    if (have_ < 8) return;
    if (out_->size() - used_ < 8) out_->resize(std::max<std::size_t>(out_->size() * 2, 4096));
    char* to = out_->data() + used_;
    while (have_ >= 8) {
      have_ -= 8;
      auto byte = static_cast<char>((buffer_ >> have_) & 0xFF);
      *to++ = byte;
      if (byte == '\xFF') *to++ = '\0';
    }
    used_ = static_cast<std::size_t>(to - out_->data());
  }
  // As libjpeg ends the data: the last byte filled with ones.
  void Flush() {
    if (have_ > 0) Put(0x7F, 7);
    have_ = 0;
    out_->resize(used_);
  }

 private:
  std::string* out_;
  std::size_t used_;
  std::uint64_t buffer_ = 0;
  int have_ = 0;
};

inline int DecodeSymbol(BitReader& bits, const HuffmanCodes& codes) {
  std::uint16_t fast = codes.fast[bits.Peek(HuffmanCodes::kFastBits)];
  if (fast != 0) {
    bits.Skip(fast >> 8);
    return fast & 0xFF;
  }
  std::int32_t code = 0;
  for (int n = 1; n <= 16; ++n) {
    code = (code << 1) | static_cast<std::int32_t>(bits.Take(1));
    if (code <= codes.max_code[static_cast<std::size_t>(n)]) {
      return codes
          .values[static_cast<std::size_t>(codes.offset[static_cast<std::size_t>(n)] + code)];
    }
  }
  return -1;
}

struct ScanComponent {
  int blocks = 1;  // per MCU
  int dc = 0;      // table numbers
  int ac = 0;
};

// Walks every block of the scan, handing each symbol and its extra bits to `symbol`
// (table index: DC 0-3, AC 4-7). False for data that does not decode.
template <typename Visit>
bool WalkScan(std::string_view data, std::size_t mcus, const std::vector<ScanComponent>& scan,
              const std::array<std::optional<HuffmanCodes>, 8>& codes, Visit&& symbol) {
  BitReader bits(data);
  for (std::size_t m = 0; m < mcus; ++m) {
    for (const ScanComponent& component : scan) {
      const auto dc = static_cast<std::size_t>(component.dc);
      const auto ac = static_cast<std::size_t>(4 + component.ac);
      if (!codes[dc] || !codes[ac]) return false;
      for (int b = 0; b < component.blocks; ++b) {
        int s = DecodeSymbol(bits, *codes[dc]);
        if (s < 0 || s > 15) return false;
        symbol(dc, s, bits.Take(s), s);
        for (int k = 1; k < 64;) {
          int rs = DecodeSymbol(bits, *codes[ac]);
          if (rs < 0) return false;
          int size = rs & 15;
          symbol(ac, rs, bits.Take(size), size);
          if (size == 0) {
            if (rs != 0xF0) break;  // end of block
            k += 16;
          } else {
            k += (rs >> 4) + 1;
          }
        }
      }
    }
    if (bits.overrun()) return false;
  }
  return true;
}

}  // namespace

std::string OptimiseJpegHuffman(std::string_view jpeg) {
  auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(jpeg[at]); };
  if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return {};
  std::array<std::optional<HuffmanTable>, 8> tables;
  std::vector<std::pair<int, int>> frame_components;  // id, blocks per MCU
  int width = 0;
  int height = 0;
  int max_h = 1;
  int max_v = 1;
  std::vector<ScanComponent> scan;
  std::vector<std::size_t> dht_order;  // table indexes, in the order the file gives them
  std::string head = "\xFF\xD8";
  std::size_t pos = 2;
  std::size_t data_start = 0;
  while (pos + 4 <= jpeg.size()) {
    if (byte(pos) != 0xFF) return {};
    const unsigned marker = byte(pos + 1);
    const std::size_t length = ReadBE16(reinterpret_cast<const std::uint8_t*>(&jpeg[pos + 2]));
    if (length < 2 || pos + 2 + length > jpeg.size()) return {};
    std::string_view body = jpeg.substr(pos + 4, length - 2);
    auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(body[i]); };
    if (marker == 0xC4) {
      for (std::size_t i = 0; i < body.size();) {
        if (i + 17 > body.size()) return {};
        const unsigned cls = at(i) >> 4;
        const unsigned id = at(i) & 15;
        if (cls > 1 || id > 3) return {};
        HuffmanTable table;
        std::size_t count = 0;
        for (int n = 1; n <= 16; ++n) {
          table.bits[static_cast<std::size_t>(n)] = at(i + static_cast<std::size_t>(n));
          count += table.bits[static_cast<std::size_t>(n)];
        }
        if (i + 17 + count > body.size()) return {};
        table.values.assign(body.begin() + static_cast<std::ptrdiff_t>(i + 17),
                            body.begin() + static_cast<std::ptrdiff_t>(i + 17 + count));
        tables[cls * 4 + id] = std::move(table);
        dht_order.push_back(cls * 4 + id);
        i += 17 + count;
      }
      pos += 2 + length;
      continue;  // written again below, optimised
    }
    if (marker == 0xC0) {
      if (body.size() < 6 || at(0) != 8) return {};
      height = (at(1) << 8) | at(2);
      width = (at(3) << 8) | at(4);
      const int count = at(5);
      if (body.size() < 6 + 3 * static_cast<std::size_t>(count)) return {};
      for (int c = 0; c < count; ++c) {
        const std::size_t i = 6 + 3 * static_cast<std::size_t>(c);
        const int h = at(i + 1) >> 4;
        const int v = at(i + 1) & 15;
        if (h < 1 || v < 1) return {};
        max_h = std::max(max_h, h);
        max_v = std::max(max_v, v);
        frame_components.emplace_back(at(i), h * v);
      }
    } else if ((marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                marker != 0xCC) ||
               marker == 0xDD) {
      return {};  // only baseline data without restarts, as our encoder writes it
    }
    if (marker == 0xDA) {
      const int count = body.empty() ? 0 : at(0);
      if (count < 2 || body.size() < 1 + 2 * static_cast<std::size_t>(count) + 3) return {};
      for (int c = 0; c < count; ++c) {
        const std::size_t i = 1 + 2 * static_cast<std::size_t>(c);
        ScanComponent component;
        bool found = false;
        for (const auto& [id, blocks] : frame_components) {
          if (id == at(i)) component.blocks = blocks, found = true;
        }
        component.dc = at(i + 1) >> 4;
        component.ac = at(i + 1) & 15;
        if (!found || component.dc > 3 || component.ac > 3) return {};
        scan.push_back(component);
      }
      data_start = pos + 2 + length;
      break;
    }
    head.append(jpeg.substr(pos, 2 + length));
    pos += 2 + length;
  }
  if (data_start == 0 || width <= 0 || height <= 0 || frame_components.size() != scan.size()) {
    return {};
  }
  std::size_t data_end = jpeg.size();
  if (data_end >= data_start + 2 && byte(data_end - 2) == 0xFF && byte(data_end - 1) == 0xD9) {
    data_end -= 2;
  } else {
    return {};
  }
  const std::string_view data = jpeg.substr(data_start, data_end - data_start);
  const std::size_t mcus = static_cast<std::size_t>((width + 8 * max_h - 1) / (8 * max_h)) *
                           static_cast<std::size_t>((height + 8 * max_v - 1) / (8 * max_v));

  std::array<std::optional<HuffmanCodes>, 8> codes;
  for (std::size_t t = 0; t < tables.size(); ++t) {
    if (tables[t] && !(codes[t] = MakeCodes(*tables[t]))) return {};
  }
  std::array<std::array<long, 257>, 8> freq{};
  if (!WalkScan(data, mcus, scan, codes, [&](std::size_t table, int symbol, std::uint32_t, int) {
        ++freq[table][static_cast<std::size_t>(symbol)];
      })) {
    return {};
  }
  std::array<std::optional<HuffmanCodes>, 8> optimised;
  std::string out = head;
  // The tables in the order the file had them, then the scan header, as libjpeg writes them.
  for (std::size_t t : dht_order) {
    // libjpeg makes tables for the scan's own codes only.
    if (std::all_of(freq[t].begin(), freq[t].end(), [](long n) { return n == 0; })) return {};
    HuffmanTable table = OptimalTable(freq[t]);
    optimised[t] = MakeCodes(table);
    if (!optimised[t]) return {};
    const std::size_t length = 2 + 1 + 16 + table.values.size();
    out += '\xFF';
    out += '\xC4';
    out += static_cast<char>(length >> 8);
    out += static_cast<char>(length & 0xFF);
    out += static_cast<char>((t / 4) << 4 | (t % 4));
    for (int n = 1; n <= 16; ++n) out += static_cast<char>(table.bits[static_cast<std::size_t>(n)]);
    out.append(table.values.begin(), table.values.end());
  }
  out.append(jpeg.substr(pos, data_start - pos));
  const std::size_t header_bytes = out.size();
  out.resize(header_bytes + data.size() + 64);
  BitWriter writer(&out, header_bytes);
  if (!WalkScan(data, mcus, scan, codes,
                [&](std::size_t table, int symbol, std::uint32_t extra, int extra_bits) {
                  const HuffmanCodes& to = *optimised[table];
                  const auto s = static_cast<std::size_t>(symbol);
                  writer.Put(std::uint64_t{to.code[s]} << extra_bits | extra,
                             to.length[s] + extra_bits);
                })) {
    return {};
  }
  writer.Flush();
  out += "\xFF\xD9";
  return out;
}

}  // namespace rukt::generator::codecs
