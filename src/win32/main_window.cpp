#include "win32/main_window.h"

#include <optional>
#include <string>

#include "text/wide.h"
#include "ui/event_log.h"
#include "win32/fonts.h"
#include "win32/images.h"
#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

using widgets::Control;
using widgets::Key;
using widgets::KeyEvent;
using widgets::Kind;

constexpr wchar_t kFormClass[] = L"RuktForm";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr UINT_PTR kDrawnTimer = 1;

bool Down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

bool IsPress(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN ||
         message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDOWN || message == WM_LBUTTONUP ||
         message == WM_MOUSEWHEEL;
}

bool IsBox(Kind kind) {
  return kind == Kind::kGroupBox || kind == Kind::kRadioGroup || kind == Kind::kPanel;
}

}  // namespace

void MainWindow::RegisterWindowClass() {
  RegisterOurClass(kFormClass, OwnProc<MainWindow>, Brush(kFace), CS_DBLCLKS);
  RegisterBoxClass();
}

MainWindow::MainWindow(widgets::Form& form, const Fonts& fonts, const ImageSet& images)
    : form_(form), fonts_(fonts), images_(images) {
  // The client area is the form's size, scaled; the frame goes around it.
  hwnd_ = CreateOwnWindow(kFormClass, text::WideForShowing(form.Caption()), kStyle, 0,
                          {fonts.Px(form.Bounds().width), fonts.Px(form.Bounds().height)}, nullptr,
                          this);
  SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(images.WindowIcon()));
  SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(images.WindowIcon()));
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.Get(widgets::FontRole::kNormal)),
               FALSE);
  Build(form);
  // Focus frames and underlined access keys show from the start, as they always did.
  SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
  form_.SetObserver(this);
}

MainWindow::~MainWindow() {
  if (form_.Observer() == this) form_.SetObserver(nullptr);
  if (hwnd_) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

void MainWindow::Build(Control& parent) {
  for (Control* child : parent.Children()) {
    View* view = CreateView(*child, *this);
    if (!view) continue;
    owned_.emplace_back(view);
    views_[child] = view;
    by_handle_[view->Handle()] = view;
    if (IsBox(child->kind())) Build(*child);
  }
}

HWND MainWindow::ParentWindow(const Control& control) const {
  auto found = views_.find(control.Parent());
  return found != views_.end() ? found->second->Handle() : hwnd_;
}

HWND MainWindow::HandleOf(const Control& control) const {
  auto found = views_.find(&control);
  return found != views_.end() ? found->second->Handle() : nullptr;
}

View* MainWindow::ViewOf(HWND hwnd) const {
  for (HWND h = hwnd; h && h != hwnd_; h = GetParent(h)) {
    auto found = by_handle_.find(h);
    if (found != by_handle_.end()) return found->second;
  }
  return nullptr;
}

void MainWindow::Show() {
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  UpdateWindow(hwnd_);
  SyncFocus();
}

void MainWindow::SyncFocus() {
  Control* focused = form_.FocusedControl();
  auto found = focused ? views_.find(focused) : views_.end();
  HWND target = found != views_.end() ? found->second->Handle() : hwnd_;
  if (GetFocus() != target) SetFocus(target);
}

bool MainWindow::PreTranslate(const MSG& msg) {
  if (closed_ || !msg.hwnd || (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd))) return false;
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return HandleKey(msg);
    case WM_CHAR: {
      // Outside edit boxes typed letters are the model's (the drive and folder letters).
      Control* focused = form_.FocusedControl();
      if (focused && focused->kind() == Kind::kEdit) return false;
      if (msg.wParam > L' ' && msg.wParam < 0x7F) {
        form_.KeyPress(KeyEvent{Key::kChar, static_cast<char>(msg.wParam)});
      }
      return true;
    }
    case WM_MOUSEMOVE:
      ReportPointer(msg);
      return false;
    case WM_MOUSELEAVE:
      ReportLeave(msg);
      return false;
    default:
      break;
  }
  if (!IsPress(msg.message)) return false;
  if (msg.message == WM_MOUSEWHEEL && WheelToFolderList(msg)) return true;
  View* view = ViewOf(msg.hwnd);
  if (!view || IsBox(view->GetControl().kind())) return false;
  Control& control = view->GetControl();
  // The model decides input: a blocked box's children take no press, and do not grey.
  if (!control.AcceptsInput()) return true;
  if (msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK) {
    if (control.CanFocus()) control.Focus();
  }
  return false;
}

bool MainWindow::WheelToFolderList(const MSG& msg) {
  // The wheel goes to the focused window; the list under the pointer scrolls, as on Linux.
  POINT at{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
  View* view = ViewOf(WindowFromPoint(at));
  if (!view || view->GetControl().kind() != Kind::kFolderList || view->Handle() == msg.hwnd)
    return false;
  if (view->GetControl().AcceptsInput())
    SendMessageW(view->Handle(), WM_MOUSEWHEEL, msg.wParam, msg.lParam);
  return true;
}

bool MainWindow::HandleKey(const MSG& msg) {
  std::optional<KeyEvent> key = TranslateKey(msg.wParam);
  if (msg.message == WM_SYSKEYDOWN) return false;  // Alt+F4 and the system menu stay Windows'
  Control* focused = form_.FocusedControl();
  bool in_edit = focused && focused->kind() == Kind::kEdit;
  if (!key) {
    if (in_edit || Down(VK_CONTROL)) return false;
    // A letter becomes WM_CHAR, which comes back here.
    TranslateMessage(&msg);
    return true;
  }
  if (!form_.TakesKey(key->key)) return false;
  form_.KeyPress(*key);
  return true;
}

View* MainWindow::PanelOf(HWND hwnd) const {
  for (HWND h = hwnd; h && h != hwnd_; h = GetParent(h)) {
    auto found = by_handle_.find(h);
    if (found != by_handle_.end() && found->second->GetControl().kind() == Kind::kPanel)
      return found->second;
  }
  return nullptr;
}

void MainWindow::ReportPointer(const MSG& msg) {
  View* view = PanelOf(msg.hwnd);
  if (!view) return;
  // Windows says when the pointer leaves a window only to whoever asks, window by window.
  TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, msg.hwnd, 0};
  TrackMouseEvent(&track);
  POINT at{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
  MapWindowPoints(msg.hwnd, view->Handle(), &at, 1);
  auto& panel = static_cast<widgets::Panel&>(view->GetControl());
  panel.MouseMove(fonts_.Layout(at.x), fonts_.Layout(at.y));
}

void MainWindow::ReportLeave(const MSG& msg) {
  View* view = PanelOf(msg.hwnd);
  if (!view) return;
  // Leaving the panel for one of its children, or a child for the panel, is no leave: the
  // pointer's next report there would otherwise count as a move.
  POINT cursor{};
  GetCursorPos(&cursor);
  HWND under = WindowFromPoint(cursor);
  if (under == view->Handle() || IsChild(view->Handle(), under)) return;
  static_cast<widgets::Panel&>(view->GetControl()).MouseLeave();
}

void MainWindow::Changed(Control& control) {
  auto found = views_.find(&control);
  if (found != views_.end()) found->second->Sync();
  ui::LogChanged(control);
}

void MainWindow::FocusChanged(Control* old_focus, Control* new_focus) {
  for (Control* control : {old_focus, new_focus}) {
    if (control) Changed(*control);
  }
  SyncFocus();
}

void MainWindow::Closed() {
  if (closed_) return;
  closed_ = true;
  ui::LogClosed();
  ShowWindow(hwnd_, SW_HIDE);
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND: {
      auto found = by_handle_.find(reinterpret_cast<HWND>(lparam));
      // What the views write into the controls comes back as notifications: echoes.
      if (found != by_handle_.end() && !Syncing()) found->second->Command(HIWORD(wparam));
      return 0;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      auto found = by_handle_.find(header->hwndFrom);
      // Painting is never an echo: a control repaints while its state is written back.
      bool echo = Syncing() && header->code != NM_CUSTOMDRAW;
      if (found != by_handle_.end() && !echo) return found->second->Notify(*header);
      return 0;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      auto found = by_handle_.find(item->hwndItem);
      if (found != by_handle_.end()) found->second->DrawItem(*item);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
      View* view = ViewOf(reinterpret_cast<HWND>(lparam));
      HDC dc = reinterpret_cast<HDC>(wparam);
      if (view) return reinterpret_cast<LRESULT>(view->Colours(dc));
      SetBkColor(dc, kFace);
      return reinterpret_cast<LRESULT>(Brush(kFace));
    }
    case WM_SETFOCUS:
      SyncFocus();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE) SyncFocus();
      return 0;
    case WM_CLOSE:
      // The close box; the form decides, and Closed hides the window.
      form_.Close();
      return 0;
    case WM_PAINT: {
      LRESULT result = DefWindowProcW(hwnd_, message, wparam, lparam);
      // Timers come only when no paint is pending: then every control has painted too.
      if (!drawn_) SetTimer(hwnd_, kDrawnTimer, 0, nullptr);
      return result;
    }
    case WM_TIMER:
      if (wparam == kDrawnTimer) {
        KillTimer(hwnd_, kDrawnTimer);
        if (!drawn_) {
          drawn_ = true;
          RECT client{};
          GetClientRect(hwnd_, &client);
          ui::LogFirstDraw(form_, client.right, client.bottom, [this](const Control& control) {
            std::optional<widgets::Rect> place;
            if (HWND handle = HandleOf(control)) {
              RECT r{};
              GetWindowRect(handle, &r);
              MapWindowPoints(HWND_DESKTOP, hwnd_, reinterpret_cast<POINT*>(&r), 2);
              place = widgets::Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
            }
            return place;
          });
        }
      }
      return 0;
    default:
      return DefWindowProcW(hwnd_, message, wparam, lparam);
  }
}

}  // namespace rukt::win32
