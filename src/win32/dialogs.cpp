#include "win32/dialogs.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "text/wide.h"
#include "widgets/dialog_layout.h"
#include "win32/event_log.h"
#include "win32/fonts.h"
#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

using widgets::Answer;
using widgets::DialogIcon;

constexpr wchar_t kAskClass[] = L"RuktQuestion";
constexpr int kYesId = 1;
constexpr int kNoId = 2;

// The dialog's layout in layout pixels, scaled when it is made; its text is wrapped and
// placed by the system.
constexpr int kMargin = widgets::kDialogMargin;
constexpr int kIconSize = widgets::kDialogIconSize;
constexpr int kGap = 12;
constexpr int kButtonWidth = widgets::kDialogButtonMinWidth;
constexpr int kButtonHeight = widgets::kDialogButtonHeight;
constexpr int kButtonGap = widgets::kDialogButtonGap;
constexpr int kMaxTextWidth = 400;

const wchar_t* IconName(DialogIcon icon) {
  switch (icon) {
    case DialogIcon::kStop:
      return IDI_HAND;
    case DialogIcon::kExclamation:
      return IDI_EXCLAMATION;
    case DialogIcon::kQuestion:
      return IDI_QUESTION;
    case DialogIcon::kNone:
      break;
  }
  return nullptr;
}

// The window the dialogs belong to: the program's active one, when it has one.
HWND Owner() {
  HWND active = GetActiveWindow();
  return active && IsWindowVisible(active) ? active : nullptr;
}

class Question {
 public:
  Question(const Fonts& fonts, std::wstring text, std::wstring caption, DialogIcon icon)
      : fonts_(fonts), text_(std::move(text)), icon_(icon) {
    RegisterOurClass(kAskClass, Proc, Brush(kFace));
    const wchar_t* icon_name = IconName(icon);
    icon_handle_ = icon_name ? LoadIconW(nullptr, icon_name) : nullptr;
    owner_ = Owner();

    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, fonts.Get(widgets::FontRole::kNormal));
    text_rect_ = {0, 0, fonts.Px(kMaxTextWidth), 0};
    DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &text_rect_,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);

    int margin = fonts.Px(kMargin);
    int icon_w = icon_handle_ ? fonts.Px(kIconSize) + fonts.Px(kGap) : 0;
    int buttons_w = 2 * fonts.Px(kButtonWidth) + fonts.Px(kButtonGap);
    int body_h = std::max<int>(text_rect_.bottom, icon_handle_ ? fonts.Px(kIconSize) : 0);
    int client_w = std::max<int>(icon_w + text_rect_.right, buttons_w) + 2 * margin;
    int client_h = margin + body_h + fonts.Px(kGap) + fonts.Px(kButtonHeight) + margin;
    OffsetRect(&text_rect_, margin + icon_w,
               margin + (body_h - static_cast<int>(text_rect_.bottom)) / 2);

    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT frame{0, 0, client_w, client_h};
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    int w = frame.right - frame.left;
    int h = frame.bottom - frame.top;
    RECT area{};
    if (owner_) {
      GetWindowRect(owner_, &area);
    } else {
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    int x = area.left + (area.right - area.left - w) / 2;
    int y = area.top + (area.bottom - area.top - h) / 2;
    hwnd_ = CreateWindowExW(WS_EX_DLGMODALFRAME, kAskClass, caption.c_str(), style, x, y, w, h,
                            owner_, nullptr, GetModuleHandleW(nullptr), this);
    int top = client_h - margin - fonts.Px(kButtonHeight);
    int left = (client_w - buttons_w) / 2;
    yes_ = MakeButton(L"\x306F\x3044(&Y)", kYesId, left, top, BS_DEFPUSHBUTTON);
    no_ = MakeButton(L"\x3044\x3044\x3048(&N)", kNoId,
                     left + fonts.Px(kButtonWidth) + fonts.Px(kButtonGap), top, BS_PUSHBUTTON);
  }

  ~Question() {
    if (hwnd_) DestroyWindow(hwnd_);
  }
  Question(const Question&) = delete;
  Question& operator=(const Question&) = delete;

  Answer Run() {
    if (owner_) EnableWindow(owner_, FALSE);
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    SetFocus(yes_);
    SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL),
                 0);
    MSG msg;
    while (!done_) {
      BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got <= 0) {
        if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (Key(msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (owner_) {
      EnableWindow(owner_, TRUE);
      SetActiveWindow(owner_);
    }
    ShowWindow(hwnd_, SW_HIDE);
    return answer_;
  }

 private:
  HWND MakeButton(const wchar_t* label, int id, int x, int y, DWORD style) {
    HWND button = CreateWindowExW(0, L"BUTTON", label, WS_CHILD | WS_VISIBLE | style, x, y,
                                  fonts_.Px(kButtonWidth), fonts_.Px(kButtonHeight), hwnd_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                  GetModuleHandleW(nullptr), nullptr);
    SendMessageW(button, WM_SETFONT,
                 reinterpret_cast<WPARAM>(fonts_.Get(widgets::FontRole::kNormal)), FALSE);
    return button;
  }

  void Finish(Answer answer) {
    answer_ = answer;
    done_ = true;
  }

  // The dialog's keys, ours: Esc is No, Enter the focused button, Y and N their buttons,
  // Tab and the arrows move between the two.
  bool Key(const MSG& msg) {
    if (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd)) return false;
    if (msg.message == WM_SYSCHAR || msg.message == WM_CHAR) {
      wchar_t c = static_cast<wchar_t>(towupper(static_cast<wint_t>(msg.wParam)));
      if (c == L'Y') Finish(Answer::kYes);
      if (c == L'N') Finish(Answer::kNo);
      return c == L'Y' || c == L'N' || msg.message == WM_CHAR;
    }
    if (msg.message != WM_KEYDOWN) return false;
    switch (msg.wParam) {
      case VK_ESCAPE:
        Finish(Answer::kNo);
        return true;
      case VK_RETURN:
        Finish(GetFocus() == no_ ? Answer::kNo : Answer::kYes);
        return true;
      case VK_TAB:
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN: {
        HWND next = GetFocus() == yes_ ? no_ : yes_;
        SetFocus(next);
        SendMessageW(yes_, BM_SETSTYLE, next == yes_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
        SendMessageW(no_, BM_SETSTYLE, next == no_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
        return true;
      }
      case VK_SPACE:
        return false;  // the focused button presses itself
      default:
        return false;
    }
  }

  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Question*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wparam, lparam);
    switch (message) {
      case WM_COMMAND:
        if (HIWORD(wparam) == BN_CLICKED) {
          self->Finish(LOWORD(wparam) == kYesId ? Answer::kYes : Answer::kNo);
        }
        return 0;
      case WM_CLOSE:
        self->Finish(Answer::kClosed);
        return 0;
      case WM_CTLCOLORBTN:
        SetBkColor(reinterpret_cast<HDC>(wparam), kFace);
        return reinterpret_cast<LRESULT>(Brush(kFace));
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        int margin = self->fonts_.Px(kMargin);
        if (self->icon_handle_) {
          DrawIconEx(dc, margin, margin, self->icon_handle_, self->fonts_.Px(kIconSize),
                     self->fonts_.Px(kIconSize), 0, nullptr, DI_NORMAL);
        }
        HGDIOBJ old = SelectObject(dc, self->fonts_.Get(widgets::FontRole::kNormal));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kWindowText);
        RECT text = self->text_rect_;
        DrawTextW(dc, self->text_.c_str(), static_cast<int>(self->text_.size()), &text,
                  DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
        SelectObject(dc, old);
        EndPaint(hwnd, &paint);
        return 0;
      }
      default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
  }

  const Fonts& fonts_;
  std::wstring text_;
  DialogIcon icon_;
  HICON icon_handle_ = nullptr;
  HWND owner_ = nullptr;
  HWND hwnd_ = nullptr;
  HWND yes_ = nullptr;
  HWND no_ = nullptr;
  RECT text_rect_{};
  bool done_ = false;
  Answer answer_ = Answer::kClosed;
};

UINT IconFlag(DialogIcon icon) {
  switch (icon) {
    case DialogIcon::kStop:
      return MB_ICONSTOP;
    case DialogIcon::kExclamation:
      return MB_ICONEXCLAMATION;
    case DialogIcon::kQuestion:
      return MB_ICONQUESTION;
    case DialogIcon::kNone:
      break;
  }
  return 0;
}

std::string Logged(std::string_view cp932) {
  return text::Utf8FromWide(text::WideForShowing(cp932));
}

}  // namespace

void Win32Dialogs::Message(std::string_view text, std::string_view caption, DialogIcon icon) {
  ShowMessage(text::WideForShowing(text), caption, icon);
}

void Win32Dialogs::NamesMessage(std::string_view utf8, std::string_view caption, DialogIcon icon) {
  ShowMessage(text::WideFromUtf8(utf8), caption, icon);
}

void Win32Dialogs::ShowMessage(const std::wstring& text, std::string_view caption,
                               DialogIcon icon) {
  LogEvent("dialog " + Logged(caption) + " " + OneLine(text::Utf8FromWide(text)));
  HWND owner = Owner();
  MessageBoxW(owner, text.c_str(), text::WideForShowing(caption).c_str(),
              MB_OK | IconFlag(icon) | (owner ? MB_APPLMODAL : MB_TASKMODAL) | MB_SETFOREGROUND);
  LogEvent("answer " + Logged(caption) + " ok");
}

Answer Win32Dialogs::Ask(std::string_view text, std::string_view caption, DialogIcon icon) {
  LogEvent("dialog " + Logged(caption) + " " + OneLine(Logged(text)));
  Question question(fonts_, text::WideForShowing(text), text::WideForShowing(caption), icon);
  Answer answer = question.Run();
  LogEvent("answer " + Logged(caption) + " " +
           (answer == Answer::kYes  ? "yes"
            : answer == Answer::kNo ? "no"
                                    : "closed"));
  return answer;
}

}  // namespace rukt::win32
