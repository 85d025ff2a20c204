// The window as a screen reader meets it, through the accessibility interface: every control
// of the real form with its name, its role and, for the ticks and radio buttons, its checked
// state.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <oleacc.h>

#include <functional>
#include <string>

#include "text/wide.h"
#include "ui/form_fixture.h"
#include "win32/fonts.h"
#include "win32/images.h"
#include "win32/main_window.h"
#include "win32/screen.h"

namespace rukt::win32 {
namespace {

using widgets::Control;
using widgets::Kind;

// The role the system gives a standard control, from what it derives it from: the window's
// class, and for a button its BS_ type. Wine's accessibility layer answers ROLE_SYSTEM_CLIENT
// for these classes; Windows answers this.
LONG DerivedRole(HWND hwnd) {
  wchar_t name[64] = {};
  RealGetWindowClassW(hwnd, name, 64);
  std::wstring window_class = name;
  if (window_class == L"Button") {
    switch (GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
        return ROLE_SYSTEM_CHECKBUTTON;
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON:
        return ROLE_SYSTEM_RADIOBUTTON;
      case BS_GROUPBOX:
        return ROLE_SYSTEM_GROUPING;
      default:
        return ROLE_SYSTEM_PUSHBUTTON;
    }
  }
  if (window_class == L"Static") return ROLE_SYSTEM_STATICTEXT;
  if (window_class == L"Edit") return ROLE_SYSTEM_TEXT;
  if (window_class == L"ComboBox") return ROLE_SYSTEM_COMBOBOX;
  if (window_class == L"ListBox") return ROLE_SYSTEM_LIST;
  if (window_class == UPDOWN_CLASSW) return ROLE_SYSTEM_SPINBUTTON;
  return ROLE_SYSTEM_CLIENT;
}

// What a screen reader is to hear for a control of the model. Our own boxes (the group
// boxes, the radio groups, the panel) are windows of our class, which the system gives the
// client role; the picture is a static control.
LONG ExpectedRole(const Control& control) {
  switch (control.kind()) {
    case Kind::kCheckBox:
      return ROLE_SYSTEM_CHECKBUTTON;
    case Kind::kRadioItem:
    case Kind::kRadioButton:
      return ROLE_SYSTEM_RADIOBUTTON;
    case Kind::kButton:
    case Kind::kBitButton:
      return ROLE_SYSTEM_PUSHBUTTON;
    case Kind::kLabel:
    case Kind::kImage:
      return ROLE_SYSTEM_STATICTEXT;
    case Kind::kEdit:
      return ROLE_SYSTEM_TEXT;
    case Kind::kUpDown:
      return ROLE_SYSTEM_SPINBUTTON;
    case Kind::kDriveBox:
      return ROLE_SYSTEM_COMBOBOX;
    case Kind::kFolderList:
      return ROLE_SYSTEM_LIST;
    default:
      return ROLE_SYSTEM_CLIENT;
  }
}

// Whether the model holds the control ticked or selected, for the kinds that have a state.
int ExpectedCheck(const Control& control) {
  if (control.kind() == Kind::kCheckBox)
    return static_cast<const widgets::CheckBox&>(control).Checked() ? BST_CHECKED : BST_UNCHECKED;
  if (control.kind() == Kind::kRadioButton)
    return static_cast<const widgets::RadioButton&>(control).Checked() ? BST_CHECKED
                                                                       : BST_UNCHECKED;
  if (control.kind() == Kind::kRadioItem)
    return static_cast<const widgets::RadioItem&>(control).Selected() ? BST_CHECKED : BST_UNCHECKED;
  return -1;
}

struct Heard {
  std::wstring name;
  LONG role = 0;
  LONG state = 0;
};

Heard Hear(HWND hwnd) {
  Heard heard;
  IAccessible* accessible = nullptr;
  if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT),
                                        __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&accessible))) ||
      !accessible)
    return heard;
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  if (accessible->get_accName(self, &name) == S_OK && name) heard.name = name;
  SysFreeString(name);
  VARIANT value;
  VariantInit(&value);
  if (SUCCEEDED(accessible->get_accRole(self, &value)) && value.vt == VT_I4)
    heard.role = value.lVal;
  VariantClear(&value);
  if (SUCCEEDED(accessible->get_accState(self, &value)) && value.vt == VT_I4)
    heard.state = value.lVal;
  VariantClear(&value);
  accessible->Release();
  return heard;
}

class Accessibility : public ui::testing::FormTest {};

TEST_F(Accessibility, EveryControlHasItsCaptionAsNameItsRoleAndItsState) {
  static Screen screen;  // common controls and the window classes
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ui::TForm1& form = Create();
  form.CheckBox3->SetChecked(true);
  Fonts fonts(96);
  ImageSet images(96);
  MainWindow window(form, fonts, images);
  int seen = 0;
  std::function<void(const Control&)> walk = [&](const Control& parent) {
    for (const Control* control : parent.Children()) {
      walk(*control);
      HWND hwnd = window.HandleOf(*control);
      ASSERT_NE(hwnd, nullptr) << control->Name();
      ++seen;
      Heard heard = Hear(hwnd);
      std::wstring caption = text::WideForShowing(control->Caption());
      if (control->kind() != Kind::kEdit && control->kind() != Kind::kDriveBox &&
          control->kind() != Kind::kFolderList && !caption.empty()) {
        EXPECT_EQ(heard.name, caption) << control->Name();
      }
      LONG role = heard.role == ROLE_SYSTEM_CLIENT ? DerivedRole(hwnd) : heard.role;
      EXPECT_EQ(role, ExpectedRole(*control)) << control->Name();
      EXPECT_EQ((heard.state & STATE_SYSTEM_UNAVAILABLE) != 0, !control->Enabled())
          << control->Name();
      if (int check = ExpectedCheck(*control); check >= 0) {
        // Wine tells no checked state; Windows takes it from BM_GETCHECK.
        bool checked = heard.role == ROLE_SYSTEM_CLIENT
                           ? SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED
                           : (heard.state & STATE_SYSTEM_CHECKED) != 0;
        EXPECT_EQ(checked, check == BST_CHECKED) << control->Name();
      }
    }
  };
  walk(form);
  EXPECT_EQ(seen, 45 + 8);  // the controls and the radio groups' items
}

}  // namespace
}  // namespace rukt::win32
