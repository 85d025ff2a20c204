// The option interlocks, driven by user clicks through the control model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form_fixture.h"

namespace rukt::ui::testing {
namespace {

using Trace = std::vector<std::string>;

// Clicks through a window that is built but never put through RunCreate, so no configuration is
// loaded and each test starts from the layout's own values. w() builds the window at its first
// call and returns the same one afterwards, so clicks add up within a test. TraceOf shows which
// handlers one click sets off, and ExpectStates then compares values and each control's own
// enabled flag. Several tests go to the ring form and back, because that trip leaves combinations
// the table of settled states does not hold.
class InterlocksTest : public FormTest {
 protected:
  // The window in its created state: star, relative, no thumbnails, no split, date on.
  TForm1& w() { return form ? *form : Build(); }
  // Needs the star form selected at the start: a click on the item already selected runs no
  // handler. The way back to item 0 recomputes the enabled flags, which is what the callers
  // examine.
  void RingThenStar() {
    w().RadioGroup1->ClickItem(1);
    w().RadioGroup1->ClickItem(0);
  }
};

// The settled states of the star form, reached from the created state.
TEST_F(InterlocksTest, SettledStatesOfTheStarForm) {
  // The clicks are a plain function pointer, so a case's lambda can capture nothing and reaches
  // the window only through its parameter.
  struct Case {
    const char* name;
    void (*clicks)(TForm1&);
    bool absolute, thumbnails, split;
    bool radio_group2, check_box3, size, check_box4, rows_per_file, per_row, check_box1;
  };
  // The rows follow a few rules: thumbnails disable RadioGroup2 and enable the size controls;
  // split disables CheckBox1; absolute disables CheckBox3, CheckBox4 and the per-row controls. The
  // rows-per-file controls need split and relative together, so "absolute, split" has them off
  // although CheckBox4 is still ticked.
  const Case cases[] = {
      {"relative, nothing", [](TForm1&) {}, false, false, false,  //
       true, true, false, true, false, true, true},
      {"relative, thumbnails", [](TForm1& f) { f.CheckBox3->Click(); }, false, true, false,  //
       false, true, true, true, false, true, true},
      {"relative, thumbnails and split",
       [](TForm1& f) {
         f.CheckBox3->Click();
         f.CheckBox4->Click();
       },
       false, true, true,  //
       false, true, true, true, true, true, false},
      {"relative, split forces thumbnails", [](TForm1& f) { f.CheckBox4->Click(); }, false, true,
       true,  //
       false, true, true, true, true, true, false},
      {"relative, split without thumbnails",
       [](TForm1& f) {
         // Ticking split also ticks CheckBox3, so the second click unticks it. That is how split
         // without thumbnails is reached.
         f.CheckBox4->Click();
         f.CheckBox3->Click();
       },
       false, false, true,  //
       true, true, false, true, true, true, false},
      {"absolute, nothing", [](TForm1& f) { f.RadioGroup2->ClickItem(1); }, true, false, false,  //
       true, false, false, false, false, false, true},
      {"absolute and back to relative, nothing",
       [](TForm1& f) {
         f.RadioGroup2->ClickItem(1);
         f.RadioGroup2->ClickItem(0);
       },
       false, false, false,  //
       true, true, false, true, false, true, true},
      {"absolute and back to relative, split without thumbnails",
       [](TForm1& f) {
         f.CheckBox4->Click();
         // Must come before the clicks on RadioGroup2, which is disabled as long as thumbnails are
         // ticked.
         f.CheckBox3->Click();
         f.RadioGroup2->ClickItem(1);
         f.RadioGroup2->ClickItem(0);
       },
       false, false, true,  //
       true, true, false, true, true, true, false},
      {"absolute, split",
       [](TForm1& f) {
         f.CheckBox4->Click();
         f.CheckBox3->Click();
         f.RadioGroup2->ClickItem(1);
       },
       true, false, true,  //
       true, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Build() rather than w(): each case needs a fresh window, while w() would carry over the
    // clicks of the case before.
    TForm1& window = Build();
    c.clicks(window);
    EXPECT_EQ(window.RadioGroup2->ItemIndex(), c.absolute ? 1 : 0);
    EXPECT_EQ(window.CheckBox3->Checked(), c.thumbnails);
    EXPECT_EQ(window.CheckBox4->Checked(), c.split);
    // The values are nullptr because the ticks and the index were compared just above. The last
    // five controls stay enabled in every case.
    std::vector<Expect> expects = {
        {"RadioGroup2", nullptr, c.radio_group2},
        {"CheckBox3", nullptr, c.check_box3},
        {"CheckBox4", nullptr, c.check_box4},
        {"CheckBox1", nullptr, c.check_box1},
        {"Edit1", nullptr, true},
        {"RadioGroup3", nullptr, true},
        {"GroupBox2", nullptr, true},
        {"GroupBox3", nullptr, true},
        {"Label9", nullptr, true},
    };
    AddGroup(expects, kSizeControls, c.size);
    AddGroup(expects, kRowsPerFileControls, c.rows_per_file);
    AddGroup(expects, kPerRowControls, c.per_row);
    ExpectStates(window, expects);
  }
}

TEST_F(InterlocksTest, FileTypeFillsTheCodeAndTheHint) {
  struct Case {
    int item;
    const char* code;
    const char* hint;
    bool code_enabled;
  };
  // All four cases share one window, which starts with item 0 selected. Item 0 therefore comes
  // last: clicked first, it would run no handler and leave the trace empty.
  const Case cases[] = {
      {1, "ALL", "(*.*)", false},
      {2, "GRA", "( jpg/gif )", false},
      {3, "", "", true},
      {0, "", "( htm/txt/jpg/gif )", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(TraceOf([&] { w().RadioGroup3->ClickItem(c.item); }), Trace{"RadioGroup3Click"});
    ExpectStates(w(), {{"Edit2", c.code, c.code_enabled}, {"Label9", c.hint, true}});
  }
}

TEST_F(InterlocksTest, SplitFilesCascadesIntoFileTypeAndThumbnails) {
  // CheckBox4Click selects image files and ticks thumbnails, and each change runs that control's
  // own handler, as a user's click would. The thumbnails handler then disables RadioGroup2, while
  // CheckBox1 is disabled for the split itself.
  EXPECT_EQ(TraceOf([&] { w().CheckBox4->Click(); }),
            (Trace{"CheckBox4Click", "RadioGroup3Click", "CheckBox3Click"}));
  ExpectStates(w(), {{"RadioGroup3", "2", true},
                     {"Edit2", "GRA", false},
                     {"Label9", "( jpg/gif )", true},
                     {"CheckBox3", "x", true},
                     {"RadioGroup2", nullptr, false},
                     {"CheckBox1", nullptr, false}});

  // Unticking undoes neither the forced file type nor the forced thumbnails.
  EXPECT_EQ(TraceOf([&] { w().CheckBox4->Click(); }), Trace{"CheckBox4Click"});
  ExpectStates(w(), {{"RadioGroup3", "2", true}, {"CheckBox3", "x", true}});
  // What unticking does undo: line breaks are available again and the rows-per-file controls go
  // off.
  std::vector<Expect> expects = {{"CheckBox1", nullptr, true}};
  AddGroup(expects, kRowsPerFileControls, false);
  ExpectStates(w(), expects);
}

TEST_F(InterlocksTest, SplitFilesWithImageFilesAlreadyChosenRunsNoFileTypeHandler) {
  w().RadioGroup3->ClickItem(2);
  // The file type is already 2, so selecting it again changes nothing and RadioGroup3Click is
  // missing from the trace.
  EXPECT_EQ(TraceOf([&] { w().CheckBox4->Click(); }), (Trace{"CheckBox4Click", "CheckBox3Click"}));
}

TEST_F(InterlocksTest, TypedCodeOfOtherFileType) {
  w().RadioGroup3->ClickItem(3);
  w().Edit2->TypeText("mp3");
  // Clicking the selected item again runs nothing.
  EXPECT_TRUE(TraceOf([&] { w().RadioGroup3->ClickItem(3); }).empty());
  // RadioGroup3Click would have emptied the box for item 3, so the surviving text confirms that no
  // handler ran.
  EXPECT_EQ(w().Edit2->Text(), "mp3");

  // The ring form blocks the code box without touching its own flag.
  w().RadioGroup1->ClickItem(1);
  // Enabled() reads only the box's own flag, whereas AcceptsInput() tells whether the user can
  // really type. The two differ here, so both are checked.
  EXPECT_TRUE(w().Edit2->Enabled());
  EXPECT_FALSE(w().Edit2->AcceptsInput());
  w().Edit2->TypeText("x");
  EXPECT_EQ(w().Edit2->Text(), "mp3");
  w().RadioGroup1->ClickItem(0);

  // Split files replaces the code.
  w().CheckBox4->Click();
  // The hint changes but is still greyed, because the trip to the ring form was made with item 3
  // selected.
  ExpectStates(w(), {{"Edit2", "GRA", false}, {"Label9", "( jpg/gif )", false}});
}

TEST_F(InterlocksTest, RingFormLeavesOnlyItsOwnOptionsUsableAndKeepsTheValues) {
  w().CheckBox4->Click();  // thumbnails and split on
  w().RadioGroup1->ClickItem(1);
  const char* usable[] = {"RadioGroup1", "CheckBox2", "CheckBox8",
                          "CheckBox5",   "CheckBox6", "CheckBox7"};
  const char* blocked[] = {"Edit1",     "RadioGroup2", "RadioGroup3", "Edit2",        "CheckBox1",
                           "CheckBox3", "Edit3",       "UpDown1",     "RadioButton2", "CheckBox4",
                           "Edit4",     "UpDown2",     "Edit5",       "UpDown3"};
  // RadioGroup1 is among the usable ones, otherwise there would be no way back to the star form.
  for (const char* name : usable) EXPECT_TRUE(w().Find(name)->AcceptsInput()) << name;
  for (const char* name : blocked) EXPECT_FALSE(w().Find(name)->AcceptsInput()) << name;
  // These four have their own flags cleared, unlike Edit2 in the test above. The ticks and the
  // file type stay, so a return to the star form finds them again.
  ExpectStates(w(), {{"CheckBox3", "x", false},
                     {"CheckBox4", "x", false},
                     {"RadioGroup3", "2", false},
                     {"Label9", nullptr, false}});
}

// Returning from the ring form enables by the ticks alone, whatever the reference form.
TEST_F(InterlocksTest, RingThenStarWithThumbnailsLetsAbsoluteAddressesJoinThem) {
  w().CheckBox3->Click();
  ASSERT_FALSE(w().RadioGroup2->Enabled());
  RingThenStar();
  // Thumbnails are still ticked, a state in which the settled table has RadioGroup2 disabled.
  EXPECT_TRUE(w().RadioGroup2->Enabled());

  w().RadioGroup2->ClickItem(1);
  ExpectStates(w(), {{"CheckBox3", "x", false}});
  // State().Settings is read only after SetParam has carried the controls over. A disabled
  // CheckBox3 still counts by its tick, so both options end up as 1.
  w().SetParam();
  EXPECT_EQ(w().State().Settings.Thumbnails, 1);
  EXPECT_EQ(w().State().Settings.AbsoluteRefs, 1);
}

TEST_F(InterlocksTest, RingThenStarWithSplitFilesEnablesLineBreaksUntilSplitIsTickedAgain) {
  w().CheckBox4->Click();
  RingThenStar();
  EXPECT_TRUE(w().CheckBox1->Enabled());

  // Absolute addresses leave line breaks alone.
  w().RadioGroup2->ClickItem(1);
  EXPECT_TRUE(w().CheckBox1->Enabled());
  // Absolute addresses disable CheckBox4, so relative has to be back before split can be clicked.
  w().RadioGroup2->ClickItem(0);

  // RadioGroup2 stays enabled: ticking split with thumbnails ticked runs no CheckBox3Click.
  w().CheckBox4->Click();
  // The click before unticked split but left file type 2 and the thumbnails tick in place. Nothing
  // is left to force, so CheckBox3Click, which would disable RadioGroup2, does not run.
  EXPECT_EQ(TraceOf([&] { w().CheckBox4->Click(); }), Trace{"CheckBox4Click"});
  EXPECT_TRUE(w().RadioGroup2->Enabled());
  EXPECT_FALSE(w().CheckBox1->Enabled());
}

TEST_F(InterlocksTest, RingThenStarWithAbsoluteAddressesUntilRelativeAndAbsoluteAgain) {
  w().RadioGroup2->ClickItem(1);
  RingThenStar();
  // Absolute is still selected, yet these are enabled as if it were relative. The size and
  // rows-per-file controls stay off only because neither box is ticked.
  std::vector<Expect> unsettled = {{"CheckBox3", nullptr, true}, {"CheckBox4", nullptr, true}};
  AddGroup(unsettled, kPerRowControls, true);
  AddGroup(unsettled, kSizeControls, false);
  AddGroup(unsettled, kRowsPerFileControls, false);
  ExpectStates(w(), unsettled);

  // Absolute is already selected and clicking it again would run nothing, so the handler is
  // reached by way of relative.
  w().RadioGroup2->ClickItem(0);
  w().RadioGroup2->ClickItem(1);
  std::vector<Expect> settled = {{"CheckBox3", nullptr, false}, {"CheckBox4", nullptr, false}};
  AddGroup(settled, kPerRowControls, false);
  ExpectStates(w(), settled);
}

TEST_F(InterlocksTest, RingThenStarWithOtherFileTypeLeavesTheHintGreyed) {
  w().RadioGroup3->ClickItem(3);
  RingThenStar();
  EXPECT_FALSE(w().Label9->Enabled());
  // Choosing a file type rewrites the hint's text but does not touch its enabled flag. Only the
  // next return from the ring form, now with a type other than item 3, enables it.
  w().RadioGroup3->ClickItem(0);
  ExpectStates(w(), {{"Label9", "( htm/txt/jpg/gif )", false}});
  RingThenStar();
  EXPECT_TRUE(w().Label9->Enabled());
}

TEST_F(InterlocksTest, DateKeepsTheJapaneseFormTick) {
  w().CheckBox7->Click();
  EXPECT_EQ(TraceOf([&] { w().CheckBox6->Click(); }), Trace{"CheckBox6Click"});
  // CheckBox6 starts ticked, so the first click turns the date off. That disables CheckBox7
  // without clearing its tick, and the second click brings it back as it was.
  ExpectStates(w(), {{"CheckBox6", "-", true}, {"CheckBox7", "x", false}});
  w().CheckBox6->Click();
  ExpectStates(w(), {{"CheckBox6", "x", true}, {"CheckBox7", "x", true}});
}

}  // namespace
}  // namespace rukt::ui::testing
