#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "platform/windows_platform.h"
#include "support/temp_dir.h"
#include "text/wide.h"
#include "widgets/controls.h"
#include "widgets/dialog_layout.h"
#include "win32/dialogs.h"
#include "win32/fonts.h"
#include "win32/help.h"
#include "win32/images.h"
#include "win32/main_window.h"
#include "win32/progress.h"
#include "win32/screen.h"

namespace rukt::win32 {
namespace {

using widgets::Answer;
using widgets::CheckBox;
using widgets::Control;
using widgets::DriveBox;
using widgets::Edit;
using widgets::FolderList;
using widgets::FontRole;
using widgets::Form;
using widgets::GroupBox;
using widgets::Panel;
using widgets::Rect;
using widgets::UpDown;

std::wstring TextOf(HWND hwnd) {
  wchar_t text[256] = {};
  GetWindowTextW(hwnd, text, 256);
  return text;
}

// Common controls and the window classes, once per process.
void UseScreen() { static Screen screen; }

// A small form in a native window: a check box, an edit box of four bytes with its up-down,
// and a group box holding a check box.
struct Window {
  explicit Window(int dpi = 96) : fonts(dpi), images(dpi) {
    UseScreen();
    check->OnClick = [this] { ++clicks; };
    form.SetFocus(check);
    window = std::make_unique<MainWindow>(form, fonts, images);
  }
  MSG Press(const Control& control, UINT message = WM_LBUTTONDOWN, WPARAM wparam = 0) const {
    return MSG{window->HandleOf(control), message, wparam, 0, 0, {}};
  }

  Form form{"Form1", 450, 319};
  CheckBox* check = form.Create<CheckBox>("Check", &form, Rect{10, 10, 60, 15});
  Edit* edit = form.Create<Edit>("Edit", &form, Rect{10, 40, 30, 18}, 4);
  UpDown* up_down = form.Create<UpDown>("Up", &form, Rect{40, 40, 15, 18}, edit, 1, 9, 5);
  GroupBox* box = form.Create<GroupBox>("Box", &form, Rect{100, 10, 145, 80});
  CheckBox* inner = form.Create<CheckBox>("Inner", box, Rect{8, 13, 60, 15});
  int clicks = 0;
  Fonts fonts;
  ImageSet images;
  std::unique_ptr<MainWindow> window;
};

TEST(NativeWindow, ClientAreaAndPlacesAreTheLayoutScaledByDpi) {
  struct Case {
    int dpi, width, height, inner_left;
  };
  for (Case c : {Case{96, 450, 319, 8}, Case{144, 675, 479, 12}}) {
    Window w(c.dpi);
    RECT client{};
    GetClientRect(w.window->Handle(), &client);
    EXPECT_EQ(client.right, c.width) << c.dpi;
    EXPECT_EQ(client.bottom, c.height) << c.dpi;
    RECT inner{};
    HWND handle = w.window->HandleOf(*w.inner);
    GetWindowRect(handle, &inner);
    MapWindowPoints(HWND_DESKTOP, GetParent(handle), reinterpret_cast<POINT*>(&inner), 2);
    EXPECT_EQ(inner.left, c.inner_left) << c.dpi;
    EXPECT_EQ(GetParent(handle), w.window->HandleOf(*w.box)) << "a box's control is its child";
  }
}

TEST(NativeWindow, ANotificationEntersTheModelOnceAndModelChangesComeBackWithoutOne) {
  Window w;
  HWND check = w.window->HandleOf(*w.check);
  SendMessageW(check, BM_CLICK, 0, 0);
  EXPECT_TRUE(w.check->Checked());
  EXPECT_EQ(w.clicks, 1);
  w.check->SetChecked(false);
  EXPECT_EQ(w.clicks, 2);
  // A quick second press is a double click to a drawn button; it is a click all the same.
  SendMessageW(w.window->Handle(), WM_COMMAND, MAKEWPARAM(0, BN_DOUBLECLICKED),
               reinterpret_cast<LPARAM>(check));
  EXPECT_TRUE(w.check->Checked());
  EXPECT_EQ(w.clicks, 3);

  // The up-down's arrows step the model, which writes the edit box.
  NMUPDOWN step{};
  step.hdr.hwndFrom = w.window->HandleOf(*w.up_down);
  step.hdr.code = UDN_DELTAPOS;
  step.iDelta = 1;
  SendMessageW(w.window->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&step));
  EXPECT_EQ(w.edit->Text(), "6");
  EXPECT_EQ(TextOf(w.window->HandleOf(*w.edit)), L"6");
}

TEST(NativeWindow, TypedTextBeyondTheByteLimitOrOutsideCP932IsRefused) {
  struct Case {
    const wchar_t* typed;
    const char* model;  // what the model holds after it, from "ab"
  };
  const Case cases[] = {
      {L"abcd", "abcd"},    {L"abcde", "ab"},   {L"ab\x3042", "ab\x82\xa0"},  // あ is two bytes
      {L"ab\x3042x", "ab"}, {L"a\xD55C", "ab"},                               // not in CP932
  };
  for (const Case& c : cases) {
    Window w;
    w.edit->SetText("ab");
    HWND edit = w.window->HandleOf(*w.edit);
    SetWindowTextW(edit, c.typed);
    EXPECT_EQ(w.edit->Text(), c.model) << c.model;
    EXPECT_EQ(TextOf(edit), w.edit->Text() == "ab" ? L"ab" : c.typed);
  }
}

TEST(NativeWindow, ABlockedBoxSwallowsPressesWithoutGreyingItsControls) {
  Window w;
  w.box->SetEnabled(false);
  HWND inner = w.window->HandleOf(*w.inner);
  EXPECT_TRUE(IsWindowEnabled(inner));
  EXPECT_TRUE(w.window->PreTranslate(w.Press(*w.inner)));
  w.box->SetEnabled(true);
  EXPECT_FALSE(w.window->PreTranslate(w.Press(*w.inner)));
  EXPECT_TRUE(w.inner->Focused()) << "a press focuses through the model";
  w.inner->SetEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(inner)) << "its own flag greys it";
}

TEST(NativeWindow, TheFormsKeysGoToTheModelAndTheRestToTheEditBox) {
  Window w;
  ASSERT_TRUE(w.check->Focused());
  EXPECT_TRUE(w.window->PreTranslate(w.Press(*w.check, WM_KEYDOWN, VK_TAB)));
  EXPECT_TRUE(w.edit->Focused());
  EXPECT_EQ(GetFocus(), w.window->HandleOf(*w.edit));
  EXPECT_FALSE(w.window->PreTranslate(w.Press(*w.edit, WM_KEYDOWN, 'A')));
  EXPECT_FALSE(w.window->PreTranslate(w.Press(*w.edit, WM_KEYDOWN, VK_LEFT)));
  EXPECT_TRUE(w.window->PreTranslate(w.Press(*w.edit, WM_KEYDOWN, VK_ESCAPE)));
  EXPECT_TRUE(w.edit->Focused()) << "Esc does nothing";
}

// A bitmap to paint an owner-drawn item into, white at first.
struct Canvas {
  Canvas(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(info.bmiHeader), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  HBITMAP bitmap;
  HDC dc;
  HGDIOBJ old;
};

// Screen readers see each button as what it is, with its caption and state; the model alone
// changes a value, so no style is an AUTO one, and our painter draws it through custom draw.
TEST(NativeWindow, ButtonsAreButtonsWithTheirCaptionAndStatePaintedByUs) {
  UseScreen();
  Form form{"Form1", 450, 319};
  GroupBox* box = form.Create<GroupBox>("Box", &form, Rect{100, 10, 145, 80});
  auto* check = form.Create<CheckBox>("Check", box, Rect{8, 13, 60, 15});
  auto* radio = form.Create<widgets::RadioButton>("Radio", box, Rect{8, 35, 100, 17});
  auto* button = form.Create<widgets::Button>("Start", &form, Rect{304, 248, 65, 25});
  box->SetCaption("Box");
  check->SetCaption("A&B");
  radio->SetCaption("Ring");
  button->SetCaption("Start");
  Fonts fonts(96);
  ImageSet images(96);
  MainWindow window(form, fonts, images);
  struct Case {
    Control* control;
    LONG style;
    const wchar_t* text;
  };
  for (Case c : {Case{check, BS_CHECKBOX, L"A&&B"}, Case{radio, BS_RADIOBUTTON, L"Ring"},
                 Case{button, BS_PUSHBUTTON, L"Start"}}) {
    HWND hwnd = window.HandleOf(*c.control);
    wchar_t name[16] = {};
    GetClassNameW(hwnd, name, 16);
    EXPECT_STREQ(name, L"Button") << c.control->Name();
    EXPECT_EQ(GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK, c.style) << c.control->Name();
    EXPECT_EQ(TextOf(hwnd), c.text);
  }
  EXPECT_EQ(TextOf(window.HandleOf(*box)), L"Box");
  HWND check_hwnd = window.HandleOf(*check);
  EXPECT_EQ(SendMessageW(check_hwnd, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  check->SetChecked(true);
  radio->SetChecked(true);
  EXPECT_EQ(SendMessageW(check_hwnd, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(window.HandleOf(*radio), BM_GETCHECK, 0, 0), BST_CHECKED);

  // The check box's own look in a bitmap: its box white and framed, the face behind the text.
  for (bool enabled : {true, false}) {
    check->SetEnabled(enabled);
    Canvas canvas(60, 15);
    NMCUSTOMDRAW draw{};
    draw.hdr = {check_hwnd, 0, static_cast<UINT>(NM_CUSTOMDRAW)};
    draw.dwDrawStage = CDDS_PREPAINT;
    draw.hdc = canvas.dc;
    draw.rc = {0, 0, 60, 15};
    LRESULT result = SendMessageW(window.Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&draw));
    EXPECT_EQ(result, CDRF_SKIPDEFAULT);
    EXPECT_EQ(canvas.At(0, 1), RGB(0, 0, 0)) << enabled;
    EXPECT_EQ(canvas.At(1, 2), enabled ? RGB(255, 255, 255) : RGB(0xC0, 0xC0, 0xC0)) << enabled;
    EXPECT_EQ(canvas.At(59, 0), RGB(0xC0, 0xC0, 0xC0)) << enabled;
  }
}

// Labels stay static texts and the spinner the system's own, for screen readers, but both
// look as the painters draw them: Label2's aqua on black, a disabled label embossed, the
// spinner's arrows black while it is enabled and grey over white while it is not.
TEST(NativeWindow, LabelsAndTheSpinnerAreSystemControlsPaintedByThePainters) {
  UseScreen();
  Form form{"Form1", 450, 319};
  auto* path = form.Create<widgets::Label>("Path", &form, Rect{0, 0, 60, 12}, FontRole::kPath);
  auto* unit = form.Create<widgets::Label>("Unit", &form, Rect{0, 20, 60, 12});
  Edit* edit = form.Create<Edit>("Edit", &form, Rect{10, 40, 30, 18}, 4);
  auto* up_down = form.Create<UpDown>("Up", &form, Rect{40, 40, 15, 18}, edit, 1, 9, 5);
  path->SetCaption("C:\\Photos");
  unit->SetCaption("dots");
  unit->SetEnabled(false);
  Fonts fonts(96);
  ImageSet images(96);
  MainWindow window(form, fonts, images);

  auto count = [](const Canvas& canvas, int width, int height, COLORREF colour) {
    int n = 0;
    for (int x = 0; x < width; ++x)
      for (int y = 0; y < height; ++y) n += canvas.At(x, y) == colour;
    return n;
  };
  struct LabelCase {
    widgets::Label* label;
    const wchar_t* text;
    COLORREF back, ink;
  };
  for (LabelCase c : {LabelCase{path, L"C:\\Photos", RGB(0, 0, 0), RGB(0, 0xFF, 0xFF)},
                      LabelCase{unit, L"dots", RGB(0xC0, 0xC0, 0xC0), RGB(255, 255, 255)}}) {
    HWND hwnd = window.HandleOf(*c.label);
    wchar_t name[16] = {};
    GetClassNameW(hwnd, name, 16);
    EXPECT_STREQ(name, L"Static");
    EXPECT_EQ(TextOf(hwnd), c.text);
    RECT client{};
    GetClientRect(hwnd, &client);
    Canvas canvas(client.right, client.bottom);
    DRAWITEMSTRUCT item{ODT_STATIC, 0, 0, ODA_DRAWENTIRE, 0, hwnd, canvas.dc, client, 0};
    SendMessageW(window.Handle(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(canvas.At(0, 0), c.back) << c.label->Name();
    EXPECT_GT(count(canvas, client.right, client.bottom, c.ink), 5) << c.label->Name();
  }

  HWND spinner = window.HandleOf(*up_down);
  wchar_t name[32] = {};
  GetClassNameW(spinner, name, 32);
  EXPECT_STREQ(name, UPDOWN_CLASSW);
  for (bool enabled : {true, false}) {
    up_down->SetEnabled(enabled);
    Canvas canvas(15, 18);
    SendMessageW(spinner, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc), PRF_CLIENT);
    EXPECT_EQ(canvas.At(0, 0), RGB(255, 255, 255)) << enabled;  // the raised edge
    EXPECT_EQ(canvas.At(1, 1), RGB(0xDF, 0xDF, 0xDF)) << enabled;
    EXPECT_EQ(canvas.At(7, 5), enabled ? RGB(0, 0, 0) : RGB(0x80, 0x80, 0x80)) << enabled;
    EXPECT_EQ(canvas.At(8, 6), enabled ? RGB(0xC0, 0xC0, 0xC0) : RGB(255, 255, 255)) << enabled;
  }
}

TEST(NativeWindow, DriveRowsShowTheirCaptionBesideTheDriveImage) {
  UseScreen();
  Form form{"Form1", 450, 319};
  DriveBox* drives = form.Create<DriveBox>("Drives", &form, Rect{0, 16, 145, 18});
  drives->SetDrives({platform::Path(L"C:\\"), platform::Path(L"D:\\")}, {"C:", "D: [DATA]"});
  drives->SetItemIndex(1);
  Fonts fonts(96);
  ImageSet images(96);
  MainWindow window(form, fonts, images);
  HWND box = window.HandleOf(*drives);
  EXPECT_NE(GetWindowLongW(box, GWL_STYLE) & CBS_OWNERDRAWFIXED, 0);
  wchar_t row[32] = {};
  SendMessageW(box, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(row));
  EXPECT_STREQ(row, L"D: [DATA]");

  struct Case {
    UINT state;
    COLORREF behind_text;  // the row's far end
  };
  for (Case c : {Case{0, RGB(255, 255, 255)}, Case{ODS_SELECTED, RGB(0, 0, 0x80)},
                 Case{ODS_COMBOBOXEDIT, RGB(255, 255, 255)}}) {
    Canvas canvas(140, 16);
    DRAWITEMSTRUCT item{ODT_COMBOBOX,        0, 1, ODA_DRAWENTIRE, c.state, box, canvas.dc,
                        RECT{0, 0, 140, 16}, 0};
    SendMessageW(window.Handle(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
    // The drive's box 14 by 7 from (1, 4), framed in black, its lamp green at (11, 8).
    EXPECT_EQ(canvas.At(1, 4), RGB(0, 0, 0)) << c.state;
    EXPECT_EQ(canvas.At(14, 10), RGB(0, 0, 0)) << c.state;
    EXPECT_EQ(canvas.At(5, 6), RGB(0xC0, 0xC0, 0xC0)) << c.state;
    EXPECT_EQ(canvas.At(11, 8), RGB(0, 0xFF, 0)) << c.state;
    EXPECT_EQ(canvas.At(138, 8), c.behind_text) << c.state;
    int inked = 0;
    for (int x = 19; x < 80; ++x)
      for (int y = 0; y < 16; ++y)
        if (canvas.At(x, y) != c.behind_text && canvas.At(x, y) != RGB(0, 0, 0x80)) ++inked;
    EXPECT_GT(inked, 20) << "the caption is drawn " << c.state;
  }
}

TEST(NativeWindow, ThePointerLeavingThePanelMakesItsNextReportAMove) {
  UseScreen();
  Form form{"Form1", 450, 319};
  Panel* panel = form.Create<Panel>("Panel", &form, Rect{0, 200, 449, 41});
  CheckBox* inner = form.Create<CheckBox>("Inner", panel, Rect{100, 10, 60, 15});
  int moves = 0;
  panel->OnMouseMove = [&](int, int) { ++moves; };
  Fonts fonts(96);
  ImageSet images(96);
  MainWindow window(form, fonts, images);
  window.Show();
  HWND panel_hwnd = window.HandleOf(*panel);
  auto on_panel = [&](UINT message) {
    window.PreTranslate(MSG{panel_hwnd, message, 0, MAKELPARAM(40, 20), 0, {}});
  };
  auto cursor_to = [&](HWND hwnd, int x, int y) {
    POINT at{x, y};
    ClientToScreen(hwnd, &at);
    SetCursorPos(at.x, at.y);
  };

  cursor_to(panel_hwnd, 40, 20);  // Windows tracks only a window the pointer is over
  on_panel(WM_MOUSEMOVE);
  EXPECT_EQ(moves, 1);
  TRACKMOUSEEVENT asked{sizeof asked, TME_QUERY, nullptr, 0};
  TrackMouseEvent(&asked);
  EXPECT_EQ(asked.hwndTrack, panel_hwnd) << "its leaving is asked for";
  EXPECT_NE(asked.dwFlags & TME_LEAVE, 0u);
  on_panel(WM_MOUSEMOVE);
  EXPECT_EQ(moves, 1) << "a report at the same place is no move";

  struct Case {
    const char* where;
    bool left;
  };
  for (Case c : {Case{"over the panel", false}, Case{"over its child", false},
                 Case{"outside the window", true}}) {
    std::string where = c.where;
    if (where == "over the panel") cursor_to(panel_hwnd, 300, 20);
    if (where == "over its child") cursor_to(window.HandleOf(*inner), 5, 5);
    if (where == "outside the window") cursor_to(window.Handle(), -100, -100);
    int before = moves;
    on_panel(WM_MOUSELEAVE);
    on_panel(WM_MOUSEMOVE);
    EXPECT_EQ(moves - before, c.left ? 1 : 0) << c.where;
  }
}

TEST(NativeWindow, TheModelsTopRowFollowsTheListsBarAndWheel) {
  UseScreen();
  platform::FakePlatform system('\\', "C:\\");
  for (int i = 0; i < 20; ++i) system.AddFolder("C:\\f" + std::to_string(100 + i));
  Form form{"Form1", 450, 319};
  CheckBox* check = form.Create<CheckBox>("Check", &form, Rect{200, 10, 60, 15});
  FolderList* list = form.Create<FolderList>("List", &form, Rect{0, 36, 145, 237});
  list->Link(&system, nullptr, nullptr, nullptr, 0);
  list->Refresh();
  ASSERT_EQ(list->Rows().size(), 21u);  // 14 in sight, so the top row goes from 0 to 7
  Fonts fonts(96);
  ImageSet images(96);
  MainWindow window(form, fonts, images);
  window.Show();
  HWND hwnd = window.HandleOf(*list);
  auto native_top = [&] { return static_cast<int>(SendMessageW(hwnd, LB_GETTOPINDEX, 0, 0)); };

  struct Case {
    WPARAM scroll;
    int top;
  };
  for (Case c : {Case{SB_LINEDOWN, 1}, Case{SB_LINEDOWN, 2}, Case{SB_PAGEDOWN, 7},
                 Case{SB_LINEUP, 6}, Case{SB_TOP, 0}, Case{SB_BOTTOM, 7}}) {
    SendMessageW(hwnd, WM_VSCROLL, c.scroll, 0);
    EXPECT_EQ(list->TopRow(), c.top) << c.scroll;
    EXPECT_EQ(native_top(), c.top) << c.scroll;
  }
  list->SelectRow(15);
  EXPECT_EQ(list->TopRow(), 7) << "a row in sight is chosen where it is";
  EXPECT_EQ(native_top(), 7);

  // The wheel over the list scrolls it, also while another control has the focus.
  SendMessageW(hwnd, WM_VSCROLL, SB_TOP, 0);
  check->Focus();
  RECT place{};
  GetWindowRect(hwnd, &place);
  MSG wheel{window.HandleOf(*check),
            WM_MOUSEWHEEL,
            MAKEWPARAM(0, -WHEEL_DELTA),
            MAKELPARAM(place.left + 40, place.top + 40),
            0,
            {}};
  EXPECT_TRUE(window.PreTranslate(wheel));
  EXPECT_GT(list->TopRow(), 0);
  EXPECT_EQ(native_top(), list->TopRow());
}

// Screen readers read the run's folder and count from a static text and find Cancel a real
// button; both are painted by the progress painter, the button framed as the focused one.
TEST(ProgressWindow, TheFolderAndCountAreAStaticTextAndCancelAButtonPaintedByUs) {
  UseScreen();
  Fonts fonts(96);
  Win32RunDisplay runs(fonts);
  std::unique_ptr<widgets::ProgressWindow> progress = runs.ShowProgress("C:\\Photos", [] {});
  HWND window = FindWindowW(L"RuktProgress", nullptr);
  ASSERT_NE(window, nullptr);
  HWND text = FindWindowExW(window, nullptr, L"Static", nullptr);
  HWND cancel = FindWindowExW(window, nullptr, L"Button", nullptr);
  ASSERT_NE(text, nullptr);
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(TextOf(text), L"C:\\Photos");
  progress->SetProgress(1, 4);
  EXPECT_EQ(TextOf(text), L"C:\\Photos  1 / 4");
  EXPECT_EQ(TextOf(cancel), L"\x30AD\x30E3\x30F3\x30BB\x30EB");  // キャンセル

  Canvas button(75, 23);
  NMCUSTOMDRAW draw{};
  draw.hdr = {cancel, 0, static_cast<UINT>(NM_CUSTOMDRAW)};
  draw.dwDrawStage = CDDS_PREPAINT;
  draw.hdc = button.dc;
  EXPECT_EQ(SendMessageW(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&draw)), CDRF_SKIPDEFAULT);
  EXPECT_EQ(button.At(0, 0), RGB(0, 0, 0));
  RECT place{};
  GetClientRect(text, &place);
  Canvas line(place.right, place.bottom);
  DRAWITEMSTRUCT item{ODT_STATIC, 0, 0, ODA_DRAWENTIRE, 0, text, line.dc, place, 0};
  SendMessageW(window, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(line.At(place.right - 1, 0), RGB(0xC0, 0xC0, 0xC0));
  int inked = 0;
  for (int x = 0; x < place.right; ++x)
    for (int y = 0; y < place.bottom; ++y) inked += line.At(x, y) == RGB(0, 0, 0);
  EXPECT_GT(inked, 10) << "the folder is drawn";
}

TEST(HelpWindow, FoundUnderAnyNameAndMissingOneSaysSo) {
  namespace fs = std::filesystem;
  const fs::path folder = rukt::testing::NewTempFolder(L"rukt-help-Jos\xE9");
  ASSERT_FALSE(folder.empty());
  fs::create_directories(folder / L"\xC0AC\xC9C4");  // 사진
  std::ofstream(folder / L"\xC0AC\xC9C4" / L"Rukt.hlp") << "<p>the help</p>";
  Fonts fonts(96);
  struct Case {
    fs::path file;
    const wchar_t* shown;
  };
  const Case cases[] = {
      {folder / L"\xC0AC\xC9C4" / L"Rukt.hlp", L"the help"},
      {folder / L"_" / L"Rukt.hlp", L"\\_\\Rukt.hlp \x304C\x898B\x3064\x304B"},  // が見つか…
  };
  for (const Case& c : cases) {
    Win32Help help(fonts);
    help.Help(platform::Path(c.file.wstring()), widgets::HelpCommand::kContents, "");
    HWND window = FindWindowW(L"RuktHelp", nullptr);
    ASSERT_NE(window, nullptr);
    wchar_t text[512] = {};
    GetWindowTextW(FindWindowExW(window, nullptr, L"RuktHelpText", nullptr), text, 512);
    EXPECT_NE(std::wstring(text).find(c.shown), std::wstring::npos) << c.file.string();
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

// Answers the question box, once it is up, by `message` to its focused button or itself.
struct Answering {
  struct Key {
    UINT message;
    WPARAM key;
  };
  static inline std::vector<Key> keys;
  static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
    HWND question = FindWindowW(L"RuktDialog", nullptr);
    if (!question || !IsWindowVisible(question)) return;
    KillTimer(nullptr, id);
    for (Key k : keys)
      PostMessageW(k.message == WM_CLOSE ? question : GetFocus(), k.message, k.key, 0);
  }
};

TEST(QuestionBox, EscIsNoEnterTheDefaultYesAndTheCloseBoxItsOwnResult) {
  Fonts fonts(96);
  Win32Dialogs dialogs(fonts);
  struct Case {
    std::vector<Answering::Key> keys;
    Answer answer;
  };
  const Case cases[] = {
      {{{WM_KEYDOWN, VK_ESCAPE}}, Answer::kNo},
      {{{WM_KEYDOWN, VK_RETURN}}, Answer::kYes},
      {{{WM_CHAR, 'n'}}, Answer::kNo},
      {{{WM_CHAR, 'y'}}, Answer::kYes},
      {{{WM_SYSCHAR, 'N'}}, Answer::kNo},  // Alt with the marked letter
      {{{WM_KEYDOWN, VK_TAB}, {WM_KEYDOWN, VK_RETURN}}, Answer::kNo},
      {{{WM_KEYDOWN, VK_RIGHT}, {WM_KEYDOWN, VK_LEFT}, {WM_KEYDOWN, VK_RETURN}}, Answer::kYes},
      {{{WM_CLOSE, 0}}, Answer::kClosed},
  };
  for (const Case& c : cases) {
    Answering::keys = c.keys;
    SetTimer(nullptr, 0, 10, Answering::Tick);
    EXPECT_EQ(dialogs.Ask("?", "caption", widgets::DialogIcon::kQuestion), c.answer)
        << c.keys.size() << " " << c.keys[0].message << " " << c.keys[0].key;
  }
}

// What a box, once it is up, holds: each child's class, text, style and place, and how the
// buttons paint themselves through custom draw, into a bitmap: the top left pixel of each.
struct Inspecting {
  struct Child {
    std::wstring window_class, text;
    LONG style;
    RECT place;
    LRESULT drawn;
    COLORREF corner;
  };
  static inline std::vector<Child> children;
  static BOOL CALLBACK Collect(HWND child, LPARAM) {
    wchar_t name[32] = {};
    GetClassNameW(child, name, 32);
    Child c{name, TextOf(child), GetWindowLongW(child, GWL_STYLE), {}, 0, 0};
    GetWindowRect(child, &c.place);
    if (c.window_class == L"Button") {
      Canvas canvas(75, 23);
      NMCUSTOMDRAW draw{};
      draw.hdr = {child, 0, static_cast<UINT>(NM_CUSTOMDRAW)};
      draw.dwDrawStage = CDDS_PREPAINT;
      draw.hdc = canvas.dc;
      draw.rc = {0, 0, 75, 23};
      c.drawn = SendMessageW(GetParent(child), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&draw));
      c.corner = canvas.At(0, 0);
    }
    children.push_back(c);
    return TRUE;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = FindWindowW(L"RuktDialog", nullptr);
    if (!box || !IsWindowVisible(box)) return;
    KillTimer(nullptr, id);
    children.clear();
    EnumChildWindows(box, Collect, 0);
    PostMessageW(box, WM_CLOSE, 0, 0);
  }
};

// Screen readers read the message from a real static text and the answers from real buttons,
// which our painter draws: the focused default one framed in black, the other not.
TEST(QuestionBox, TheTextIsAStaticAndTheAnswersAreButtonsPaintedByUs) {
  Fonts fonts(96);
  Win32Dialogs dialogs(fonts);
  struct Case {
    bool question;
    std::vector<const wchar_t*> buttons;
  };
  for (const Case& c :
       {Case{true, {L"\x306F\x3044(&Y)", L"\x3044\x3044\x3048(&N)"}}, Case{false, {L"OK"}}}) {
    SetTimer(nullptr, 0, 10, Inspecting::Tick);
    if (c.question) {
      dialogs.Ask("Line one\nline two", "caption", widgets::DialogIcon::kQuestion);
    } else {
      dialogs.Message("Line one\nline two", "caption", widgets::DialogIcon::kStop);
    }
    const auto& children = Inspecting::children;
    ASSERT_EQ(children.size(), c.buttons.size() + 1) << c.question;
    EXPECT_EQ(children[0].window_class, L"Static");
    EXPECT_EQ(children[0].text, L"Line one\nline two");
    for (std::size_t i = 0; i < c.buttons.size(); ++i) {
      const Inspecting::Child& button = children[i + 1];
      EXPECT_EQ(button.window_class, L"Button");
      EXPECT_EQ(button.text, c.buttons[i]);
      EXPECT_EQ(button.style & BS_TYPEMASK, BS_PUSHBUTTON);
      EXPECT_EQ(button.drawn, CDRF_SKIPDEFAULT);
      EXPECT_EQ(button.corner, i == 0 ? RGB(0, 0, 0) : RGB(255, 255, 255)) << i;
    }
  }
}

// The two buttons stand as far apart as in the Linux box, scaled.
TEST(QuestionBox, ButtonsAsFarApartAsInTheLinuxBox) {
  for (int dpi : {96, 144}) {
    Fonts fonts(dpi);
    Win32Dialogs dialogs(fonts);
    SetTimer(nullptr, 0, 10, Inspecting::Tick);
    dialogs.Ask("?", "caption", widgets::DialogIcon::kQuestion);
    ASSERT_EQ(Inspecting::children.size(), 3u) << dpi;
    const RECT& yes = Inspecting::children[1].place;
    const RECT& no = Inspecting::children[2].place;
    EXPECT_EQ(no.left - yes.right, MulDiv(widgets::kDialogButtonGap, dpi, 96)) << dpi;
    EXPECT_EQ(widgets::kDialogButtonGap, 6);
  }
}

}  // namespace
}  // namespace rukt::win32
