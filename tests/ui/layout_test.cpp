// The window as built from its layout: what a slip in the table would break.
#include "ui/layout.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "form_fixture.h"

namespace rukt::ui::testing {
namespace {

using widgets::Kind;

// Checks the window's controls against tables of expected names, kinds, parents, tab order and
// limits. Tests that need only the layout call Build(); those that need the size controls to take
// input call Create(), which also runs the creation step and its default load. Either call
// replaces the fixture's window, so references and control pointers from an earlier one are no
// longer valid. Keyboard tests set the focus first and then send keys, so each result depends on
// where the focus was left.
class LayoutTest : public FormTest {};

// Goes depth first and lists a parent before its children. The control passed in is not listed
// itself, so Form1 does not appear in the count.
void Walk(widgets::Control& control, std::vector<widgets::Control*>& all) {
  for (widgets::Control* child : control.Children()) {
    all.push_back(child);
    Walk(*child, all);
  }
}

std::vector<std::string> Names(const std::vector<widgets::Control*>& controls) {
  std::vector<std::string> names;
  for (widgets::Control* control : controls) names.push_back(control->Name());
  return names;
}

TEST_F(LayoutTest, EveryControlExistsOnceWithItsKindAndParent) {
  struct Placement {
    const char* name;
    Kind kind;
    const char* parent;
  };
  const Placement placements[] = {
      {"Label1", Kind::kLabel, "Form1"},
      {"Label2", Kind::kLabel, "Form1"},
      {"RadioGroup1", Kind::kRadioGroup, "Form1"},
      {"DriveComboBox1", Kind::kDriveBox, "Form1"},
      {"DirectoryListBox1", Kind::kFolderList, "Form1"},
      {"RadioGroup2", Kind::kRadioGroup, "Form1"},
      {"GroupBox1", Kind::kGroupBox, "Form1"},
      {"Edit1", Kind::kEdit, "Form1"},
      {"RadioGroup3", Kind::kRadioGroup, "Form1"},
      {"GroupBox2", Kind::kGroupBox, "Form1"},
      {"GroupBox3", Kind::kGroupBox, "Form1"},
      {"GroupBox4", Kind::kGroupBox, "Form1"},
      {"Start", Kind::kButton, "Form1"},
      {"OK", Kind::kButton, "Form1"},
      {"Panel1", Kind::kPanel, "Form1"},
      {"BitBtn1", Kind::kBitButton, "Form1"},
      {"BitBtn2", Kind::kBitButton, "Form1"},
      {"GroupBox5", Kind::kGroupBox, "Form1"},
      {"CheckBox1", Kind::kCheckBox, "GroupBox1"},
      {"CheckBox2", Kind::kCheckBox, "GroupBox1"},
      {"CheckBox8", Kind::kCheckBox, "GroupBox1"},
      {"Label9", Kind::kLabel, "GroupBox2"},
      {"Edit2", Kind::kEdit, "GroupBox2"},
      {"Label3", Kind::kLabel, "GroupBox3"},
      {"Label10", Kind::kLabel, "GroupBox3"},
      {"CheckBox3", Kind::kCheckBox, "GroupBox3"},
      {"Edit3", Kind::kEdit, "GroupBox3"},
      {"UpDown1", Kind::kUpDown, "GroupBox3"},
      {"RadioButton1", Kind::kRadioButton, "GroupBox3"},
      {"RadioButton2", Kind::kRadioButton, "GroupBox3"},
      {"Label4", Kind::kLabel, "GroupBox4"},
      {"Label11", Kind::kLabel, "GroupBox4"},
      {"CheckBox4", Kind::kCheckBox, "GroupBox4"},
      {"Edit4", Kind::kEdit, "GroupBox4"},
      {"UpDown2", Kind::kUpDown, "GroupBox4"},
      {"CheckBox5", Kind::kCheckBox, "GroupBox4"},
      {"Edit5", Kind::kEdit, "GroupBox4"},
      {"UpDown3", Kind::kUpDown, "GroupBox4"},
      {"CheckBox6", Kind::kCheckBox, "GroupBox5"},
      {"CheckBox7", Kind::kCheckBox, "GroupBox5"},
      {"Label5", Kind::kLabel, "Panel1"},
      {"Label6", Kind::kLabel, "Panel1"},
      {"Label7", Kind::kLabel, "Panel1"},
      {"Label8", Kind::kLabel, "Panel1"},
      {"Icon1", Kind::kImage, "Panel1"},
  };
  TForm1& window = Build();
  std::vector<widgets::Control*> all;
  Walk(window, all);
  std::map<std::string, int> count;
  // The items inside the radio groups are left out, as they have no row in the table.
  for (widgets::Control* control : all)
    if (control->kind() != Kind::kRadioItem) ++count[control->Name()];

  // Has to stand before the loop below: count[...] inserts a missing name with 0 and would change
  // the size. With the size equal to the number of rows, and each row's name found once, no
  // control outside the table can exist.
  EXPECT_EQ(count.size(), 45u);
  for (const Placement& placement : placements) {
    SCOPED_TRACE(placement.name);
    EXPECT_EQ(count[placement.name], 1);
    widgets::Control* control = window.Find(placement.name);
    // Ends the test here on a missing control, before the pointer is used.
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->kind(), placement.kind);
    ASSERT_NE(control->Parent(), nullptr);
    EXPECT_EQ(control->Parent()->Name(), placement.parent);
  }
  // The members are the built controls, not look-alikes.
  EXPECT_EQ(window.Edit5, window.Find("Edit5"));
  // Spinner and edit box refer to each other, and the pairs are checked from both sides. A swapped
  // pair would make the arrows change the wrong number.
  EXPECT_EQ(window.UpDown3->Associate(), window.Edit5);
  EXPECT_EQ(window.Edit3->GetUpDown(), window.UpDown1);
  EXPECT_EQ(window.Edit4->GetUpDown(), window.UpDown2);
}

TEST_F(LayoutTest, RadioGroupsHoldTheirItemsWithTheFirstSelected) {
  TForm1& window = Build();
  // The file type group needs its four items in place, since the interlocks choose by index: 2 for
  // image files, 3 for a typed code.
  for (auto [group, count] : {std::pair{window.RadioGroup1, 2}, std::pair{window.RadioGroup2, 2},
                              std::pair{window.RadioGroup3, 4}}) {
    SCOPED_TRACE(group->Name());
    EXPECT_EQ(group->ItemCount(), count);
    EXPECT_EQ(group->ItemIndex(), 0);
  }
  // The blanks of the star item lie under Edit1, which sits 57 px right of the item.
  EXPECT_EQ(window.RadioGroup1->Item(0)->Caption(), "\x90\xaf\x8c\x5e               .HTM ");
  // Edit1 is a child of the form and the item lies inside RadioGroup1, so their positions can be
  // compared only in screen coordinates.
  EXPECT_EQ(window.RadioGroup1->Item(0)->ScreenBounds().top, window.Edit1->ScreenBounds().top);
}

TEST_F(LayoutTest, BuildingRunsNoHandler) {
  Build();
  EXPECT_TRUE(trace.empty());
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(LayoutTest, TabCycleInTheCreatedStateAndInTheRingForm) {
  TForm1& window = Build();
  // A radio group appears once, as its selected item. Edit2, Edit3 and Edit4 are missing because
  // their options are off, and BitBtn2 because it starts disabled.
  EXPECT_EQ(
      Names(window.TabCycle()),
      (std::vector<std::string>{"DriveComboBox1", "DirectoryListBox1", "RadioGroup1[0]", "Edit1",
                                "RadioGroup2[0]", "CheckBox1", "CheckBox2", "CheckBox8",
                                "CheckBox4", "CheckBox5", "Edit5", "RadioGroup3[0]", "CheckBox3",
                                "Start", "OK", "BitBtn1", "CheckBox6", "CheckBox7"}));

  // Only the enabled, unblocked and selected ones remain; BitBtn2 joins once enabled.
  window.RadioGroup1->ClickItem(1);
  // Enabled by hand, so that its place in the order shows without a run having been started.
  window.BitBtn2->SetEnabled(true);
  EXPECT_EQ(Names(window.TabCycle()),
            (std::vector<std::string>{"DriveComboBox1", "DirectoryListBox1", "RadioGroup1[1]",
                                      "CheckBox2", "CheckBox8", "CheckBox5", "Start", "OK",
                                      "BitBtn1", "BitBtn2", "CheckBox6", "CheckBox7"}));
}

// Thumbnails are on after the default load, so the size controls take input.
TEST_F(LayoutTest, HeightAloneIsChosenWithTheArrowsAndTabFindsAnUnselectedPair) {
  TForm1& window = Create();
  window.RadioButton2->Focus();
  ASSERT_EQ(window.FocusedControl(), window.RadioButton2);
  // An arrow key moves the focus within the pair and selects the button it lands on, unlike Tab
  // further down.
  window.KeyPress({widgets::Key::kUp});
  EXPECT_EQ(window.FocusedControl(), window.RadioButton1);
  EXPECT_TRUE(window.RadioButton1->Checked());
  EXPECT_FALSE(window.RadioButton2->Checked());
  window.SetParam();
  // RadioButton1 is stored as 0. SetParam has to run first, since the key press changes only the
  // controls.
  EXPECT_EQ(window.State().Settings.ScaleBoth, 0);
  window.KeyPress({widgets::Key::kRight});
  EXPECT_TRUE(window.RadioButton2->Checked());

  // A loaded ScaleBoth of 0 selects neither; Tab stops at RadioButton1 all the same.
  auto record = Defaults();
  record.ScaleBoth = 0;
  // Create() writes the record before building, so the new window loads it. The earlier window is
  // destroyed here, and the reference named window must not be used from this point on.
  TForm1& loaded = Create(record);
  ASSERT_FALSE(loaded.RadioButton1->Checked() || loaded.RadioButton2->Checked());
  loaded.Edit3->Focus();
  loaded.KeyPress({widgets::Key::kTab});
  EXPECT_EQ(loaded.FocusedControl(), loaded.RadioButton1);
  // Tab only moves the focus. If it selected the button as well, passing through the window would
  // change the setting.
  EXPECT_FALSE(loaded.RadioButton1->Checked());
  loaded.KeyPress({widgets::Key::kTab});
  // The pair is a single stop even with nothing selected, so the second Tab goes past
  // RadioButton2.
  EXPECT_EQ(loaded.FocusedControl(), loaded.Start);
}

TEST_F(LayoutTest, TabFromCheckBox8SkipsTheDisabledCodeBoxUnlessTheTypeIsOther) {
  TForm1& window = Build();
  window.CheckBox8->Focus();
  window.KeyPress({widgets::Key::kTab});
  // Edit2 lies between CheckBox8 and CheckBox4 in the tab order. Disabled, it is passed over; with
  // item 3 chosen below, it is the next stop.
  EXPECT_EQ(window.FocusedControl(), window.CheckBox4);

  window.RadioGroup3->ClickItem(3);
  // The first half left the focus on CheckBox4, so it is set again.
  window.CheckBox8->Focus();
  window.KeyPress({widgets::Key::kTab});
  EXPECT_EQ(window.FocusedControl(), window.Edit2);
}

TEST_F(LayoutTest, EditBoxesTakeAtMostTheirBytes) {
  struct Case {
    const char* name;
    const char* typed;
    const char* kept;
  };
  // Limits count bytes, not characters, and a double-byte character goes in whole or not at all.
  // Edit2 takes three bytes: two double-byte characters would need four, so one is kept and the
  // third byte stays unused, while a single-byte letter and one double-byte character fill it
  // exactly.
  const Case cases[] = {
      {"Edit1", "ABCDEFGHIJ", "ABCDEFGH"},
      // あいうえお: four double-byte characters fill the eight bytes.
      {"Edit1", "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8", "\x82\xa0\x82\xa2\x82\xa4\x82\xa6"},
      // ｱあいうえ: a half-width katakana is one byte, and え no longer fits.
      {"Edit1", "\xb1\x82\xa0\x82\xa2\x82\xa4\x82\xa6", "\xb1\x82\xa0\x82\xa2\x82\xa4"},
      {"Edit2", "mpeg", "mpe"},
      {"Edit2", "\x82\xa0\x82\xa2", "\x82\xa0"},    // あい
      {"Edit2", "a\x82\xa0\x82\xa2", "a\x82\xa0"},  // aあい
      // Edit3 to Edit5 have no limit of their own.
      {"Edit5", "1234567890", "1234567890"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.typed);
    TForm1& window = Build();
    window.RadioGroup3->ClickItem(3);  // opens Edit2
    auto* edit = static_cast<widgets::Edit*>(window.Find(c.name));
    // Emptied first, so that text already in the box does not use up part of the limit.
    edit->SetText("");
    edit->TypeText(c.typed);
    EXPECT_EQ(edit->Text(), c.kept);
  }
}

TEST_F(LayoutTest, SpinnersStopAtTheirEnds) {
  TForm1& window = Create();  // thumbnails on: UpDown1 enabled; UpDown2 needs split files
  // Ticking split enables UpDown2. UpDown3 needs neither option, only relative addresses.
  window.CheckBox4->Click();
  struct Case {
    widgets::UpDown* up_down;
    int at;
    int step;
    const char* shown;
  };
  // Each end is tried with a step beyond it: 500 + 1 stays 500 and 1 - 1 stays 1. The last case
  // steps from 98 to 99, which shows that a step does move the value when there is room.
  const Case cases[] = {
      {window.UpDown1, 500, +1, "500"}, {window.UpDown1, 1, -1, "1"},
      {window.UpDown2, 100, +1, "100"}, {window.UpDown2, 1, -1, "1"},
      {window.UpDown3, 99, +1, "99"},   {window.UpDown3, 1, -1, "1"},
      {window.UpDown3, 98, +1, "99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.up_down->Name() + " at " + std::to_string(c.at));
    c.up_down->SetPosition(c.at);
    c.up_down->Step(c.step);
    // Read from the edit box, not from the spinner, so this also covers the text following the
    // position.
    EXPECT_EQ(c.up_down->Associate()->Text(), c.shown);
  }
}

TEST_F(LayoutTest, TheFolderListStartsInTheWorkingDirectory) {
  TForm1& window = Build();
  // The fixture made /start the current folder before the window was built. The list and Label2
  // pick it up during building, without RunCreate.
  EXPECT_EQ(window.DirectoryListBox1->Folder(), "/start");
  EXPECT_EQ(window.Label2->Caption(), "/start");
}

}  // namespace
}  // namespace rukt::ui::testing
