#include "win32/fonts.h"

#include <array>

#include "text/wide.h"
#include "ui/event_log.h"

namespace rukt::win32 {

namespace {

constexpr int kNormalHeight = 12;
constexpr int kTitleHeight = 15;

// The face the window was made for, then the Japanese UI faces of later systems.
constexpr std::array<const wchar_t*, 3> kFaces = {L"\xFF2D\xFF33 \xFF30\x30B4\x30B7\x30C3\x30AF",
                                                  L"Meiryo UI", L"Yu Gothic UI"};

int CALLBACK FoundFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool HasFace(const wchar_t* face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
  bool found = false;
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesExW(dc, &wanted, FoundFace, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

// The window's texts are CP932; the help's any character, so its fonts take any charset.
HFONT MakeFont(const std::wstring& face, int height, bool bold, bool italic,
               BYTE charset = SHIFTJIS_CHARSET) {
  return CreateFontW(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, FALSE, FALSE, charset,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

}  // namespace

int ScreenDpi() {
  HDC dc = GetDC(nullptr);
  int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

Fonts::Fonts(int dpi) : dpi_(dpi), face_(kFaces[0]) {
  for (const wchar_t* face : kFaces) {
    if (HasFace(face)) {
      face_ = face;
      break;
    }
  }
  normal_ = MakeFont(face_, Px(kNormalHeight), false, false);
  title_ = MakeFont(face_, Px(kTitleHeight), true, true);
  help_ = MakeFont(face_, Px(13), false, false, DEFAULT_CHARSET);
  help_bold_ = MakeFont(face_, Px(13), true, false, DEFAULT_CHARSET);
  heading_ = MakeFont(face_, Px(18), true, false, DEFAULT_CHARSET);
  subheading_ = MakeFont(face_, Px(15), true, false, DEFAULT_CHARSET);
  ui::LogEvent("font " + text::Utf8FromWide(face_));
}

Fonts::~Fonts() {
  for (HFONT font : {normal_, title_, help_, help_bold_, heading_, subheading_}) DeleteObject(font);
}

HFONT Fonts::Get(widgets::FontRole role) const {
  switch (role) {
    case widgets::FontRole::kTitle:
      return title_;
    case widgets::FontRole::kHelp:
      return help_;
    case widgets::FontRole::kHelpBold:
      return help_bold_;
    case widgets::FontRole::kHelpHeading:
      return heading_;
    case widgets::FontRole::kHelpSubheading:
      return subheading_;
    case widgets::FontRole::kNormal:
    case widgets::FontRole::kPath:
      break;
  }
  return normal_;
}

int Fonts::TextWidth(std::wstring_view text, widgets::FontRole role) const {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Get(role));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size.cx;
}

int Win32TextMetrics::TextWidth(std::string_view cp932, widgets::FontRole role) const {
  int px = fonts_.TextWidth(text::WideForShowing(cp932), role);
  return (px * 96 + fonts_.Dpi() - 1) / fonts_.Dpi();
}

int Win32TextMetrics::NameWidth(std::string_view utf8, widgets::FontRole role) const {
  int px = fonts_.TextWidth(text::WideFromUtf8(utf8), role);
  return (px * 96 + fonts_.Dpi() - 1) / fonts_.Dpi();
}

}  // namespace rukt::win32
