// Settings into the window at creation, and back into the record by SetParam.
#include "ui/transfer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "form_fixture.h"

namespace rukt::ui::testing {
namespace {

using settings::GeneratorSettings;
using Trace = std::vector<std::string>;

// Leading blanks are skipped, a sign or a $ for hexadecimal may follow, and reading stops at the
// first character that does not fit. A text with no usable digit gives 0, as "abc", "$-1" and
// "--1" do.
TEST(NumericValueTest, ReadsLikeTheOldRuntime) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  // The minus counts only when the number runs to the end of the text: "-20" is -20, but "-20x" is
  // 20 and "-12 " is 12, since even a trailing blank is a rest. G is no hexadecimal digit, so
  // "$1G" ends after the 1.
  const Case cases[] = {
      {"5", 5},     {"100", 100}, {"  12", 12}, {"+7", 7},    {"-20", -20},
      {" -5", -5},  {"$1F", 31},  {"$ff", 255}, {"007", 7},                // whole texts
      {"-20x", 20}, {"12ab", 12}, {"12 ", 12},  {"-12 ", 12}, {"$1G", 1},  // trailing rest
      {"", 0},      {"abc", 0},   {"-", 0},     {"$", 0},     {" ", 0},
      {"x5", 0},    {"1-2", 1},   {"$-1", 0},   {"--1", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(NumericValue(c.text), c.value) << '"' << c.text << '"';
}

// LowWord keeps the low 16 bits and reads them as a signed number. 2 + 65536 is 0x10002 and gives
// 2, 65535 is 0xFFFF and gives -1, and -32769 is 0xFFFF7FFF, whose low half 0x7FFF is 32767.
TEST(NumericValueTest, OnlyTheLowSixteenBitsReachASpinner) {
  EXPECT_EQ(LowWord(2 + 65536), 2);
  EXPECT_EQ(LowWord(2 + 3 * 65536), 2);
  EXPECT_EQ(LowWord(65535), -1);
  EXPECT_EQ(LowWord(-32769), 32767);
  EXPECT_EQ(LowWord(-20), -20);
}

class TransferTest : public FormTest {
 protected:
  // The 48 bytes of the store made right after loading `record`, with nothing touched.
  std::array<std::uint8_t, settings::kRecordSize> StoredAfterLoading(
      const GeneratorSettings& record) {
    // SetParam works on the window just created, so a byte that differs afterwards was lost or
    // altered on the way from the record to the controls and back.
    Create(record);
    form->SetParam();
    return settings::Bytes(form->State().Settings);
  }
};

GeneratorSettings With(const std::function<void(GeneratorSettings&)>& change) {
  GeneratorSettings record = Defaults();
  change(record);
  return record;
}

// The three records of the final-state table, control by control.
TEST_F(TransferTest, FinalStateAfterLoading) {
  // With write_file off the window finds no RUKT.CFG and must reach the default state by itself;
  // the record is then not used for loading.
  struct Column {
    const char* name;
    bool write_file;
    GeneratorSettings record;
    Trace handlers;
  };
  // Setting a control runs its handler only when the value changes. As designed, CheckBox3 is
  // unticked and CheckBox6 ticked, so the default record, with thumbnails on and the date off,
  // runs both handlers. A ring record also moves RadioGroup1. The order of the names is the order
  // in which the load sets the controls.
  const Column columns[] = {
      {"defaults, no RUKT.CFG",
       false,
       Defaults(),
       {"FormCreate", "CheckBox3Click", "CheckBox6Click"}},
      {"ring",
       true,
       With([](GeneratorSettings& s) { s.StarLinks = 0; }),
       {"FormCreate", "RadioGroup1Click", "CheckBox3Click", "CheckBox6Click"}},
      {"star, split, GRA",
       true,
       With([](GeneratorSettings& s) {
         // Ticking CheckBox4 already moves RadioGroup3 to GRA, so the record's own GRA changes
         // nothing more and RadioGroup3Click shows up once.
         s.SplitFiles = 1;
         s.FileTypeCode.Set("GRA");
       }),
       {"FormCreate", "CheckBox4Click", "RadioGroup3Click", "CheckBox3Click", "CheckBox6Click"}},
  };
  struct Row {
    std::vector<std::string> controls;
    std::array<Expect, 3> expected;  // the name field is unused
  };
  // The value is the index of the chosen item for a radio group, "x" or "-" for a box or button
  // ticked or not, and the text for edits and labels; nullptr stands where no value is stated. A
  // disabled control still has its value: the ring column keeps RadioGroup3 at 0 and Edit4 at 5
  // while both are off.
  const std::vector<Row> rows = {
      {{"RadioGroup1"}, {{{"", "0", true}, {"", "1", true}, {"", "0", true}}}},
      {{"Edit1"}, {{{"", "Index", true}, {"", "Index", false}, {"", "Index", true}}}},
      {{"RadioGroup2"}, {{{"", "0", false}, {"", "0", false}, {"", "0", false}}}},
      {{"RadioGroup3"}, {{{"", "0", true}, {"", "0", false}, {"", "2", true}}}},
      {{"GroupBox2"}, {{{"", nullptr, true}, {"", nullptr, false}, {"", nullptr, true}}}},
      {{"Label9"},
       {{{"", "( htm/txt/jpg/gif )", true},
         {"", "( htm/txt/jpg/gif )", false},
         {"", "( jpg/gif )", true}}}},
      {{"Edit2"}, {{{"", "", false}, {"", "", false}, {"", "GRA", false}}}},
      {{"CheckBox1"}, {{{"", "x", true}, {"", "x", false}, {"", "x", false}}}},
      {{"CheckBox2"}, {{{"", "x", true}, {"", "x", true}, {"", "x", true}}}},
      {{"GroupBox3"}, {{{"", nullptr, true}, {"", nullptr, false}, {"", nullptr, true}}}},
      {{"CheckBox3"}, {{{"", "x", true}, {"", "x", false}, {"", "x", true}}}},
      {kSizeControls, {{{"", nullptr, true}, {"", nullptr, true}, {"", nullptr, true}}}},
      {{"CheckBox4"}, {{{"", "-", true}, {"", "-", false}, {"", "x", true}}}},
      {kRowsPerFileControls, {{{"", nullptr, false}, {"", nullptr, false}, {"", nullptr, true}}}},
      {kPerRowControls, {{{"", nullptr, true}, {"", nullptr, false}, {"", nullptr, true}}}},
      // The same in all three.
      {{"Icon1"}, {{{"", "hidden", true}, {"", "hidden", true}, {"", "hidden", true}}}},
      {{"BitBtn2"}, {{{"", nullptr, false}, {"", nullptr, false}, {"", nullptr, false}}}},
      {{"CheckBox6"}, {{{"", "-", true}, {"", "-", true}, {"", "-", true}}}},
      {{"CheckBox7"}, {{{"", "-", false}, {"", "-", false}, {"", "-", false}}}},
      {{"Edit3"}, {{{"", "100", true}, {"", "100", true}, {"", "100", true}}}},
      {{"Edit4"}, {{{"", "5", false}, {"", "5", false}, {"", "5", true}}}},
      {{"Edit5"}, {{{"", "2", true}, {"", "2", false}, {"", "2", true}}}},
      {{"RadioButton1"}, {{{"", "-", true}, {"", "-", true}, {"", "-", true}}}},
      {{"RadioButton2"}, {{{"", "x", true}, {"", "x", true}, {"", "x", true}}}},
      {{"CheckBox5", "CheckBox8", "GroupBox1", "GroupBox4", "GroupBox5", "Start", "OK", "BitBtn1",
        "DriveComboBox1", "DirectoryListBox1"},
       {{{"", nullptr, true}, {"", nullptr, true}, {"", nullptr, true}}}},
  };
  for (std::size_t column = 0; column < 3; ++column) {
    const Column& c = columns[column];
    SCOPED_TRACE(c.name);
    // The window must find only what this column writes, and the trace must hold only what this
    // window runs, so both are emptied before Create().
    platform.Remove("/start/RUKT.CFG");
    trace.clear();
    if (c.write_file) WriteConfig(c.record);
    TForm1& window = Create();
    EXPECT_EQ(trace, c.handlers);
    std::vector<Expect> expects;
    // Spreads the table into one expectation per control: the name comes from the row, the value
    // and the enabled flag from this column's cell.
    for (const Row& row : rows)
      for (const std::string& control : row.controls)
        expects.push_back({control, row.expected[column].value, row.expected[column].enabled});
    ExpectStates(window, expects);
    EXPECT_TRUE(dialogs.calls.empty());
  }
}

TEST_F(TransferTest, MoreRecords) {
  struct Case {
    const char* name;
    GeneratorSettings record;
    Trace handlers;  // empty: not checked
    std::vector<Expect> expected;
  };
  std::vector<Expect> absolute_without_thumbnails = {
      {"RadioGroup2", "1", true}, {"CheckBox3", "-", false}, {"CheckBox4", "-", false}};
  AddGroup(absolute_without_thumbnails, kSizeControls, false);
  AddGroup(absolute_without_thumbnails, kRowsPerFileControls, false);
  AddGroup(absolute_without_thumbnails, kPerRowControls, false);

  // CheckBox4Click in the ring form keeps the rows-per-file controls off, while its ticking
  // of thumbnails enables the size controls behind the disabled GroupBox3.
  std::vector<Expect> ring_with_split = {{"RadioGroup1", "1", true},
                                         {"CheckBox4", "x", false},
                                         {"CheckBox3", "x", false},
                                         {"GroupBox3", nullptr, false},
                                         {"CheckBox1", nullptr, false}};
  AddGroup(ring_with_split, kRowsPerFileControls, false);
  AddGroup(ring_with_split, kSizeControls, true);

  // A split record with an empty code runs RadioGroup3Click twice: ticking CheckBox4 moves the
  // group to GRA, and the empty code then moves it back to 0. Values outside the usual ones fall
  // to one side: link form 2 is the ring, reference form 2 is relative, and date mode 'q' shows as
  // a date that is not Japanese.
  const Case cases[] = {
      {"split written with the standard type",
       With([](GeneratorSettings& s) { s.SplitFiles = 1; }),
       {"FormCreate", "CheckBox4Click", "RadioGroup3Click", "CheckBox3Click", "RadioGroup3Click",
        "CheckBox6Click"},
       {{"RadioGroup3", "0", true},
        {"Label9", "( htm/txt/jpg/gif )", true},
        {"Edit2", "", false},
        {"CheckBox4", "x", true},
        {"Edit4", "5", true}}},
      {"absolute without thumbnails",
       With([](GeneratorSettings& s) {
         // CheckBox3 is unticked as designed, so CheckBox3Click does not run. RadioGroup2 is open
         // here because thumbnails are off; with them on, it holds 1 but is disabled.
         s.AbsoluteRefs = 1;
         s.Thumbnails = 0;
       }),
       {"FormCreate", "RadioGroup2Click", "CheckBox6Click"},
       absolute_without_thumbnails},
      {"absolute with thumbnails",
       With([](GeneratorSettings& s) { s.AbsoluteRefs = 1; }),
       {"FormCreate", "CheckBox3Click", "RadioGroup2Click", "CheckBox6Click"},
       {{"RadioGroup2", "1", false}, {"CheckBox3", "x", false}, {"Edit3", nullptr, false}}},
      {"ring with split files: split ticked in the ring form",
       With([](GeneratorSettings& s) {
         s.StarLinks = 0;
         s.SplitFiles = 1;
         s.FileTypeCode.Set("GRA");
       }),
       {"FormCreate", "RadioGroup1Click", "CheckBox4Click", "RadioGroup3Click", "CheckBox3Click",
        "CheckBox6Click"},
       ring_with_split},
      {"link form 2 is the ring",
       With([](GeneratorSettings& s) { s.StarLinks = 2; }),
       {},
       {{"RadioGroup1", "1", true}, {"Edit1", nullptr, false}, {"CheckBox1", nullptr, false}}},
      {"reference form 2 is relative",
       With([](GeneratorSettings& s) { s.AbsoluteRefs = 2; }),
       {"FormCreate", "CheckBox3Click", "CheckBox6Click"},
       {{"RadioGroup2", "0", false}, {"CheckBox3", "x", true}, {"CheckBox4", nullptr, true}}},
      {"own code",
       With([](GeneratorSettings& s) { s.FileTypeCode.Set("htm"); }),
       {"FormCreate", "CheckBox3Click", "RadioGroup3Click", "CheckBox6Click"},
       {{"RadioGroup3", "3", true}, {"Label9", "", true}, {"Edit2", "htm", true}}},
      {"lower-case all is an own code",
       With([](GeneratorSettings& s) { s.FileTypeCode.Set("all"); }),
       {},
       {{"RadioGroup3", "3", true}, {"Label9", "", true}, {"Edit2", "all", true}}},
      {"ALL",
       With([](GeneratorSettings& s) { s.FileTypeCode.Set("ALL"); }),
       {},
       {{"RadioGroup3", "1", true}, {"Label9", "(*.*)", true}, {"Edit2", "ALL", false}}},
      {"Japanese date",
       With([](GeneratorSettings& s) { s.DateMode = 'j'; }),
       {"FormCreate", "CheckBox3Click"},
       {{"CheckBox6", "x", true}, {"CheckBox7", "x", true}}},
      {"other date",
       With([](GeneratorSettings& s) { s.DateMode = 'u'; }),
       {},
       {{"CheckBox6", "x", true}, {"CheckBox7", "-", true}}},
      {"foreign date",
       With([](GeneratorSettings& s) { s.DateMode = 'q'; }),
       {"FormCreate", "CheckBox3Click"},
       {{"CheckBox6", "x", true}, {"CheckBox7", "-", true}}},
      {"no scaling of both",
       With([](GeneratorSettings& s) { s.ScaleBoth = 0; }),
       {},
       {{"RadioButton1", "-", true}, {"RadioButton2", "-", true}}},
      {"automatic opening",
       With([](GeneratorSettings& s) { s.AutoOpen = 1; }),
       {},
       {{"Icon1", "shown", true}}},
      {"automatic opening 2",
       With([](GeneratorSettings& s) { s.AutoOpen = 2; }),
       {},
       {{"Icon1", "shown", true}}},
      {"flags holding 2",
       With([](GeneratorSettings& s) {
         // For these flags 2 counts as ticked, unlike StarLinks and AbsoluteRefs, where 2 does not
         // mean the same as 1.
         s.LineBreaks = 2;
         s.Titles = 2;
         s.ImageInfo = 2;
       }),
       {},
       {{"CheckBox1", "x", true}, {"CheckBox8", "x", true}, {"CheckBox5", "x", true}}},
      {"9-byte name and 4-byte code",
       With([](GeneratorSettings& s) {
         s.OutputName.Set("ABCDEFGHI");
         s.FileTypeCode.Set("abcd");
       }),
       {},
       {{"Edit1", "ABCDEFGHI", true}, {"Edit2", "abcd", true}}},
      {"rows cut from 12abc",
       With([](GeneratorSettings& s) { s.RowsPerFile.Set("12ab"); }),
       {},
       {{"Edit4", "12", false}}},
      {"sizes past the ends are clamped",
       With([](GeneratorSettings& s) {
         // "abc" reads as 0 and is raised to 1, and "999" is lowered to 500. Of the two negative
         // sizes below, "-20" goes to 1, but "-20x" loses its sign to the trailing rest and shows
         // 20.
         s.RowsPerFile.Set("abc");
         s.ThumbSize.Set("999");
       }),
       {},
       {{"Edit4", "1", false}, {"Edit3", "500", true}}},
      {"negative size",
       With([](GeneratorSettings& s) { s.ThumbSize.Set("-20"); }),
       {},
       {{"Edit3", "1", true}}},
      {"size with a rest after the digits",
       With([](GeneratorSettings& s) { s.ThumbSize.Set("-20x"); }),
       {},
       {{"Edit3", "20", true}}},
      {"per row beyond 16 bits",
       With([](GeneratorSettings& s) { s.SetThumbsPerRow(2 + 65536); }),
       {},
       {{"Edit5", "2", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trace.clear();
    Create(c.record);
    if (!c.handlers.empty()) {
      EXPECT_EQ(trace, c.handlers);
    }
    ExpectStates(*form, c.expected);
  }
}

// All 48 bytes are compared, so the store has to write into the loaded record rather than build a
// new one: the bytes behind a short text and in the gaps have no control that could bring them
// back.
TEST_F(TransferTest, StoringWithoutAChangeKeepsEveryByte) {
  GeneratorSettings with_slack = Defaults();
  with_slack.OutputName.Set("Pictures");
  with_slack.OutputName.Set("Pics");  // "ures" stays behind as slack
  // No control shows the gap bytes, and AutoOpen 2 looks just like 1 in the window, so these
  // values survive only if SetParam leaves them alone.
  with_slack.gap1[0] = 0xAA;
  with_slack.gap2[2] = 0x55;
  with_slack.AutoOpen = 2;

  // The samples hold values that have a control state of their own. StarLinks 2 would not come
  // back, for example: it shows as the ring, and the ring is stored as 0.
  const GeneratorSettings samples[] = {
      Defaults(),
      With([](GeneratorSettings& s) { s.StarLinks = 0; }),
      With([](GeneratorSettings& s) {
        s.SplitFiles = 1;
        s.FileTypeCode.Set("GRA");
      }),
      With([](GeneratorSettings& s) {
        s.AbsoluteRefs = 1;
        s.Thumbnails = 0;
      }),
      With([](GeneratorSettings& s) { s.AbsoluteRefs = 1; }),
      With([](GeneratorSettings& s) { s.FileTypeCode.Set("htm"); }),
      With([](GeneratorSettings& s) { s.FileTypeCode.Set("ALL"); }),
      With([](GeneratorSettings& s) { s.DateMode = 'j'; }),
      With([](GeneratorSettings& s) { s.DateMode = 'u'; }),
      With([](GeneratorSettings& s) { s.ScaleBoth = 0; }),
      With([](GeneratorSettings& s) { s.AutoOpen = 1; }),
      With([](GeneratorSettings& s) {
        s.OutputName.Set("ABCDEFGHI");
        s.FileTypeCode.Set("abcd");
      }),
      // A ring record keeps the star options the user last set.
      With([](GeneratorSettings& s) {
        // The ring disables Edit1, Edit4 and Edit5, so a store that read just the enabled controls
        // would lose "Tour", "7" and 5.
        s.StarLinks = 0;
        s.OutputName.Set("Tour");
        s.SplitFiles = 1;
        s.RowsPerFile.Set("7");
        s.ThumbSize.Set("64");
        s.SetThumbsPerRow(5);
        s.Titles = 1;
        s.ImageInfo = 1;
      }),
      with_slack,
  };
  for (const GeneratorSettings& sample : samples) {
    SCOPED_TRACE(::testing::PrintToString(settings::Bytes(sample)));
    EXPECT_EQ(StoredAfterLoading(sample), settings::Bytes(sample));
  }
}

TEST_F(TransferTest, ExitWithNothingTouchedSavesTheDefaultRecord) {
  // No record is given to the window, so these bytes come from its own defaults by way of the
  // controls. A changed default, a moved field or other contents in the unused bytes would show up
  // here.
  const std::uint8_t expected[48] = {
      0x05, 0x49, 0x6E, 0x64, 0x65, 0x78, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
      0x01, 0x01, 0x01, 0x35, 0x00, 0x00, 0x00, 0x01, 0x03, 0x31, 0x30, 0x30,
      0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x6E, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
  };
  TForm1& window = Create();
  window.OK->Click();
  EXPECT_TRUE(window.IsClosed());
  // The length is passed because the record holds zero bytes; read as a plain C string it would
  // end at the first one.
  EXPECT_EQ(platform.FileContent("/start/RUKT.CFG"),
            std::string(reinterpret_cast<const char*>(expected), sizeof expected));
}

TEST_F(TransferTest, StoreCutsTextsToTheirFields) {
  TForm1& window = Create();
  // The texts are longer than their fields, which keep 9, 4, 6 and 4 bytes. Edit2 is disabled for
  // the default type, yet both SetText and the store reach it.
  window.Edit1->SetText("ABCDEFGHIJKL");
  window.Edit2->SetText("abcdef");
  window.Edit3->SetText("1234567890");
  window.Edit4->SetText("12345");
  window.SetParam();
  const GeneratorSettings& s = window.State().Settings;
  EXPECT_EQ(s.OutputName.Get(), "ABCDEFGHI");
  EXPECT_EQ(s.FileTypeCode.Get(), "abcd");
  // The store cuts but does not clamp: "123456" goes into the record although loading limits the
  // box to 500.
  EXPECT_EQ(s.ThumbSize.Get(), "123456");
  EXPECT_EQ(s.RowsPerFile.Get(), "1234");

  // あいうえお: the ninth byte is the first half of お.
  window.Edit1->SetText("\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8");
  window.SetParam();
  EXPECT_EQ(s.OutputName.Get(), "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82");
}

TEST_F(TransferTest, StoreTakesTypedTextAsItStands) {
  TForm1& window = Create();
  window.CheckBox4->Click();  // opens Edit4
  // The box starts with "5", which would otherwise mix with the typed text.
  window.Edit4->SetText("");
  window.Edit4->TypeText("12abc");
  window.Edit5->SetText("");
  window.Edit5->TypeText("7");
  window.SetParam();
  EXPECT_EQ(window.State().Settings.RowsPerFile.Get(), "12ab");
  EXPECT_EQ(window.State().Settings.ThumbsPerRow(), 7);

  // Not a number within 1 to 99: the spinner's last valid position.
  for (const char* typed : {"abc", "150", "0", ""}) {
    // All four texts fall back to the 7 typed above. A valid number added to this list would
    // change what the later entries fall back to.
    window.Edit5->SetText(typed);
    window.SetParam();
    EXPECT_EQ(window.State().Settings.ThumbsPerRow(), 7) << typed;
  }
}

TEST_F(TransferTest, StoreLeavesAutoOpenAndTheGapsAlone) {
  TForm1& window = Create();
  // The record is changed behind the controls, so a store that filled these fields from the window
  // or from the defaults would put other values there.
  GeneratorSettings& s = window.MutableState().Settings;
  s.AutoOpen = 2;
  s.gap1[1] = 0x11;
  s.gap2[0] = 0x22;
  window.SetParam();
  EXPECT_EQ(s.AutoOpen, 2);
  EXPECT_EQ(s.gap1[1], 0x11);
  EXPECT_EQ(s.gap2[0], 0x22);
}

TEST_F(TransferTest, StoreReadsDisabledControlsAndTheDateBoxes) {
  struct Case {
    bool date, japanese;
    char mode;
  };
  // The Japanese box counts only together with the date: ticked alone it still gives 'n'.
  const Case cases[] = {
      {false, false, 'n'}, {false, true, 'n'}, {true, false, 'u'}, {true, true, 'j'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    TForm1& window = Create();
    // CheckBox7 is disabled while the date is off, as it is by default. The date therefore goes on
    // first, CheckBox7 is set while open, and the date then gets its final state.
    window.CheckBox6->SetChecked(true);
    window.CheckBox7->SetChecked(c.japanese);
    window.CheckBox6->SetChecked(c.date);  // CheckBox7 now disabled when the date is off
    // The item index runs against the record: item 1, the ring, is stored as StarLinks 0.
    window.RadioGroup1->SetItemIndex(1);
    window.SetParam();
    const GeneratorSettings& s = window.State().Settings;
    EXPECT_EQ(s.DateMode, c.mode);
    EXPECT_EQ(s.StarLinks, 0);
    // Disabled in the ring form, stored all the same.
    EXPECT_EQ(s.Thumbnails, 1);
    EXPECT_EQ(s.LineBreaks, 1);
    EXPECT_EQ(s.OutputName.Get(), "Index");
  }
}

}  // namespace
}  // namespace rukt::ui::testing
