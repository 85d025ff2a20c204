#include "widgets/painters.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "support/recording_canvas.h"
#include "widgets/fixed_metrics.h"

namespace rukt::widgets {
namespace {

using testing::RecordingCanvas;

// Lines that must come in this order (others may come between) and lines that must not come.
struct Look {
  std::vector<std::string> in_order;
  std::vector<std::string> never = {};
};

void ExpectLook(const std::vector<std::string>& calls, const Look& look, const std::string& name) {
  std::size_t at = 0;
  for (const std::string& line : look.in_order) {
    while (at < calls.size() && calls[at] != line) ++at;
    if (at == calls.size()) {
      std::string all;
      for (const std::string& call : calls) all += "\n  " + call;
      ADD_FAILURE() << name << ": no '" << line << "' in its place among" << all;
      return;
    }
    ++at;
  }
  for (const std::string& line : look.never) {
    for (const std::string& call : calls) EXPECT_NE(call, line) << name;
  }
}

// Controls of the main window's kinds, at places like theirs.
struct Window {
  Form form{"Form1", 450, 319};
  CheckBox* check = form.Create<CheckBox>("CheckBox5", &form, Rect{8, 60, 120, 17});
  GroupBox* box = form.Create<GroupBox>("GroupBox3", &form, Rect{150, 0, 145, 80});
  CheckBox* inner = form.Create<CheckBox>("CheckBox3", box, Rect{8, 20, 80, 17});
  RadioGroup* group = form.Create<RadioGroup>("RadioGroup1", &form, Rect{0, 100, 145, 45},
                                              std::vector<std::string>{"a", "Index  .HTM"},
                                              std::vector<int>{13, 27}, 14);
  Edit* edit = form.Create<Edit>("Edit1", &form, Rect{60, 126, 40, 18});
  Button* start = form.Create<Button>("Start", &form, Rect{304, 248, 65, 25});
  BitButton* help = form.Create<BitButton>("BitBtn1", &form, Rect{429, 0, 21, 20}, "help");
  Label* path = form.Create<Label>("Label2", &form, Rect{64, 0, 143, 12}, FontRole::kPath);
  Label* title = form.Create<Label>("Label5", &form, Rect{100, 290, 120, 15}, FontRole::kTitle);
  Label* plain = form.Create<Label>("Label4", &form, Rect{208, 226, 52, 12});
  Image* image = form.Create<Image>("Icon1", &form, Rect{8, 284, 32, 32}, "sphere");
  Edit* count = form.Create<Edit>("Edit3", &form, Rect{40, 160, 30, 18});
  UpDown* up_down = form.Create<UpDown>("UpDown1", &form, Rect{70, 160, 15, 18}, count, 1, 9, 5);

  Window() {
    check->SetCaption("Info");
    inner->SetCaption("Thumb");
    box->SetCaption("Box");
    start->SetCaption("Start");
    path->SetCaption("/data");
    title->SetCaption("RUK");
    plain->SetCaption("Size");
    edit->SetTabOrder(0);
    check->SetTabOrder(1);
    group->SetTabOrder(2);
    start->SetTabOrder(3);
    help->SetTabOrder(4);
    group->SetItemIndex(1);
  }
};

struct Case {
  std::string name;
  std::function<void(Window&)> set_up;
  std::function<void(Window&, Canvas&)> paint;
  Look look;
};

void PaintCheck(Window& w, Canvas& c) {
  PaintCheckBox(c, *w.check, w.check->ScreenBounds(), false);
}
void PaintItem(Window& w, Canvas& c) {
  RadioItem* item = w.group->Item(1);
  PaintRadio(c, *item, item->ScreenBounds(), false, {w.edit});
}
void PaintStart(Window& w, Canvas& c) { PaintButton(c, *w.start, w.start->ScreenBounds(), false); }

TEST(Painters, EveryControlInEveryState) {
  const std::vector<Case> cases = {
      // The box 13 px square and centred, the caption 17 px in on the text line.
      {"check box",
       nullptr,
       PaintCheck,
       {{"fill 8,60 120x17 c0c0c0", "fill 8,62 13x13 ffffff", "frame 8,62 13x13 000000",
         "text 25,62 normal 000000 Info"},
        {"line 11,67-11,69 000000"}}},
      // The tick: seven columns three pixels high, from 3 px in.
      {"check box checked",
       [](Window& w) { w.check->SetChecked(true); },
       PaintCheck,
       {{"fill 8,62 13x13 ffffff", "frame 8,62 13x13 000000", "line 11,67-11,69 000000",
         "line 12,68-12,70 000000", "line 13,69-13,71 000000", "line 14,68-14,70 000000",
         "line 17,65-17,67 000000", "text 25,62 normal 000000 Info"}}},
      // Disabled: the box on the face, the tick grey, the caption embossed.
      {"check box disabled",
       [](Window& w) {
         w.check->SetChecked(true);
         w.check->SetEnabled(false);
       },
       PaintCheck,
       {{"fill 8,62 13x13 c0c0c0", "line 11,67-11,69 808080", "text 26,63 normal ffffff Info",
         "text 25,62 normal 808080 Info"},
        {"fill 8,62 13x13 ffffff", "text 25,62 normal 000000 Info"}}},
      // Held down: the box greys, the caption does not.
      {"check box pressed",
       [](Window& w) { w.check->SetChecked(true); },
       [](Window& w, Canvas& c) { PaintCheckBox(c, *w.check, w.check->ScreenBounds(), true); },
       {{"fill 8,62 13x13 c0c0c0", "line 11,67-11,69 808080", "text 25,62 normal 000000 Info"}}},
      // The focus frame one pixel around the caption.
      {"check box focused",
       [](Window& w) { w.form.SetFocus(w.check); },
       PaintCheck,
       {{"text 25,62 normal 000000 Info", "focus 24,61 27x14"}}},
      // A caption wider than the box: the frame stops at the box's right edge.
      {"check box focused, narrow",
       [](Window& w) {
         w.check->SetCaption("Information");
         w.form.SetFocus(w.check);
       },
       [](Window& w, Canvas& c) {
         PaintCheckBox(c, *w.check, {8, 60, 40, 17}, false);
       },
       {{"focus 24,61 24x14"}}},
      // Blocked by a disabled group box: input stops, the look stays.
      {"check box in a disabled group box",
       [](Window& w) { w.box->SetEnabled(false); },
       [](Window& w, Canvas& c) { PaintCheckBox(c, *w.inner, w.inner->ScreenBounds(), false); },
       {{"fill 158,22 13x13 ffffff", "text 175,22 normal 000000 Thumb"},
        {"text 175,22 normal 808080 Thumb"}}},
      // The frame's top line through the caption's middle, the caption 8 px in on the face.
      {"group box",
       nullptr,
       [](Window& w, Canvas& c) { PaintGroupFrame(c, *w.box, w.box->ScreenBounds()); },
       {{"fill 150,0 145x80 c0c0c0", "frame 150,6 145x74 000000", "fill 158,0 18x13 c0c0c0",
         "text 158,0 normal 000000 Box"}}},
      {"group box disabled keeps its look",
       [](Window& w) { w.box->SetEnabled(false); },
       [](Window& w, Canvas& c) { PaintGroupFrame(c, *w.box, w.box->ScreenBounds()); },
       {{"frame 150,6 145x74 000000", "text 158,0 normal 000000 Box"},
        {"text 158,0 normal 808080 Box"}}},
      {"group box without a caption",
       [](Window& w) { w.box->SetCaption(""); },
       [](Window& w, Canvas& c) { PaintGroupFrame(c, *w.box, w.box->ScreenBounds()); },
       {{"frame 150,6 145x74 000000"}, {"fill 158,0 0x13 c0c0c0"}}},
      // A radio group's item: the disc 12 px, its dot a cross of two bars.
      {"radio item selected",
       nullptr,
       [](Window& w, Canvas& c) {
         RadioItem* item = w.group->Item(0);
         PaintRadio(c, *item, item->ScreenBounds(), false, {});
       },
       {{"fill 8,113 135x14 c0c0c0", "ellipse 8,114 12x12 ffffff/000000"},
        {"fill 12,119 4x2 000000"}}},
      // The caption's tail clears the edit box lying over its blanks, 3 px after it.
      {"radio item with a tail",
       nullptr,
       PaintItem,
       {{"ellipse 8,128 12x12 ffffff/000000", "fill 12,133 4x2 000000", "fill 13,132 2x4 000000",
         "text 25,128 normal 000000 Index", "text 103,128 normal 000000 .HTM"}}},
      // The same on a canvas whose origin is the control's own, as a native control has.
      {"radio item with a tail, own origin",
       nullptr,
       [](Window& w, Canvas& c) {
         PaintRadio(c, *w.group->Item(1), {0, 0, 135, 14}, false, {w.edit});
       },
       {{"text 17,1 normal 000000 Index", "text 95,1 normal 000000 .HTM"}}},
      // The focus frame holds the head of the caption only.
      {"radio item focused",
       [](Window& w) { w.form.SetFocus(w.group->Item(1)); },
       PaintItem,
       {{"text 103,128 normal 000000 .HTM", "focus 24,127 33x14"}}},
      {"radio group disabled greys its items",
       [](Window& w) { w.group->SetEnabled(false); },
       PaintItem,
       {{"ellipse 8,128 12x12 c0c0c0/000000", "fill 12,133 4x2 808080",
         "text 26,129 normal ffffff Index", "text 25,128 normal 808080 Index",
         "text 103,128 normal 808080 .HTM"}}},
      {"radio item pressed",
       nullptr,
       [](Window& w, Canvas& c) {
         PaintRadio(c, *w.group->Item(1), w.group->Item(1)->ScreenBounds(), true, {w.edit});
       },
       {{"ellipse 8,128 12x12 c0c0c0/000000", "fill 12,133 4x2 808080",
         "text 25,128 normal 000000 Index"}}},
      // A raised two-pixel edge; the caption centred.
      {"button",
       nullptr,
       PaintStart,
       {{"fill 304,248 65x25 c0c0c0", "line 304,248-368,248 ffffff", "line 304,248-304,272 ffffff",
         "line 304,272-368,272 000000", "line 368,248-368,272 000000",
         "line 305,249-367,249 dfdfdf", "line 305,271-367,271 808080",
         "text 321,254 normal 000000 Start"},
        {"frame 304,248 65x25 000000"}}},
      // Focused: a black frame, the edge inside it, the focus frame 4 px in.
      {"button focused",
       [](Window& w) { w.form.SetFocus(w.start); },
       PaintStart,
       {{"frame 304,248 65x25 000000", "line 305,249-367,249 ffffff", "line 305,271-367,271 000000",
         "text 321,254 normal 000000 Start", "focus 308,252 57x17"}}},
      // Pressed: a flat grey frame and the caption one pixel down and right.
      {"button pressed",
       [](Window& w) { w.form.SetFocus(w.start); },
       [](Window& w, Canvas& c) { PaintButton(c, *w.start, w.start->ScreenBounds(), true); },
       {{"frame 304,248 65x25 000000", "frame 305,249 63x23 808080",
         "text 322,255 normal 000000 Start"},
        {"line 305,249-367,249 ffffff"}}},
      // Held down without the focus (it went elsewhere meanwhile): the edge stays raised.
      {"button pressed, not focused",
       nullptr,
       [](Window& w, Canvas& c) { PaintButton(c, *w.start, w.start->ScreenBounds(), true); },
       {{"line 304,248-368,248 ffffff", "text 322,255 normal 000000 Start"},
        {"frame 305,249 63x23 808080"}}},
      {"button disabled",
       [](Window& w) { w.start->SetEnabled(false); },
       PaintStart,
       {{"text 322,255 normal ffffff Start", "text 321,254 normal 808080 Start"}}},
      // A glyph button shows its glyph centred, the second image while disabled, and a
      // narrow one has its focus frame 3 px in.
      {"glyph button",
       [](Window& w) { w.form.SetFocus(w.help); },
       [](Window& w, Canvas& c) { PaintButton(c, *w.help, w.help->ScreenBounds(), false); },
       {{"picture help on 431,2", "focus 432,3 15x14"}}},
      {"glyph button disabled",
       [](Window& w) { w.help->SetEnabled(false); },
       [](Window& w, Canvas& c) { PaintButton(c, *w.help, w.help->ScreenBounds(), false); },
       {{"picture help off 431,2"}}},
      // Label2: aqua on black; Label5: navy in the title font.
      {"Label2 on black",
       nullptr,
       [](Window& w, Canvas& c) { PaintLabel(c, *w.path, w.path->ScreenBounds()); },
       {{"fill 64,0 143x12 000000", "text 64,0 path 00ffff /data"}}},
      {"Label5 in the title font",
       nullptr,
       [](Window& w, Canvas& c) { PaintLabel(c, *w.title, w.title->ScreenBounds()); },
       {{"fill 100,290 120x15 c0c0c0", "text 100,290 title 000080 RUK"}}},
      {"label disabled",
       [](Window& w) { w.plain->SetEnabled(false); },
       [](Window& w, Canvas& c) { PaintLabel(c, *w.plain, w.plain->ScreenBounds()); },
       {{"text 209,227 normal ffffff Size", "text 208,226 normal 808080 Size"}}},
      {"image",
       nullptr,
       [](Window& w, Canvas& c) { PaintImage(c, *w.image, w.image->ScreenBounds()); },
       {{"fill 8,284 32x32 c0c0c0", "picture sphere on 8,284"}}},
      // Two raised halves, each with its arrow: rows of 5, 3 and 1 pixels.
      {"up-down",
       nullptr,
       [](Window& w, Canvas& c) { PaintUpDown(c, *w.up_down, w.up_down->ScreenBounds(), 0); },
       {{"fill 70,160 15x9 c0c0c0", "line 70,160-84,160 ffffff", "line 75,165-79,165 000000",
         "line 76,164-78,164 000000", "line 77,163-77,163 000000", "fill 70,169 15x9 c0c0c0",
         "line 75,172-79,172 000000", "line 77,174-77,174 000000"}}},
      // The upper half held: sunken, its arrow one pixel down and right.
      {"up-down held",
       nullptr,
       [](Window& w, Canvas& c) { PaintUpDown(c, *w.up_down, w.up_down->ScreenBounds(), 1); },
       {{"line 70,160-84,160 000000", "line 76,166-80,166 000000", "line 70,169-84,169 ffffff",
         "line 75,172-79,172 000000"}}},
      {"up-down disabled",
       [](Window& w) { w.up_down->SetEnabled(false); },
       [](Window& w, Canvas& c) { PaintUpDown(c, *w.up_down, w.up_down->ScreenBounds(), 0); },
       {{"line 76,166-80,166 ffffff", "line 75,165-79,165 808080"}}},
  };
  for (const Case& test : cases) {
    Window window;
    if (test.set_up) test.set_up(window);
    RecordingCanvas canvas;
    test.paint(window, canvas);
    ExpectLook(canvas.calls, test.look, test.name);
  }
}

TEST(Painters, PanelRaisedOutsideLoweredInside) {
  RecordingCanvas canvas;
  PaintPanel(canvas, {0, 280, 450, 39});
  ExpectLook(
      canvas.calls,
      {{"fill 0,280 450x39 c0c0c0", "line 0,280-449,280 ffffff", "line 0,280-0,318 ffffff",
        "line 0,318-449,318 808080", "line 449,280-449,318 808080", "line 1,281-448,281 808080",
        "line 1,281-1,317 808080", "line 1,317-448,317 ffffff", "line 448,281-448,317 ffffff"}},
      "panel");
}

// The folder picker: a drive box and a list over a small tree, the list in /data.
struct Picker {
  platform::FakePlatform platform;
  FixedMetrics metrics;
  Form form{"Form1", 450, 319};
  DriveBox* drive = form.Create<DriveBox>("DriveComboBox1", &form, Rect{0, 16, 145, 18});
  FolderList* list = form.Create<FolderList>("DirectoryListBox1", &form, Rect{0, 36, 145, 237});
  Label* label = form.Create<Label>("Label2", &form, Rect{64, 0, 143, 12}, FontRole::kPath);

  Picker() {
    for (const char* path : {"/data/Docs", "/data/zeta", "/bin"}) platform.AddFolder(path);
    platform.SetVolumes({"/"});
    platform.SetCurrentDir("/data");
    list->SetTabOrder(0);
    drive->SetTabOrder(1);
    list->Link(&platform, drive, label, &metrics, 145);
    list->Refresh();
  }
  Rect Row(int i) const { return {1, 37 + 16 * i, 143, 16}; }
};

TEST(Painters, FolderRowsOpenDownToTheFolderAndMarkTheSelection) {
  Picker picker;
  ASSERT_EQ(picker.list->Rows().size(), 4u);  // "/", "data", "Docs", "zeta"
  ASSERT_EQ(picker.list->Selected(), 1);
  struct RowCase {
    int row;
    bool focused;
    Look look;
  };
  const std::vector<RowCase> cases = {
      // The root: open folder (olive body, yellow flap) 2 px in, the name 19 px after it.
      {0,
       false,
       {{"fill 1,37 143x16 ffffff", "fill 4,39 5x2 808000", "fill 3,41 14x9 808000",
         "frame 3,40 14x10 808000", "poly 6,43 19,43 16,49 3,49 ffff00/808000",
         "name 22,39 normal 000000 /"}}},
      // The list's folder, selected: navy behind its name, white text; the focus frame only
      // while the list has the focus.
      {1,
       false,
       {{"poly 14,59 27,59 24,65 11,65 ffff00/808000", "fill 28,54 28x14 000080",
         "name 30,55 normal ffffff data"},
        {"focus 28,54 28x14"}}},
      {1,
       true,
       {{"fill 28,54 28x14 000080", "focus 28,54 28x14", "name 30,55 normal ffffff data"}}},
      // A subfolder: closed (a yellow body, no flap), one indent further.
      {2,
       false,
       {{"fill 20,71 5x2 808000", "fill 19,73 14x9 ffff00", "name 38,71 normal 000000 Docs"},
        {"poly 22,75 35,75 32,81 19,81 ffff00/808000"}}},
  };
  for (const RowCase& test : cases) {
    if (test.focused) picker.form.SetFocus(picker.list);
    RecordingCanvas canvas;
    PaintFolderRow(canvas, *picker.list, test.row, picker.Row(test.row));
    ExpectLook(canvas.calls, test.look, "row " + std::to_string(test.row));
  }
}

TEST(Painters, FolderListDrawsTheRowsInSightOnly) {
  Picker picker;
  for (int i = 0; i < 40; ++i) picker.platform.AddFolder("/data/f" + std::to_string(100 + i));
  picker.list->Refresh();
  picker.list->SetTopRow(10);
  RecordingCanvas canvas;
  PaintFolderList(canvas, *picker.list, picker.list->ScreenBounds(), 16);
  int names = 0;
  for (const std::string& call : canvas.calls) names += call.rfind("name ", 0) == 0 ? 1 : 0;
  // 235 px of rows from row 10: 14 whole and a part.
  EXPECT_EQ(names, 15);
  ExpectLook(canvas.calls,
             {{"fill 0,36 145x237 ffffff", "frame 0,36 145x237 000000", "clip 1,37 127x235",
               "fill 1,37 127x16 ffffff", "unclip"}},
             "list");
}

TEST(Painters, ScrollBarPartsAndLook) {
  // The folder list's bar: 16 wide inside the frame, the track between two square arrows.
  const Rect where{128, 37, 16, 235};
  struct Case {
    int total, page, position;
    int thumb_top, thumb_length;
    std::vector<std::pair<int, ScrollPart>> parts;
    std::vector<std::pair<int, int>> positions;  // thumb top -> position
  } cases[] = {
      {40,
       14,
       0,
       53,
       71,
       {{37, ScrollPart::kUp},
        {52, ScrollPart::kUp},
        {53, ScrollPart::kThumb},
        {123, ScrollPart::kThumb},
        {124, ScrollPart::kPageDown},
        {255, ScrollPart::kPageDown},
        {256, ScrollPart::kDown},
        {271, ScrollPart::kDown}},
       {{53, 0}, {0, 0}, {119, 13}, {121, 13}, {122, 14}, {185, 26}, {1000, 26}}},
      {40, 14, 13, 119, 71, {{100, ScrollPart::kPageUp}, {119, ScrollPart::kThumb}}, {}},
      {40, 14, 26, 185, 71, {{184, ScrollPart::kPageUp}, {255, ScrollPart::kThumb}}, {}},
      // A thumb keeps 8 pixels however long the text.
      {10000, 10, 0, 53, 8, {{61, ScrollPart::kPageDown}}, {{248, 9990}}},
      // Nothing to scroll: the thumb fills the track and the position stays.
      {5, 14, 0, 53, 203, {{200, ScrollPart::kThumb}}, {{100, 0}}},
  };
  for (const Case& c : cases) {
    ScrollBar bar{where, c.total, c.page, c.position};
    std::string name = std::to_string(c.total) + "/" + std::to_string(c.position);
    EXPECT_EQ(bar.ThumbTop(), c.thumb_top) << name;
    EXPECT_EQ(bar.ThumbLength(), c.thumb_length) << name;
    for (auto [y, part] : c.parts) EXPECT_EQ(bar.PartAt(y), part) << name << " at " << y;
    for (auto [top, position] : c.positions) {
      EXPECT_EQ(bar.PositionAt(top), position) << name << " thumb at " << top;
    }
  }

  RecordingCanvas pressed;
  PaintScrollBar(pressed, {where, 40, 14, 13}, ScrollPart::kDown);
  ExpectLook(pressed.calls,
             {{"fill 128,37 16x235 dfdfdf", "fill 128,37 16x16 c0c0c0", "line 128,37-143,37 ffffff",
               "fill 128,256 16x16 c0c0c0", "line 128,256-143,256 000000",
               "fill 128,119 16x71 c0c0c0", "line 128,119-143,119 ffffff"}},
             "pressed down arrow");
  RecordingCanvas idle;
  PaintScrollBar(idle, {where, 5, 14, 0}, ScrollPart::kNone);
  ExpectLook(
      idle.calls,
      {{"fill 128,37 16x16 c0c0c0", "line 135,47-139,47 ffffff"}, {"fill 128,53 16x203 c0c0c0"}},
      "nothing to scroll");
}

TEST(Painters, DriveBoxAndItsRows) {
  Picker picker;
  ASSERT_EQ(picker.drive->ItemIndex(), 0);
  struct DriveCase {
    std::string name;
    std::function<void(Canvas&)> paint;
    Look look;
  };
  const std::vector<DriveCase> cases = {
      // Closed: a white field, the drop button 16 px wide at the right with its arrow, the
      // drive's image 3 px in and its caption 21 px in, clipped to the field.
      {"closed",
       [&](Canvas& c) { PaintDriveBox(c, *picker.drive, picker.drive->ScreenBounds(), false); },
       {{"fill 0,16 145x18 ffffff", "frame 0,16 145x18 000000", "fill 128,17 16x16 c0c0c0",
         "line 128,17-143,17 ffffff", "line 134,24-138,24 000000", "clip 1,17 127x16",
         "fill 2,16 126x18 ffffff", "fill 3,21 14x7 c0c0c0", "frame 3,21 14x7 000000",
         "fill 13,25 2x1 00ff00", "name 21,19 normal 000000 /", "unclip"},
        {"focus 19,18 10x14"}}},
      {"dropped",
       [&](Canvas& c) { PaintDriveBox(c, *picker.drive, picker.drive->ScreenBounds(), true); },
       {{"line 128,17-143,17 000000"}}},
      {"focused",
       [&](Canvas& c) {
         picker.form.SetFocus(picker.drive);
         PaintDriveBox(c, *picker.drive, picker.drive->ScreenBounds(), false);
       },
       {{"fill 19,18 10x14 000080", "name 21,19 normal ffffff /", "focus 19,18 10x14"}}},
      // A row of the open list: the mark runs to the row's end, without a focus frame.
      {"open list row",
       [&](Canvas& c) {
         PaintDriveRow(c, "D:", {1, 0, 100, 16}, true, true, true);
       },
       {{"fill 1,0 100x16 ffffff", "fill 2,4 14x7 c0c0c0", "fill 18,0 83x16 000080",
         "name 20,2 normal ffffff D:"},
        {"focus 18,0 83x16"}}},
  };
  for (const DriveCase& test : cases) {
    RecordingCanvas canvas;
    test.paint(canvas);
    ExpectLook(canvas.calls, test.look, test.name);
  }
}

std::string Place(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width) +
         "x" + std::to_string(r.height);
}

TEST(Painters, ProgressWindow) {
  // キャンセル
  const std::string cancel = "\x83\x4c\x83\x83\x83\x93\x83\x5a\x83\x8b";
  const std::string a = "é";  // two bytes, and no CP932 character
  std::string wide_folder;
  for (int i = 0; i < 30; ++i) wide_folder += a;
  const std::string long_folder(60, 'a');
  std::string fitted_wide = "...";
  for (int i = 0; i < 24; ++i) fitted_wide += a;
  struct ProgressCase {
    std::string name;
    ProgressState state;
    Look look;
  };
  const std::vector<ProgressCase> cases = {
      // The folder at the margin, the sunken bar 34 px down, filled in navy to the count,
      // which is black on the empty part and white on the filled one; the Cancel button
      // centred at the bottom, framed and focused.
      {"a count",
       {.folder = "C:\\pics", .done = 45, .total = 120},
       {{"fill 0,0 340x110 c0c0c0", "name 12,12 normal 000000 C:\\pics", "line 12,34-327,34 808080",
         "line 12,53-327,53 ffffff", "fill 13,35 314x18 ffffff", "fill 13,35 117x18 000080",
         "clip 130,35 197x18", "text 146,38 normal 000000 45 / 120", "unclip", "clip 13,35 117x18",
         "text 146,38 normal ffffff 45 / 120", "unclip", "fill 132,75 75x23 c0c0c0",
         "frame 132,75 75x23 000000", "line 133,76-205,76 ffffff",
         "text 139,80 normal 000000 " + cancel, "focus 136,79 67x15"}}},
      // No count told: an empty bar, no text in it.
      {"no count",
       {.folder = "C:\\pics"},
       {{"fill 13,35 314x18 ffffff", "frame 132,75 75x23 000000", "focus 136,79 67x15"},
        {"fill 13,35 0x18 000080", "clip 13,35 314x18", "unclip"}}},
      // A count past the total fills the bar and no more.
      {"done past the total",
       {.folder = "C:\\pics", .done = 9, .total = 4},
       {{"fill 13,35 314x18 000080", "text 155,38 normal ffffff 9 / 4"}, {"clip 327,35 0x18"}}},
      // Held down: sunken, the caption one pixel down and right.
      {"pressed",
       {.folder = "C:\\pics", .done = 1, .total = 2, .pressed = true},
       {{"frame 132,75 75x23 000000", "frame 133,76 73x21 808080",
         "text 140,81 normal 000000 " + cancel}}},
      // Used: the default frame stays, the caption is greyed, the focus gone.
      {"cancelled",
       {.folder = "C:\\pics", .done = 1, .total = 2, .cancelled = true},
       {{"frame 132,75 75x23 000000", "text 140,81 normal ffffff " + cancel,
         "text 139,80 normal 808080 " + cancel},
        {"focus 136,79 67x15"}}},
      // Too long a folder loses its start, never half a character.
      {"long folder",
       {.folder = long_folder},
       {{"name 12,12 normal 000000 ..." + std::string(49, 'a')}}},
      {"long folder of two-byte characters",
       {.folder = wide_folder},
       {{"name 12,12 normal 000000 " + fitted_wide}}},
  };
  for (const ProgressCase& test : cases) {
    RecordingCanvas canvas;
    PaintProgress(canvas, test.state);
    ExpectLook(canvas.calls, test.look, test.name);
  }
  EXPECT_EQ(Place(ProgressButton()), "132,75 75x23");
}

TEST(Painters, QuestionAndMessageBoxes) {
  const std::string yes = "\x82\xcd\x82\xa2(&Y)";         // はい(&Y)
  const std::string no = "\x82\xa2\x82\xa2\x82\xa6(&N)";  // いいえ(&N)
  const std::string yes_shown = "\x82\xcd\x82\xa2(Y)";
  const std::string no_shown = "\x82\xa2\x82\xa2\x82\xa6(N)";
  RecordingCanvas measure;
  auto width = [&](std::string_view text) { return measure.TextWidth(text, FontRole::kNormal); };
  DialogLayout asked =
      LayoutDialog("Go?", true, {width(yes_shown), width(no_shown)}, 0, 1000, 15, width);
  // Two buttons 75 px wide, 6 px apart, centred below the icon.
  ASSERT_EQ(asked.buttons.size(), 2u);
  EXPECT_EQ(Place(asked.buttons[0]), "12,58 75x23");
  EXPECT_EQ(Place(asked.buttons[1]), "93,58 75x23");
  DialogLayout told = LayoutDialog("Done\nAll of it", false, {width("OK")}, 0, 1000, 15, width);

  struct BoxCase {
    std::string name;
    std::function<void(Canvas&)> paint;
    Look look;
  };
  const std::vector<BoxCase> cases = {
      // The face, the system's icon top left, the short text centred on it beside it.
      {"question",
       [&](Canvas& c) { PaintDialog(c, asked, DialogIcon::kQuestion); },
       {{"fill 0,0 180x93 c0c0c0", "picture box-question on 12,12",
         "text 56,20 normal 000000 Go?"}}},
      {"exclamation",
       [&](Canvas& c) { PaintDialog(c, asked, DialogIcon::kExclamation); },
       {{"picture box-exclamation on 12,12", "text 56,20 normal 000000 Go?"},
        {"picture box-question on 12,12"}}},
      // Without an icon the lines start at the margin, one under the other.
      {"message, no icon",
       [&](Canvas& c) { PaintDialog(c, told, DialogIcon::kNone); },
       {{"text 12,12 normal 000000 Done", "text 12,27 normal 000000 All of it"},
        {"picture box-question on 12,12"}}},
      // The focused button framed, its accelerator underlined, the focus inside.
      {"focused button",
       [&](Canvas& c) { PaintDialogButton(c, yes, asked.buttons[0], true, false); },
       {{"fill 12,58 75x23 c0c0c0", "frame 12,58 75x23 000000", "line 13,59-85,59 ffffff",
         "text 28,63 normal 000000 " + yes_shown, "line 58,74-63,74 000000", "focus 16,62 67x15"}}},
      // The other one: the plain edge, no frame, no focus.
      {"other button",
       [&](Canvas& c) { PaintDialogButton(c, no, asked.buttons[1], false, false); },
       {{"fill 93,58 75x23 c0c0c0", "line 93,58-167,58 ffffff",
         "text 103,63 normal 000000 " + no_shown, "line 145,74-150,74 000000"},
        {"frame 93,58 75x23 000000", "focus 97,62 67x15"}}},
      {"pressed button",
       [&](Canvas& c) { PaintDialogButton(c, no, asked.buttons[1], true, true); },
       {{"frame 93,58 75x23 000000", "frame 94,59 73x21 808080",
         "text 104,64 normal 000000 " + no_shown, "line 146,75-151,75 000000"}}},
  };
  for (const BoxCase& test : cases) {
    RecordingCanvas canvas;
    test.paint(canvas);
    ExpectLook(canvas.calls, test.look, test.name);
  }
}

}  // namespace
}  // namespace rukt::widgets
