#include "generator/causes.h"

#include <cerrno>

namespace rukt::generator {
namespace {

struct ErrnoCause {
  int err;
  SystemCause cause;
};

// The first that matches; several names share a value on some systems.
constexpr ErrnoCause kErrnoCauses[] = {
    {EACCES, SystemCause::kPermission},
    {EPERM, SystemCause::kPermission},
    {EROFS, SystemCause::kReadOnly},
    {ENOSPC, SystemCause::kNoSpace},
#ifdef EDQUOT
    {EDQUOT, SystemCause::kNoSpace},
#endif
    {ENOENT, SystemCause::kNotFound},
    {EISDIR, SystemCause::kIsFolder},
    {ENOTDIR, SystemCause::kNotFolder},
    {ENAMETOOLONG, SystemCause::kNameTooLong},
    {EILSEQ, SystemCause::kBadName},
    {EEXIST, SystemCause::kExists},
    {EBUSY, SystemCause::kInUse},
    {ETXTBSY, SystemCause::kInUse},
    {EMFILE, SystemCause::kTooManyOpen},
    {ENFILE, SystemCause::kTooManyOpen},
    {ENOMEM, SystemCause::kNoMemory},
    {EIO, SystemCause::kDeviceError},
    {ENOLCK, SystemCause::kNotSupported},
    {ENOSYS, SystemCause::kNotSupported},
    {EOPNOTSUPP, SystemCause::kNotSupported},
    {ENOTSUP, SystemCause::kNotSupported},
};

}  // namespace

SystemCause CauseOfErrno(int err) {
  for (const ErrnoCause& entry : kErrnoCauses) {
    if (entry.err == err) return entry.cause;
  }
  return SystemCause::kOther;
}

SystemCause CauseOf(const std::error_code& ec) {
  if (ec.category() == std::generic_category()) return CauseOfErrno(ec.value());
  if (ec.category() == std::system_category()) return CauseOfSystemCode(ec.value());
  return SystemCause::kOther;
}

std::string CauseText(SystemCause cause, int code) {
  switch (cause) {
    case SystemCause::kPermission:
      return "権限がありません";
    case SystemCause::kReadOnly:
      return "読み取り専用です";
    case SystemCause::kNoSpace:
      return "ディスクに空きがありません";
    case SystemCause::kNotFound:
      return "見つかりません";
    case SystemCause::kIsFolder:
      return "フォルダーです";
    case SystemCause::kNotFolder:
      return "フォルダーではありません";
    case SystemCause::kNameTooLong:
      return "名前が長すぎます";
    case SystemCause::kBadName:
      return "名前に使えない文字があります";
    case SystemCause::kReservedName:
      return "装置の名前として予約されています";
    case SystemCause::kExists:
      return "同じ名前のものがあります";
    case SystemCause::kInUse:
      return "ほかのプログラムが使っています";
    case SystemCause::kTooManyOpen:
      return "開いているファイルが多すぎます";
    case SystemCause::kNoMemory:
      return "メモリーが足りません";
    case SystemCause::kDeviceError:
      return "ディスクを読み書きできません";
    case SystemCause::kNotSupported:
      return "このドライブではできません";
    case SystemCause::kOther:
      break;
  }
  return "エラー番号 " + std::to_string(code);
}

std::string JapaneseMessage(std::string_view what, const SystemError& error) {
  std::string out(what);
  if (!error.path.empty()) out += ": " + error.path;
  return out + "（" + CauseText(error.cause, error.code) + "）";
}

}  // namespace rukt::generator
