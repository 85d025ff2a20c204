#include "win32/dialogs.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "text/wide.h"
#include "widgets/dialog_layout.h"
#include "widgets/painters.h"
#include "win32/fonts.h"
#include "win32/gdi_canvas.h"
#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

using widgets::Answer;
using widgets::DialogIcon;
using widgets::FontRole;

constexpr wchar_t kBoxClass[] = L"RuktDialog";
constexpr int kLineHeight = 15;
constexpr int kClosedByBox = -1;

// The window the boxes belong to: the program's active one, when it has one.
HWND Owner() {
  HWND active = GetActiveWindow();
  return active && IsWindowVisible(active) ? active : nullptr;
}

// A message or question box of our own, laid out and painted as the Linux one. The text is a
// static control holding the message and the answers are buttons, for screen readers; each
// paints its own part of the box's one picture.
class Box {
 public:
  Box(const Fonts& fonts, std::string_view text, std::string_view caption, DialogIcon icon,
      const std::vector<std::string_view>& buttons, int escape_index, bool utf8 = false)
      : fonts_(fonts), icon_(icon), escape_index_(escape_index) {
    RegisterOurClass(kBoxClass, OwnProc<Box>, nullptr);
    Win32TextMetrics metrics(fonts);
    auto width = [&](std::string_view cp932) {
      return metrics.TextWidth(cp932, FontRole::kNormal);
    };
    std::vector<int> widths;
    for (std::string_view button : buttons)
      widths.push_back(width(widgets::ParseAccelerator(button).text));
    int max_text = std::max(200, fonts.Layout(GetSystemMetrics(SM_CXSCREEN)) * 5 / 8 - 60);
    // `utf8`: the text holds names and is UTF-8, not CP932.
    auto text_width = [&](std::string_view line) {
      return utf8 ? metrics.NameWidth(line, FontRole::kNormal) : width(line);
    };
    layout_ = widgets::LayoutDialog(text, icon != DialogIcon::kNone, widths, width(caption),
                                    max_text, kLineHeight, text_width, utf8);

    owner_ = Owner();
    RECT area{};
    if (owner_) GetWindowRect(owner_, &area);
    hwnd_ =
        CreateOwnWindow(kBoxClass, text::WideForShowing(caption),
                        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, WS_EX_DLGMODALFRAME,
                        {fonts.Px(layout_.width), fonts.Px(layout_.height)}, owner_, this, area);
    text_place_ = {layout_.text_x, layout_.text_y,
                   layout_.width - widgets::kDialogMargin - layout_.text_x,
                   static_cast<int>(layout_.lines.size()) * kLineHeight};
    CreateChild(hwnd_, fonts, L"STATIC",
                utf8 ? text::WideFromUtf8(text) : text::WideForShowing(text),
                SS_OWNERDRAW | SS_NOPREFIX, text_place_);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      captions_.emplace_back(buttons[i]);
      buttons_.push_back(CreateChild(hwnd_, fonts, L"BUTTON", text::WideForShowing(buttons[i]),
                                     BS_PUSHBUTTON, layout_.buttons[i]));
    }
  }
  ~Box() { DestroyWindow(hwnd_); }
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;

  // The index of the button that ended it, or kClosedByBox.
  int Run() {
    if (owner_) EnableWindow(owner_, FALSE);
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    SetForegroundWindow(hwnd_);
    Focus(0);
    for (std::size_t i = 0; i < buttons_.size(); ++i)
      LogChildPlace("dialog", "Button" + std::to_string(i + 1), buttons_[i]);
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
    return result_;
  }

  HWND Handle() const { return hwnd_; }
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
      case WM_COMMAND:
        if (HIWORD(wparam) == BN_CLICKED) Finish(IndexOf(reinterpret_cast<HWND>(lparam)));
        return 0;
      case WM_CLOSE:
        Finish(kClosedByBox);
        return 0;
      case WM_NOTIFY: {
        const auto& header = *reinterpret_cast<const NMHDR*>(lparam);
        int index = IndexOf(header.hwndFrom);
        if (index == kClosedByBox) return 0;
        const widgets::Rect& place = layout_.buttons[static_cast<std::size_t>(index)];
        return CustomDrawButton(header, fonts_, nullptr,
                                [&](widgets::Canvas& canvas, bool pressed) {
                                  widgets::PaintDialogButton(
                                      canvas, captions_[static_cast<std::size_t>(index)], place,
                                      focused_ == index, pressed);
                                },
                                {place.left, place.top});
      }
      case WM_DRAWITEM:
        PaintOn(reinterpret_cast<const DRAWITEMSTRUCT*>(lparam)->hDC, fonts_, nullptr,
                [&](widgets::Canvas& canvas) { Paint(canvas); },
                {text_place_.left, text_place_.top});
        return TRUE;
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd_, &paint);
        PaintOn(dc, fonts_, nullptr, [&](widgets::Canvas& canvas) { Paint(canvas); });
        EndPaint(hwnd_, &paint);
        return 0;
      }
      default:
        return DefWindowProcW(hwnd_, message, wparam, lparam);
    }
  }

 private:
  int IndexOf(HWND button) const {
    auto found = std::find(buttons_.begin(), buttons_.end(), button);
    return found == buttons_.end() ? kClosedByBox : static_cast<int>(found - buttons_.begin());
  }

  void Finish(int result) {
    result_ = result;
    done_ = true;
  }

  // A button pressed takes the focus, as the form's buttons do.
  void Focus(int index) {
    focused_ = index;
    SetFocus(buttons_[static_cast<std::size_t>(index)]);
    for (HWND button : buttons_) InvalidateRect(button, nullptr, FALSE);
  }

  // The box's keys are the Linux box's; Space is left to the focused button, which presses
  // itself.
  bool Key(const MSG& msg) {
    if (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd)) return false;
    std::optional<widgets::KeyEvent> key;
    if (msg.message == WM_LBUTTONDOWN && IndexOf(msg.hwnd) != kClosedByBox) {
      Focus(IndexOf(msg.hwnd));
    } else if ((msg.message == WM_SYSCHAR || msg.message == WM_CHAR) && msg.wParam < 0x80) {
      key = widgets::KeyEvent{widgets::Key::kChar, static_cast<char>(msg.wParam)};
    } else if (msg.message == WM_KEYDOWN && msg.wParam != VK_SPACE) {
      key = TranslateKey(msg.wParam);
    }
    if (!key) return msg.message == WM_CHAR;
    std::vector<char> keys;
    for (const std::string& caption : captions_)
      keys.push_back(widgets::ParseAccelerator(caption).key);
    widgets::DialogKeyResult result = widgets::DialogKey(*key, keys, focused_, escape_index_);
    if (result.finish >= 0) Finish(result.finish);
    if (result.focus >= 0) Focus(result.focus);
    return result.finish >= 0 || result.focus >= 0 || msg.message == WM_CHAR;
  }

  void Paint(widgets::Canvas& canvas) { widgets::PaintDialog(canvas, layout_, icon_); }

  const Fonts& fonts_;
  DialogIcon icon_;
  int escape_index_;
  widgets::DialogLayout layout_;
  widgets::Rect text_place_;
  std::vector<std::string> captions_;  // CP932, with their accelerator marks
  HWND owner_ = nullptr;
  HWND hwnd_ = nullptr;
  std::vector<HWND> buttons_;
  int focused_ = 0;  // the default button has the focus
  int result_ = kClosedByBox;
  bool done_ = false;
};

}  // namespace

void Win32Dialogs::Message(std::string_view text, std::string_view caption, DialogIcon icon) {
  Box(fonts_, text, caption, icon, {"OK"}, 0).Run();
}

void Win32Dialogs::NamesMessage(std::string_view utf8, std::string_view caption, DialogIcon icon) {
  Box(fonts_, utf8, caption, icon, {"OK"}, 0, true).Run();
}

Answer Win32Dialogs::Ask(std::string_view text, std::string_view caption, DialogIcon icon) {
  // はい(&Y), いいえ(&N)
  int result =
      Box(fonts_, text, caption, icon, {"\x82\xcd\x82\xa2(&Y)", "\x82\xa2\x82\xa2\x82\xa6(&N)"}, 1)
          .Run();
  return result == 0 ? Answer::kYes : result == 1 ? Answer::kNo : Answer::kClosed;
}

}  // namespace rukt::win32
