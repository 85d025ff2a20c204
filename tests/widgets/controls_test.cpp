#include "widgets/controls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "settings/io_error.h"
#include "widgets/fake_dialogs.h"

namespace rukt::widgets {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string Names(const std::vector<Control*>& controls) {
  std::string names;
  for (const Control* c : controls) names += (names.empty() ? "" : " ") + c->Name();
  return names;
}

// A small option form: every control logs its name when its OnClick runs.
struct Options {
  Form form{"Form1", 300, 200};
  std::vector<std::string> log;
  CheckBox* check = form.Create<CheckBox>("Check", &form, Rect{0, 0, 60, 15});
  RadioGroup* group = form.Create<RadioGroup>("Group", &form, Rect{0, 20, 145, 60},
                                              std::vector<std::string>{"a", "b", "c"},
                                              std::vector<int>{13, 27, 41}, 14);
  GroupBox* box = form.Create<GroupBox>("Box", &form, Rect{150, 0, 145, 80});
  CheckBox* inner = form.Create<CheckBox>("Inner", box, Rect{8, 13, 60, 15});
  RadioButton* rb1 = form.Create<RadioButton>("Rb1", box, Rect{8, 35, 100, 17});
  RadioButton* rb2 = form.Create<RadioButton>("Rb2", box, Rect{8, 53, 100, 15});
  Edit* edit = form.Create<Edit>("Edit", &form, Rect{0, 90, 30, 18});
  UpDown* up_down = form.Create<UpDown>("Up", &form, Rect{30, 90, 15, 18}, edit, 1, 9, 5);
  Label* label = form.Create<Label>("Label", &form, Rect{0, 120, 30, 12});
  Button* button = form.Create<Button>("Button", &form, Rect{0, 140, 65, 25});

  Options() {
    check->SetTabOrder(0);
    group->SetTabOrder(1);
    box->SetTabOrder(2);
    inner->SetTabOrder(0);
    rb1->SetTabOrder(1);
    rb2->SetTabOrder(2);
    edit->SetTabOrder(3);
    button->SetTabOrder(4);
    rb2->SetChecked(true);
    group->SetItemIndex(0);
    for (Control* c : All()) {
      c->OnClick = [this, c] { log.push_back(c->Name()); };
    }
  }

  std::vector<Control*> All() {
    return {check, group, group->Item(0), group->Item(1), group->Item(2), box,   inner,
            rb1,   rb2,   edit,           up_down,        label,          button};
  }

  // Values, then the controls whose own flag is off, then those that take no input.
  std::string State() {
    std::string off;
    std::string blocked;
    for (Control* c : All()) {
      if (!c->Enabled()) off += " " + c->Name();
      if (!c->AcceptsInput()) blocked += " " + c->Name();
    }
    return "check=" + std::to_string(check->Checked()) +
           " inner=" + std::to_string(inner->Checked()) +
           " group=" + std::to_string(group->ItemIndex()) + " rb=" + (rb1->Checked() ? "1" : "") +
           (rb2->Checked() ? "2" : "") + " edit=" + edit->Text() + " label=" + label->Caption() +
           " |off:" + off + " |blocked:" + blocked;
  }
};

const char kStart[] = "check=0 inner=0 group=0 rb=2 edit=5 label= |off: |blocked:";

struct HandlerCase {
  const char* name;
  std::function<void(Options&)> action;
  std::vector<std::string> handlers;
  std::string state;
};

TEST(ChangeHandlerRule, EachActionRunsExactlyTheHandlersOfRealChanges) {
  const std::vector<HandlerCase> cases = {
      {"program tick",
       [](Options& o) { o.check->SetChecked(true); },
       {"Check"},
       "check=1 inner=0 group=0 rb=2 edit=5 label= |off: |blocked:"},
      {"program tick to the same value",
       [](Options& o) { o.check->SetChecked(false); },
       {},
       kStart},
      {"program tick while disabled",
       [](Options& o) {
         o.check->SetEnabled(false);
         o.check->SetChecked(true);
       },
       {"Check"},
       "check=1 inner=0 group=0 rb=2 edit=5 label= |off: Check |blocked: Check"},
      {"program tick inside a disabled box",
       [](Options& o) {
         o.box->SetEnabled(false);
         o.inner->SetChecked(true);
       },
       {"Inner"},
       "check=0 inner=1 group=0 rb=2 edit=5 label= |off: Box |blocked: Box Inner Rb1 Rb2"},
      {"user click toggles",
       [](Options& o) { o.check->Click(); },
       {"Check"},
       "check=1 inner=0 group=0 rb=2 edit=5 label= |off: |blocked:"},
      {"user click twice",
       [](Options& o) { o.check->Click(), o.check->Click(); },
       {"Check", "Check"},
       kStart},
      {"user click on a disabled box",
       [](Options& o) {
         o.check->SetEnabled(false);
         o.check->Click();
       },
       {},
       "check=0 inner=0 group=0 rb=2 edit=5 label= |off: Check |blocked: Check"},
      {"user click inside a disabled group box",
       [](Options& o) {
         o.box->SetEnabled(false);
         o.inner->Click();
       },
       {},
       "check=0 inner=0 group=0 rb=2 edit=5 label= |off: Box |blocked: Box Inner Rb1 Rb2"},
      {"user click inside a hidden group box",
       [](Options& o) {
         o.box->SetVisible(false);
         o.inner->Click();
       },
       {},
       "check=0 inner=0 group=0 rb=2 edit=5 label= |off: |blocked: Box Inner Rb1 Rb2"},
      {"program index change",
       [](Options& o) { o.group->SetItemIndex(2); },
       {"Group"},
       "check=0 inner=0 group=2 rb=2 edit=5 label= |off: |blocked:"},
      {"program index to the same value", [](Options& o) { o.group->SetItemIndex(0); }, {}, kStart},
      {"program index beyond the last",
       [](Options& o) { o.group->SetItemIndex(7); },
       {"Group"},
       "check=0 inner=0 group=2 rb=2 edit=5 label= |off: |blocked:"},
      {"beyond the last while the last is selected",
       [](Options& o) {
         o.group->SetItemIndex(2);
         o.group->SetItemIndex(3);
       },
       {"Group"},
       "check=0 inner=0 group=2 rb=2 edit=5 label= |off: |blocked:"},
      {"program index -1 clears silently",
       [](Options& o) { o.group->SetItemIndex(-1); },
       {},
       "check=0 inner=0 group=-1 rb=2 edit=5 label= |off: |blocked:"},
      {"program index back from -1",
       [](Options& o) {
         o.group->SetItemIndex(-1);
         o.group->SetItemIndex(0);
       },
       {"Group"},
       kStart},
      {"program index while disabled",
       [](Options& o) {
         o.group->SetEnabled(false);
         o.group->SetItemIndex(1);
       },
       {"Group"},
       "check=0 inner=0 group=1 rb=2 edit=5 label= |off: Group Group[0] Group[1] Group[2] "
       "|blocked: Group Group[0] Group[1] Group[2]"},
      {"user click on another item",
       [](Options& o) { o.group->ClickItem(1); },
       {"Group"},
       "check=0 inner=0 group=1 rb=2 edit=5 label= |off: |blocked:"},
      {"user click on the item itself",
       [](Options& o) { o.group->Item(2)->Click(); },
       {"Group"},
       "check=0 inner=0 group=2 rb=2 edit=5 label= |off: |blocked:"},
      {"user click on the selected item", [](Options& o) { o.group->ClickItem(0); }, {}, kStart},
      {"user click on a disabled group",
       [](Options& o) {
         o.group->SetEnabled(false);
         o.group->ClickItem(1);
       },
       {},
       "check=0 inner=0 group=0 rb=2 edit=5 label= |off: Group Group[0] Group[1] Group[2] "
       "|blocked: Group Group[0] Group[1] Group[2]"},
      {"user click on a disabled item",
       [](Options& o) {
         o.group->Item(1)->SetEnabled(false);
         o.group->ClickItem(1);
       },
       {},
       "check=0 inner=0 group=0 rb=2 edit=5 label= |off: Group[1] |blocked: Group[1]"},
      // Setters that must run nothing.
      {"disable and enable",
       [](Options& o) {
         for (Control* c : o.All()) c->SetEnabled(false);
         for (Control* c : o.All()) c->SetEnabled(true);
       },
       {},
       kStart},
      {"hide and show",
       [](Options& o) {
         for (Control* c : o.All()) c->SetVisible(false);
         for (Control* c : o.All()) c->SetVisible(true);
       },
       {},
       kStart},
      {"caption",
       [](Options& o) { o.label->SetCaption("x"), o.check->SetCaption("y"); },
       {},
       "check=0 inner=0 group=0 rb=2 edit=5 label=x |off: |blocked:"},
      {"program edit text",
       [](Options& o) { o.edit->SetText("7"); },
       {},
       "check=0 inner=0 group=0 rb=2 edit=7 label= |off: |blocked:"},
      {"user edit text",
       [](Options& o) { o.edit->UserSetText("8"); },
       {},
       "check=0 inner=0 group=0 rb=2 edit=8 label= |off: |blocked:"},
      {"program radio button",
       [](Options& o) { o.rb1->SetChecked(true); },
       {},
       "check=0 inner=0 group=0 rb=1 edit=5 label= |off: |blocked:"},
      {"program radio button off selects none",
       [](Options& o) { o.rb2->SetChecked(false); },
       {},
       "check=0 inner=0 group=0 rb= edit=5 label= |off: |blocked:"},
      {"user radio button",
       [](Options& o) { o.rb1->Click(); },
       {},
       "check=0 inner=0 group=0 rb=1 edit=5 label= |off: |blocked:"},
      {"up-down position",
       [](Options& o) { o.up_down->SetPosition(8); },
       {},
       "check=0 inner=0 group=0 rb=2 edit=8 label= |off: |blocked:"},
      {"up-down step",
       [](Options& o) { o.up_down->Step(-1); },
       {},
       "check=0 inner=0 group=0 rb=2 edit=4 label= |off: |blocked:"},
  };
  for (const HandlerCase& c : cases) {
    SCOPED_TRACE(c.name);
    Options o;
    ASSERT_EQ(o.State(), kStart);
    c.action(o);
    EXPECT_EQ(o.log, c.handlers);
    EXPECT_EQ(o.State(), c.state);
  }
}

TEST(ChangeHandlerRule, NestedChangesRunTheirHandlersAtOnceWithTheNewValueInPlace) {
  Options o;
  o.check->OnClick = [&] {
    o.log.push_back("Check=" + std::to_string(o.check->Checked()));
    o.inner->SetChecked(true);
    o.group->SetItemIndex(2);
    o.log.push_back("Check done");
  };
  o.inner->OnClick = [&] {
    o.log.push_back("Inner=" + std::to_string(o.inner->Checked()));
    o.group->SetItemIndex(1);
  };
  o.group->OnClick = [&] { o.log.push_back("Group=" + std::to_string(o.group->ItemIndex())); };
  o.check->Click();
  EXPECT_THAT(o.log, ElementsAre("Check=1", "Inner=1", "Group=1", "Group=2", "Check done"));
}

TEST(ChangeHandlerRule, AnErrorEndsTheHandlerThatRaisedItAndReachesTheErrorHandler) {
  Options o;
  std::vector<int> codes;
  o.form.SetErrorHandler([&](const std::exception& e) {
    auto* io = dynamic_cast<const settings::IOError*>(&e);
    codes.push_back(io ? io->Code() : -1);
  });
  o.inner->OnClick = [&] {
    o.log.push_back("Inner");
    throw settings::IOError(3);
  };
  o.check->OnClick = [&] {
    o.log.push_back("Check");
    o.inner->SetChecked(true);  // the inner error ends this handler too
    o.log.push_back("Check done");
  };
  o.check->Click();
  EXPECT_THAT(o.log, ElementsAre("Check", "Inner"));
  EXPECT_THAT(codes, ElementsAre(3));
  EXPECT_TRUE(o.check->Checked());
  EXPECT_TRUE(o.inner->Checked());

  // A program change outside any dispatch leaves the error to its caller.
  EXPECT_THROW(o.inner->SetChecked(false), settings::IOError);
}

TEST(ChangeHandlerRule, WithoutAnErrorHandlerTheDispatchRethrows) {
  Options o;
  o.button->OnClick = [] { throw settings::IOError(5); };
  EXPECT_THROW(o.button->Click(), settings::IOError);
}

struct FocusCase {
  const char* name;
  std::function<void(Options&)> action;
  std::string focus;  // empty: no focus
};

TEST(EnabledRules, BlockingOrDisablingTheFocusedControlLeavesNoFocus) {
  const std::vector<FocusCase> cases = {
      {"click focuses a check box", [](Options& o) { o.inner->Click(); }, "Inner"},
      {"disable the focused control",
       [](Options& o) {
         o.check->Click();
         o.check->SetEnabled(false);
       },
       ""},
      {"disable the box holding it",
       [](Options& o) {
         o.inner->Click();
         o.box->SetEnabled(false);
       },
       ""},
      {"hide the focused control",
       [](Options& o) {
         o.check->Click();
         o.check->SetVisible(false);
       },
       ""},
      {"disable a group with the focused item",
       [](Options& o) {
         o.group->ClickItem(1);
         o.group->SetEnabled(false);
       },
       ""},
      {"disable another box",
       [](Options& o) {
         o.check->Click();
         o.box->SetEnabled(false);
       },
       "Check"},
      {"a blocked control cannot take the focus",
       [](Options& o) {
         o.box->SetEnabled(false);
         o.inner->Focus();
         o.form.SetFocus(o.rb2);
       },
       ""},
      {"an unselected radio button cannot take the focus",
       [](Options& o) {
         o.rb1->Focus();
         o.form.SetFocus(o.group->Item(1));
       },
       ""},
      {"a user click on a radio button selects and focuses it", [](Options& o) { o.rb1->Click(); },
       "Rb1"},
      {"a click on a label takes no focus", [](Options& o) { o.label->Click(); }, ""},
  };
  for (const FocusCase& c : cases) {
    SCOPED_TRACE(c.name);
    Options o;
    c.action(o);
    Control* focused = o.form.FocusedControl();
    EXPECT_EQ(focused ? focused->Name() : "", c.focus);
  }
}

TEST(EnabledRules, EnablingAGroupAgainEnablesEveryItemAndBoxesGiveBackTheChildrensOwnFlags) {
  Options o;
  o.group->Item(1)->SetEnabled(false);
  o.inner->SetEnabled(false);
  o.group->SetEnabled(false);
  o.box->SetEnabled(false);
  o.group->SetEnabled(true);
  o.box->SetEnabled(true);
  EXPECT_EQ(o.State(), "check=0 inner=0 group=0 rb=2 edit=5 label= |off: Inner |blocked: Inner");
}

// The window's shape: boxes placed out of creation order, a box with its own controls, a
// disabled edit in an enabled box, up-downs that are no tab stops.
struct Window {
  Form form{"Form1", 450, 319};
  std::vector<std::string> log;
  Label* label1 = form.Create<Label>("Label1", &form, Rect{0, 0, 60, 12});
  RadioGroup* rg1 = form.Create<RadioGroup>("RadioGroup1", &form, Rect{151, 16, 145, 55},
                                            std::vector<std::string>{"star", "ring"},
                                            std::vector<int>{13, 32}, 19);
  DriveBox* drive = form.Create<DriveBox>("DriveComboBox1", &form, Rect{0, 16, 145, 18});
  FolderList* list = form.Create<FolderList>("DirectoryListBox1", &form, Rect{0, 36, 145, 237});
  RadioGroup* rg2 =
      form.Create<RadioGroup>("RadioGroup2", &form, Rect{151, 72, 145, 48},
                              std::vector<std::string>{"rel", "abs"}, std::vector<int>{13, 28}, 15);
  GroupBox* gb1 = form.Create<GroupBox>("GroupBox1", &form, Rect{151, 121, 145, 46});
  Edit* edit1 = form.Create<Edit>("Edit1", &form, Rect{208, 29, 50, 18}, 8);
  RadioGroup* rg3 = form.Create<RadioGroup>("RadioGroup3", &form, Rect{303, 16, 145, 73},
                                            std::vector<std::string>{"std", "all", "gra", "other"},
                                            std::vector<int>{13, 27, 41, 55}, 14);
  GroupBox* gb2 = form.Create<GroupBox>("GroupBox2", &form, Rect{303, 91, 145, 41});
  GroupBox* gb3 = form.Create<GroupBox>("GroupBox3", &form, Rect{303, 134, 145, 73});
  GroupBox* gb4 = form.Create<GroupBox>("GroupBox4", &form, Rect{151, 168, 145, 105});
  Button* start = form.Create<Button>("Start", &form, Rect{304, 248, 65, 25});
  Button* ok = form.Create<Button>("OK", &form, Rect{383, 248, 65, 25});
  Panel* panel = form.Create<Panel>("Panel1", &form, Rect{0, 278, 449, 41});
  BitButton* bit1 = form.Create<BitButton>("BitBtn1", &form, Rect{429, 0, 21, 20}, "help");
  BitButton* bit2 = form.Create<BitButton>("BitBtn2", &form, Rect{408, 0, 21, 20}, "globe");
  GroupBox* gb5 = form.Create<GroupBox>("GroupBox5", &form, Rect{303, 208, 145, 36});
  CheckBox* cb1 = form.Create<CheckBox>("CheckBox1", gb1, Rect{8, 13, 48, 15});
  CheckBox* cb2 = form.Create<CheckBox>("CheckBox2", gb1, Rect{8, 29, 70, 14});
  CheckBox* cb8 = form.Create<CheckBox>("CheckBox8", gb1, Rect{80, 12, 59, 17});
  Edit* edit2 = form.Create<Edit>("Edit2", gb2, Rect{8, 16, 33, 18}, 3);
  CheckBox* cb3 = form.Create<CheckBox>("CheckBox3", gb3, Rect{7, 0, 58, 14});
  Edit* edit3 = form.Create<Edit>("Edit3", gb3, Rect{40, 17, 30, 18});
  UpDown* ud1 = form.Create<UpDown>("UpDown1", gb3, Rect{70, 17, 15, 18}, edit3, 1, 500, 100);
  RadioButton* rb1 = form.Create<RadioButton>("RadioButton1", gb3, Rect{25, 35, 115, 17});
  RadioButton* rb2 = form.Create<RadioButton>("RadioButton2", gb3, Rect{25, 53, 115, 15});
  CheckBox* cb4 = form.Create<CheckBox>("CheckBox4", gb4, Rect{8, 39, 97, 17});
  Edit* edit4 = form.Create<Edit>("Edit4", gb4, Rect{20, 56, 20, 18});
  UpDown* ud2 = form.Create<UpDown>("UpDown2", gb4, Rect{40, 56, 15, 18}, edit4, 1, 100, 5);
  CheckBox* cb5 = form.Create<CheckBox>("CheckBox5", gb4, Rect{8, 81, 105, 16});
  Edit* edit5 = form.Create<Edit>("Edit5", gb4, Rect{7, 15, 20, 18});
  UpDown* ud3 = form.Create<UpDown>("UpDown3", gb4, Rect{27, 15, 15, 18}, edit5, 1, 99, 2);
  CheckBox* cb6 = form.Create<CheckBox>("CheckBox6", gb5, Rect{7, -2, 82, 17});
  CheckBox* cb7 = form.Create<CheckBox>("CheckBox7", gb5, Rect{13, 15, 123, 17});
  Label* label5 = form.Create<Label>("Label5", panel, Rect{120, 4, 113, 15}, FontRole::kTitle);

  Window() {
    int order = 0;
    for (Control* c : std::vector<Control*>{drive, list, rg1, edit1, rg2, gb1, gb2, gb4, rg3, gb3,
                                            start, ok, panel, bit1, bit2, gb5}) {
      c->SetTabOrder(order++);
    }
    for (Control* box : std::vector<Control*>{gb1, gb2, gb3, gb4, gb5}) {
      order = 0;
      for (Control* c : box->Children()) c->SetTabOrder(order++);
    }
    rg1->SetItemIndex(0);
    rg2->SetItemIndex(0);
    rg3->SetItemIndex(0);
    rb2->SetChecked(true);
    // The created state: thumbnails and split off, standard file type, no run yet.
    for (Control* c : std::vector<Control*>{edit2, edit3, ud1, rb1, rb2, edit4, ud2, bit2}) {
      c->SetEnabled(false);
    }
    for (CheckBox* c : {cb1, cb2, cb3, cb4, cb5, cb6, cb7, cb8}) {
      c->OnClick = [this, c] { log.push_back(c->Name()); };
    }
    rg3->OnClick = [this] { log.push_back("RadioGroup3=" + std::to_string(rg3->ItemIndex())); };
    start->OnClick = [this] { log.push_back("Start"); };
  }
};

const char kCreatedCycle[] =
    "DriveComboBox1 DirectoryListBox1 RadioGroup1[0] Edit1 RadioGroup2[0] CheckBox1 CheckBox2 "
    "CheckBox8 CheckBox4 CheckBox5 Edit5 RadioGroup3[0] CheckBox3 Start OK BitBtn1 CheckBox6 "
    "CheckBox7";

struct CycleCase {
  const char* name;
  std::function<void(Window&)> action;
  std::string cycle;
};

TEST(TabCycle, VisitsBoxesInTabOrderAndSkipsWhatCannotTakeTheFocus) {
  const std::vector<CycleCase> cases = {
      {"created state", [](Window&) {}, kCreatedCycle},
      {"file type other opens Edit2 after CheckBox8",
       [](Window& w) {
         w.rg3->SetItemIndex(3);
         w.edit2->SetEnabled(true);
       },
       "DriveComboBox1 DirectoryListBox1 RadioGroup1[0] Edit1 RadioGroup2[0] CheckBox1 CheckBox2 "
       "CheckBox8 Edit2 CheckBox4 CheckBox5 Edit5 RadioGroup3[3] CheckBox3 Start OK BitBtn1 "
       "CheckBox6 CheckBox7"},
      {"thumbnails on: only the selected radio button",
       [](Window& w) {
         for (Control* c : std::vector<Control*>{w.edit3, w.ud1, w.rb1, w.rb2}) c->SetEnabled(true);
       },
       "DriveComboBox1 DirectoryListBox1 RadioGroup1[0] Edit1 RadioGroup2[0] CheckBox1 CheckBox2 "
       "CheckBox8 CheckBox4 CheckBox5 Edit5 RadioGroup3[0] CheckBox3 Edit3 RadioButton2 Start OK "
       "BitBtn1 CheckBox6 CheckBox7"},
      {"a disabled box hides its enabled controls",
       [](Window& w) {
         for (Control* c : std::vector<Control*>{w.edit3, w.ud1, w.rb1, w.rb2}) c->SetEnabled(true);
         w.gb3->SetEnabled(false);
         w.gb2->SetEnabled(false);
         w.edit2->SetEnabled(true);
       },
       "DriveComboBox1 DirectoryListBox1 RadioGroup1[0] Edit1 RadioGroup2[0] CheckBox1 CheckBox2 "
       "CheckBox8 CheckBox4 CheckBox5 Edit5 RadioGroup3[0] Start OK BitBtn1 CheckBox6 CheckBox7"},
      {"a disabled radio group and hidden controls",
       [](Window& w) {
         w.rg2->SetEnabled(false);
         w.cb2->SetVisible(false);
         w.gb5->SetVisible(false);
         w.bit2->SetEnabled(true);
       },
       "DriveComboBox1 DirectoryListBox1 RadioGroup1[0] Edit1 CheckBox1 CheckBox8 CheckBox4 "
       "CheckBox5 Edit5 RadioGroup3[0] CheckBox3 Start OK BitBtn1 BitBtn2"},
      {"neither radio button selected: the first stands for both",
       [](Window& w) {
         for (Control* c : std::vector<Control*>{w.edit3, w.ud1, w.rb1, w.rb2}) c->SetEnabled(true);
         w.rb2->SetChecked(false);
       },
       "DriveComboBox1 DirectoryListBox1 RadioGroup1[0] Edit1 RadioGroup2[0] CheckBox1 CheckBox2 "
       "CheckBox8 CheckBox4 CheckBox5 Edit5 RadioGroup3[0] CheckBox3 Edit3 RadioButton1 Start OK "
       "BitBtn1 CheckBox6 CheckBox7"},
      {"neither selected and the first disabled: the second stands for both",
       [](Window& w) {
         for (Control* c : std::vector<Control*>{w.edit3, w.ud1, w.rb2}) c->SetEnabled(true);
         w.rb2->SetChecked(false);
       },
       "DriveComboBox1 DirectoryListBox1 RadioGroup1[0] Edit1 RadioGroup2[0] CheckBox1 CheckBox2 "
       "CheckBox8 CheckBox4 CheckBox5 Edit5 RadioGroup3[0] CheckBox3 Edit3 RadioButton2 Start OK "
       "BitBtn1 CheckBox6 CheckBox7"},
      {"a tab stop without an order comes last",
       [](Window& w) {
         w.form.Create<Button>("Extra", &w.form, Rect{0, 0, 10, 10});
       },
       std::string(kCreatedCycle) + " Extra"},
  };
  for (const CycleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    c.action(w);
    EXPECT_EQ(Names(w.form.TabCycle()), c.cycle);
  }
}

TEST(TabCycle, TabAndShiftTabWalkTheCycleBothWaysAndWrap) {
  Window w;
  std::vector<Control*> cycle = w.form.TabCycle();
  std::vector<Control*> forward;
  for (std::size_t i = 0; i <= cycle.size(); ++i) {
    EXPECT_TRUE(w.form.KeyPress({Key::kTab}));
    forward.push_back(w.form.FocusedControl());
  }
  EXPECT_EQ(Names(forward), std::string(kCreatedCycle) + " DriveComboBox1");

  std::vector<Control*> backward;
  for (std::size_t i = 0; i < cycle.size(); ++i) {
    w.form.KeyPress({Key::kShiftTab});
    backward.push_back(w.form.FocusedControl());
  }
  std::vector<Control*> reversed(cycle.rbegin(), cycle.rend());
  EXPECT_EQ(Names(backward), Names(reversed));

  // From no focus Shift+Tab starts at the end.
  w.form.SetFocus(nullptr);
  w.form.KeyPress({Key::kShiftTab});
  EXPECT_EQ(w.form.FocusedControl(), w.cb7);
  // With the focus lost to a disabled box, Tab starts again at the first control.
  w.cb2->Focus();
  w.gb1->SetEnabled(false);
  EXPECT_EQ(w.form.FocusedControl(), nullptr);
  w.form.KeyPress({Key::kTab});
  EXPECT_EQ(w.form.FocusedControl(), w.drive);
  EXPECT_THAT(w.log, IsEmpty());
}

struct KeyCase {
  const char* name;
  Control* (*start)(Window&);
  std::vector<Key> keys;
  std::string focus;  // after each key
  std::vector<std::string> handlers;
};

TEST(Keyboard, ArrowsMoveWithinTheBoxAndSelectRadioItemsControlsWithOwnArrowsKeepThem) {
  const std::vector<KeyCase> cases = {
      {"check boxes of a box, wrapping",
       [](Window& w) -> Control* { return w.cb1; },
       {Key::kRight, Key::kDown, Key::kRight, Key::kLeft, Key::kUp},
       "CheckBox2 CheckBox8 CheckBox1 CheckBox8 CheckBox2",
       {}},
      {"disabled controls are passed over",
       [](Window& w) -> Control* { return w.cb4; },
       {Key::kDown, Key::kUp},
       "CheckBox5 CheckBox4",
       {}},
      {"radio items are selected as the focus moves",
       [](Window& w) -> Control* { return w.rg3->Item(0); },
       {Key::kDown, Key::kRight, Key::kUp, Key::kUp, Key::kUp},
       "RadioGroup3[1] RadioGroup3[2] RadioGroup3[1] RadioGroup3[0] RadioGroup3[3]",
       {"RadioGroup3=1", "RadioGroup3=2", "RadioGroup3=1", "RadioGroup3=0", "RadioGroup3=3"}},
      {"an edit box keeps its arrows",
       [](Window& w) -> Control* { return w.edit5; },
       {Key::kLeft, Key::kRight, Key::kUp},
       "Edit5 Edit5 Edit5",
       {}},
      {"the drive box and folder list keep theirs",
       [](Window& w) -> Control* { return w.list; },
       {Key::kDown, Key::kUp},
       "DirectoryListBox1 DirectoryListBox1",
       {}},
      {"buttons on the window move among the window's own controls",
       [](Window& w) -> Control* { return w.start; },
       {Key::kRight, Key::kRight, Key::kLeft},
       "OK BitBtn1 OK",
       {}},
      {"Space toggles a check box, Enter does not",
       [](Window& w) -> Control* { return w.cb6; },
       {Key::kSpace, Key::kEnter, Key::kEscape},
       "CheckBox6 CheckBox6 CheckBox6",
       {"CheckBox6"}},
      {"Enter and Space press a button, Esc does nothing",
       [](Window& w) -> Control* { return w.start; },
       {Key::kEnter, Key::kEscape, Key::kSpace},
       "Start Start Start",
       {"Start", "Start"}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    Control* start = c.start(w);
    start->Focus();
    ASSERT_EQ(w.form.FocusedControl(), start);
    std::vector<Control*> focus;
    for (Key key : c.keys) {
      w.form.KeyPress({key});
      focus.push_back(w.form.FocusedControl());
    }
    EXPECT_EQ(Names(focus), c.focus);
    EXPECT_EQ(w.log, c.handlers);
  }
}

// The radio buttons of a box: arrows reach the unselected one too and select it, so each
// can be chosen from the keyboard; no handler runs.
TEST(Keyboard, ArrowsReachAnUnselectedRadioButtonAndSelectIt) {
  struct Case {
    const char* name;
    bool first_selected;
    std::vector<Key> keys;
    std::string focus;     // after each key
    std::string selected;  // the selected button after each key: 1, 2 or -
  };
  const Case cases[] = {
      {"up and down switch between the two",
       false,
       {Key::kUp, Key::kDown, Key::kLeft, Key::kRight},
       "RadioButton1 RadioButton2 RadioButton1 RadioButton2",
       "1 2 1 2"},
      {"before the first the walk goes on in the box",
       true,
       {Key::kUp, Key::kUp},
       "Edit3 Edit3",
       "1 1"},
      {"after the last it wraps to the box's first control and back",
       false,
       {Key::kDown, Key::kUp, Key::kUp},
       "CheckBox3 RadioButton2 RadioButton1",
       "2 2 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    for (Control* ctl : std::vector<Control*>{w.edit3, w.ud1, w.rb1, w.rb2}) ctl->SetEnabled(true);
    RadioButton* start = c.first_selected ? w.rb1 : w.rb2;
    start->SetChecked(true);
    start->Focus();
    ASSERT_EQ(w.form.FocusedControl(), start);
    std::vector<Control*> focus;
    std::string selected;
    for (Key key : c.keys) {
      EXPECT_TRUE(w.form.KeyPress({key}));
      focus.push_back(w.form.FocusedControl());
      if (!selected.empty()) selected += ' ';
      selected += w.rb1->Checked() ? "1" : w.rb2->Checked() ? "2" : "-";
    }
    EXPECT_EQ(Names(focus), c.focus);
    EXPECT_EQ(selected, c.selected);
    EXPECT_THAT(w.log, IsEmpty());
  }
  // Tab still stops only at the selected one.
  Window w;
  for (Control* ctl : std::vector<Control*>{w.edit3, w.ud1, w.rb1, w.rb2}) ctl->SetEnabled(true);
  w.rb2->Focus();
  w.form.KeyPress({Key::kUp});
  w.form.KeyPress({Key::kShiftTab});
  w.form.KeyPress({Key::kTab});
  EXPECT_EQ(w.form.FocusedControl(), w.rb1);
  w.form.KeyPress({Key::kTab});
  EXPECT_EQ(w.form.FocusedControl(), w.start);
}

TEST(Keyboard, UpAndDownInAnEditStepItsUpDown) {
  Window w;
  w.edit5->Focus();
  w.form.KeyPress({Key::kUp});
  w.form.KeyPress({Key::kUp});
  EXPECT_EQ(w.edit5->Text(), "4");
  w.form.KeyPress({Key::kDown});
  EXPECT_EQ(w.ud3->Position(), 3);
  // Edit4 is disabled with its up-down: it cannot take the focus, so its keys never come.
  w.edit4->Focus();
  EXPECT_EQ(w.form.FocusedControl(), w.edit5);
  EXPECT_EQ(w.ud2->Position(), 5);
}

TEST(Keyboard, AnEditBoxKeepsTheKeysThatEditItsTextAndLeavesTheRestToTheForm) {
  Window w;
  struct Case {
    Control* focus;
    Key key;
    bool form;
  } cases[] = {
      {w.edit5, Key::kTab, true},       {w.edit5, Key::kShiftTab, true},
      {w.edit5, Key::kUp, true},        {w.edit5, Key::kDown, true},
      {w.edit5, Key::kEscape, true},    {w.edit5, Key::kEnter, true},
      {w.edit5, Key::kHelp, true},      {w.edit5, Key::kLeft, false},
      {w.edit5, Key::kRight, false},    {w.edit5, Key::kHome, false},
      {w.edit5, Key::kEnd, false},      {w.edit5, Key::kPageUp, false},
      {w.edit5, Key::kPageDown, false}, {w.edit5, Key::kSpace, false},
      {w.edit5, Key::kChar, false},     {w.cb1, Key::kLeft, true},
      {w.cb1, Key::kSpace, true},       {w.list, Key::kChar, true},
      {nullptr, Key::kChar, true},      {nullptr, Key::kHome, true},
  };
  for (const Case& c : cases) {
    w.form.SetFocus(c.focus);
    ASSERT_EQ(w.form.FocusedControl(), c.focus);
    EXPECT_EQ(w.form.TakesKey(c.key), c.form)
        << (c.focus ? c.focus->Name() : "no focus") << " key " << static_cast<int>(c.key);
  }
}

TEST(DrawingOrder, ControlsAboveAreLaterVisibleOverlappingAndNotTheControlsOwn) {
  struct Case {
    const char* name;
    std::function<void(Window&)> change;
    std::string above;
  } cases[] = {
      // Edit1 lies on the first item over the blanks of its caption.
      {"RadioGroup1[0]", nullptr, "Edit1"},
      {"RadioGroup1[1]", nullptr, ""},
      // A box's own items and controls are drawn with it.
      {"RadioGroup1", nullptr, "Edit1"},
      {"GroupBox4", nullptr, ""},
      {"Panel1", nullptr, ""},
      // CheckBox6 hangs two rows above GroupBox5 into GroupBox3's last row.
      {"GroupBox3", nullptr, "CheckBox6"},
      // Earlier controls lie below, whatever they overlap.
      {"Edit1", nullptr, ""},
      {"RadioGroup1[0]", [](Window& w) { w.edit1->SetVisible(false); }, ""},
      {"RadioGroup1[0]", [](Window& w) { w.edit1->SetEnabled(false); }, "Edit1"},
  };
  for (const Case& c : cases) {
    Window fresh;
    if (c.change) c.change(fresh);
    Control* control = fresh.form.Find(c.name);
    ASSERT_NE(control, nullptr) << c.name;
    EXPECT_EQ(Names(ControlsAbove(*control)), c.above) << c.name;
  }
  Label outside("outside", nullptr, Rect{0, 0, 450, 319});
  EXPECT_THAT(ControlsAbove(outside), IsEmpty());
}

struct EditCase {
  const char* name;
  std::size_t max_bytes;
  std::function<bool(Edit&)> action;  // returns whether the edit was taken
  bool taken;
  std::string text;
};

const char kSo[] = "\x83\x5c";  // one double-byte character ending in a 0x5C trail byte

TEST(EditBox, ByteLimitsCountCP932BytesForUserInputOnly) {
  const std::string four_so = std::string(kSo) + kSo + kSo + kSo;
  const std::vector<EditCase> cases = {
      {"8 single bytes", 8, [](Edit& e) { return e.UserSetText("IndexABC"); }, true, "IndexABC"},
      {"9 single bytes", 8, [](Edit& e) { return e.UserSetText("IndexABCD"); }, false, "old"},
      {"4 double-byte characters", 8, [&](Edit& e) { return e.UserSetText(four_so); }, true,
       four_so},
      {"4 double-byte and one more byte", 8, [&](Edit& e) { return e.UserSetText(four_so + "a"); },
       false, "old"},
      {"typing a double-byte character into the last byte", 8,
       [](Edit& e) {
         e.SetText("");
         e.TypeText("1234567");
         e.TypeText(kSo);
         return true;
       },
       true, "1234567"},
      {"a single byte after a refused double-byte character still fits", 8,
       [](Edit& e) {
         e.SetText("");
         e.TypeText(std::string("1234567") + kSo + "a");
         return true;
       },
       true, "1234567a"},
      {"Edit2: 3 bytes", 3,
       [](Edit& e) {
         e.SetText("");
         e.TypeText(std::string("ab") + kSo + "c" + "d");
         return true;
       },
       true, "abc"},
      {"Edit2: one double-byte character and one byte", 3,
       [](Edit& e) { return e.UserSetText(std::string(kSo) + "A"); }, true, std::string(kSo) + "A"},
      {"Edit2: two double-byte characters", 3,
       [](Edit& e) { return e.UserSetText(std::string(kSo) + kSo); }, false, "old"},
      {"no limit", 0, [](Edit& e) { return e.UserSetText(std::string(300, 'x')); }, true,
       std::string(300, 'x')},
      {"program text may be longer", 3,
       [](Edit& e) {
         e.SetText("GRAPHICS");
         return true;
       },
       true, "GRAPHICS"},
      {"disabled: refused", 8,
       [](Edit& e) {
         e.SetEnabled(false);
         e.TypeText("x");
         return e.UserSetText("new");
       },
       false, "old"},
      {"blocked by its box: refused", 8,
       [](Edit& e) {
         e.Parent()->SetEnabled(false);
         e.TypeText("x");
         return e.UserSetText("new");
       },
       false, "old"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    Form form("Form1", 100, 100);
    auto* box = form.Create<GroupBox>("Box", &form, Rect{0, 0, 100, 100});
    auto* edit = form.Create<Edit>("Edit", box, Rect{8, 16, 33, 18}, c.max_bytes);
    edit->SetText("old");
    EXPECT_EQ(c.action(*edit), c.taken);
    EXPECT_EQ(edit->Text(), c.text);
  }
}

struct UpDownCase {
  const char* name;
  std::function<void(UpDown&, Edit&)> action;
  int position;
  std::string text;
};

TEST(UpDownButton, StopsAtTheEndsAndReadsItsEditBox) {
  const std::vector<UpDownCase> cases = {
      {"up at the maximum",
       [](UpDown& u, Edit&) {
         u.SetPosition(500);
         u.Step(1);
       },
       500, "500"},
      {"down at the minimum",
       [](UpDown& u, Edit&) {
         u.SetPosition(1);
         u.Step(-1);
       },
       1, "1"},
      {"a typed number counts", [](UpDown&, Edit& e) { e.UserSetText("7"); }, 7, "7"},
      {"a step starts from the typed number",
       [](UpDown& u, Edit& e) {
         e.UserSetText("7");
         u.Step(1);
       },
       8, "8"},
      {"letters give the last valid position", [](UpDown&, Edit& e) { e.UserSetText("abc"); }, 100,
       "abc"},
      {"a number with letters", [](UpDown&, Edit& e) { e.UserSetText("12abc"); }, 100, "12abc"},
      {"below the minimum", [](UpDown&, Edit& e) { e.UserSetText("0"); }, 100, "0"},
      {"above the maximum", [](UpDown&, Edit& e) { e.UserSetText("501"); }, 100, "501"},
      {"empty", [](UpDown&, Edit& e) { e.UserSetText(""); }, 100, ""},
      {"the last valid one is the last read",
       [](UpDown& u, Edit& e) {
         e.UserSetText("7");
         u.Position();
         e.UserSetText("abc");
       },
       7, "abc"},
      {"a step from invalid text",
       [](UpDown& u, Edit& e) {
         e.UserSetText("abc");
         u.Step(1);
       },
       101, "101"},
      {"program positions are clamped", [](UpDown& u, Edit&) { u.SetPosition(600); }, 500, "500"},
      {"and below", [](UpDown& u, Edit&) { u.SetPosition(-3); }, 1, "1"},
      {"disabled: no step",
       [](UpDown& u, Edit&) {
         u.SetEnabled(false);
         u.Step(1);
       },
       100, "100"},
  };
  for (const UpDownCase& c : cases) {
    SCOPED_TRACE(c.name);
    Form form("Form1", 100, 100);
    auto* edit = form.Create<Edit>("Edit3", &form, Rect{40, 17, 30, 18});
    auto* up_down = form.Create<UpDown>("UpDown1", &form, Rect{70, 17, 15, 18}, edit, 1, 500, 100);
    ASSERT_EQ(edit->Text(), "100");
    ASSERT_EQ(edit->GetUpDown(), up_down);
    c.action(*up_down, *edit);
    EXPECT_EQ(up_down->Position(), c.position);
    EXPECT_EQ(edit->Text(), c.text);
  }
}

struct MoveCase {
  const char* name;
  int x;
  int y;
  std::function<void(Window&, Image&)> setup;
  bool reaches_panel;
};

TEST(PanelMouseMove, MovesOverVisibleEnabledChildrenGoToThemNotToThePanel) {
  const std::vector<MoveCase> cases = {
      {"bare panel", 40, 30, [](Window&, Image&) {}, true},
      {"over the hidden icon", 5, 5, [](Window&, Image&) {}, true},
      {"over the shown icon, top left", 5, 5, [](Window&, Image& icon) { icon.SetVisible(true); },
       false},
      {"over the shown icon, bottom right", 36, 36,
       [](Window&, Image& icon) { icon.SetVisible(true); }, false},
      {"just right of the shown icon", 37, 5, [](Window&, Image& icon) { icon.SetVisible(true); },
       true},
      {"over a label", 120, 4, [](Window&, Image&) {}, false},
      {"over a disabled label", 120, 4, [](Window& w, Image&) { w.label5->SetEnabled(false); },
       true},
      {"disabled panel", 40, 30, [](Window& w, Image&) { w.panel->SetEnabled(false); }, false},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    auto* icon = w.form.Create<Image>("Icon1", w.panel, Rect{5, 5, 32, 32}, "sphere");
    icon->SetVisible(false);
    std::vector<std::pair<int, int>> moves;
    w.panel->OnMouseMove = [&](int x, int y) { moves.emplace_back(x, y); };
    c.setup(w, *icon);
    w.panel->MouseMove(c.x, c.y);
    if (c.reaches_panel) {
      EXPECT_THAT(moves, ElementsAre(std::make_pair(c.x, c.y)));
    } else {
      EXPECT_THAT(moves, IsEmpty());
    }
  }
}

// A move reported where the pointer already was (after a click, or because the child
// under it went away) is no move; one after the pointer left the panel is.
TEST(PanelMouseMove, AReportAtThePlaceOfTheLastOneIsNoMove) {
  Window w;
  auto* icon = w.form.Create<Image>("Icon1", w.panel, Rect{5, 5, 32, 32}, "sphere");
  std::vector<std::pair<int, int>> moves;
  w.panel->OnMouseMove = [&](int x, int y) { moves.emplace_back(x, y); };
  w.panel->MouseMove(40, 30);
  w.panel->MouseMove(40, 30);
  w.panel->MouseMove(10, 10);  // over the icon
  icon->SetVisible(false);
  w.panel->MouseMove(10, 10);
  w.panel->MouseMove(11, 10);
  w.panel->MouseLeave();
  w.panel->MouseMove(11, 10);
  EXPECT_THAT(moves,
              ElementsAre(std::make_pair(40, 30), std::make_pair(11, 10), std::make_pair(11, 10)));
}

class RecordingObserver : public FormObserver {
 public:
  explicit RecordingObserver(std::vector<std::string>& log) : log_(log) {}
  void Changed(Control& control) override { log_.push_back("changed " + control.Name()); }
  void FocusChanged(Control* old_focus, Control* new_focus) override {
    log_.push_back(std::string("focus ") + (old_focus ? old_focus->Name() : "-") + ">" +
                   (new_focus ? new_focus->Name() : "-"));
  }
  void Closed() override { log_.push_back("closed"); }

 private:
  std::vector<std::string>& log_;
};

TEST(Observer, IsToldOfEveryVisibleChangeBeforeTheHandlerRuns) {
  Options o;
  RecordingObserver observer(o.log);
  o.form.SetObserver(&observer);
  o.form.OnClose = [&] { o.log.push_back("OnClose"); };
  o.check->Click();
  o.check->SetEnabled(true);  // no change, nothing to tell
  o.label->SetCaption("x");
  o.group->ClickItem(1);
  o.box->SetEnabled(false);
  o.form.Close();
  o.form.Close();
  EXPECT_THAT(o.log,
              ElementsAre("focus ->Check", "changed Check", "Check", "changed Label",
                          "changed Group", "changed Group[0]", "changed Group[1]",
                          "focus Check>Group[1]", "Group", "changed Box", "OnClose", "closed"));
  EXPECT_TRUE(o.form.IsClosed());
}

TEST(Find, FindsControlsAndItemsByName) {
  Window w;
  EXPECT_EQ(w.form.Find("CheckBox7"), w.cb7);
  EXPECT_EQ(w.form.Find("RadioGroup3[2]"), w.rg3->Item(2));
  EXPECT_EQ(w.form.Find("Form1"), &w.form);
  EXPECT_EQ(w.form.Find("Nothing"), nullptr);
  EXPECT_EQ(w.cb6->ScreenBounds().left, 310);
  EXPECT_EQ(w.cb6->ScreenBounds().top, 206);
  EXPECT_EQ(w.cb6->GetForm(), &w.form);
}

TEST(ScriptedDialogsDouble, RecordsInOrderAndAnswersFromTheQueue) {
  ScriptedDialogs dialogs;
  dialogs.answers = {Answer::kNo, Answer::kClosed};
  dialogs.Message("m", "c", DialogIcon::kNone);
  EXPECT_EQ(dialogs.Ask("q1", "c", DialogIcon::kExclamation), Answer::kNo);
  EXPECT_EQ(dialogs.Ask("q2", "c", DialogIcon::kQuestion), Answer::kClosed);
  EXPECT_EQ(dialogs.unscripted_asks, 0);
  EXPECT_EQ(dialogs.Ask("q3", "c", DialogIcon::kQuestion), Answer::kYes);
  EXPECT_EQ(dialogs.unscripted_asks, 1);
  using K = ScriptedDialogs::CallKind;
  EXPECT_THAT(dialogs.calls,
              ElementsAre(ScriptedDialogs::Call{K::kMessage, "m", "c", DialogIcon::kNone},
                          ScriptedDialogs::Call{K::kAsk, "q1", "c", DialogIcon::kExclamation},
                          ScriptedDialogs::Call{K::kAsk, "q2", "c", DialogIcon::kQuestion},
                          ScriptedDialogs::Call{K::kAsk, "q3", "c", DialogIcon::kQuestion}));
}

}  // namespace
}  // namespace rukt::widgets
