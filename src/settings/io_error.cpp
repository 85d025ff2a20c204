#include "settings/io_error.h"

#include <cstdio>

#include "text/cp932.h"

namespace rukt::settings {

std::string MessageForCode(int code) {
  switch (code) {
    case 2:
      return "\xCC\xA7\xB2\xD9\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1";  // ﾌｧｲﾙが見つかりません
    case 3:
      return "\x95s\x90\xB3\x82\xC8\xCC\xA7\xB2\xD9\x96\xBC\x82\xC5\x82\xB7";  // 不正なﾌｧｲﾙ名です
    case 4:
      return "\xB5\xB0\xCC\xDF\xDD\x82\xB5\x82\xBD\xCC\xA7\xB2\xD9\x82\xAA\x91\xBD\x82\xB7\x82\xAC"
             "\x82\xDC\x82\xB7";  // ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます
    case 5:
      return "\xCC\xA7\xB2\xD9\x82\xD6\x82\xCC\xB1\xB8\xBE\xBD\x82\xAA\x8B\x91\x94\xDB\x82\xB3\x82"
             "\xEA\x82\xDC\x82\xB5\x82\xBD";  // ﾌｧｲﾙへのｱｸｾｽが拒否されました
    case kReadPastEnd:
      return "\xCC\xA7\xB2\xD9\x82\xCC\x96\x96\x94\xF6\x88\xC8\x8D~\x82\xF0\x93\xC7\x82\xDD\x8D\x9E"
             "\x82\xDD\x82\xDC\x82\xB5\x82\xBD";  // ﾌｧｲﾙの末尾以降を読み込みました
    case kDiskFullRecord:
      return "\xC3\xDE\xA8\xBD\xB8\x82\xAA\x82\xA2\x82\xC1\x82\xCF\x82\xA2\x82\xC5\x82\xB7";  // ﾃﾞｨｽｸがいっぱいです
    case kNotANumber:
      return "\x93\xFC\x97\xCD\x92l\x82\xAA\x90\x94\x92l\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC"
             "\x82"
             "\xB9\x82\xF1";  // 入力値が数値ではありません
    default: {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "I/O \xB4\xD7\xB0 (%d)", code);  // I/O ｴﾗｰ (%d)
      return buffer;
    }
  }
}

IOError::IOError(int code) : std::runtime_error(MessageForCode(code)), code_(code) {}

std::string ErrorBoxText(const std::string& message) {
  std::string_view last = text::LastChar(message);
  if (!last.empty() && static_cast<unsigned char>(last[0]) > '.') return message + ".";
  return message;
}

}  // namespace rukt::settings
