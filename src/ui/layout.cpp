#include "ui/layout.h"

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace rukt::ui {

namespace {

using widgets::FontRole;
using widgets::Kind;

// clang-format off
constexpr ControlRow kLayout[] = {
    // On the window.
    {.name = "Label1", .kind = Kind::kLabel, .bounds = {0, 0, 60, 12},
     .caption = "\x91\xce\x8f\xdb\xcc\xab\xd9\xc0\xde\x81\x46"},  // 対象ﾌｫﾙﾀﾞ：
    // Its caption is the folder list's folder.
    {.name = "Label2", .kind = Kind::kLabel, .bounds = {64, 0, 143, 12},
     .font = FontRole::kPath},
    {.name = "RadioGroup1", .kind = Kind::kRadioGroup, .bounds = {151, 16, 145, 55},
     // ﾘﾝｸ形式 (出力ﾌｧｲﾙ名)
     .caption = "\xd8\xdd\xb8\x8c\x60\x8e\xae (\x8f\x6f\x97\xcd\xcc\xa7\xb2\xd9\x96\xbc)",
     .tab_order = 2},
    {.name = "DriveComboBox1", .kind = Kind::kDriveBox, .bounds = {0, 16, 145, 18},
     .tab_order = 0},
    {.name = "DirectoryListBox1", .kind = Kind::kFolderList, .bounds = {0, 36, 145, 237},
     .tab_order = 1},
    {.name = "RadioGroup2", .kind = Kind::kRadioGroup, .bounds = {151, 72, 145, 48},
     .caption = "\x8e\x51\x8f\xc6\x82\xcc\x8c\x60\x8e\xae",  // 参照の形式
     .tab_order = 4},
    {.name = "GroupBox1", .kind = Kind::kGroupBox, .bounds = {151, 121, 145, 46},
     .caption = "\x8f\x6f\x97\xcd\x8c\x60\x8e\xae",  // 出力形式
     .tab_order = 5},
    // In front of RadioGroup1's first item, over the blanks of its caption.
    {.name = "Edit1", .kind = Kind::kEdit, .bounds = {208, 29, 50, 18},
     .caption = "Index", .tab_order = 3, .max_bytes = 8},
    {.name = "RadioGroup3", .kind = Kind::kRadioGroup, .bounds = {303, 16, 145, 73},
     .caption = "\xcc\xa7\xb2\xd9\xc0\xb2\xcc\xdf ",  // ﾌｧｲﾙﾀｲﾌﾟ (one trailing blank)
     .tab_order = 8},
    {.name = "GroupBox2", .kind = Kind::kGroupBox, .bounds = {303, 91, 145, 41},
     .caption = "\xcc\xa7\xb2\xd9\xc0\xb2\xcc\xdf(\x82\xbb\x82\xcc\x91\xbc)",  // ﾌｧｲﾙﾀｲﾌﾟ(その他)
     .tab_order = 6},
    // CheckBox3 on the top edge is the title.
    {.name = "GroupBox3", .kind = Kind::kGroupBox, .bounds = {303, 134, 145, 73},
     .tab_order = 9},
    {.name = "GroupBox4", .kind = Kind::kGroupBox, .bounds = {151, 168, 145, 105},
     // 出力形式 (画像ﾌｧｲﾙ)
     .caption = "\x8f\x6f\x97\xcd\x8c\x60\x8e\xae (\x89\xe6\x91\x9c\xcc\xa7\xb2\xd9)",
     .tab_order = 7},
    {.name = "Start", .kind = Kind::kButton, .bounds = {304, 248, 65, 25},
     .caption = "\x8a\x4a\x8e\x6e",  // 開始
     .tab_order = 10},
    {.name = "OK", .kind = Kind::kButton, .bounds = {383, 248, 65, 25},
     .caption = "\x8f\x49\x97\xb9",  // 終了
     .tab_order = 11},
    // One pixel narrower than the client area.
    {.name = "Panel1", .kind = Kind::kPanel, .bounds = {0, 278, 449, 41},
     .tab_order = 12},
    {.name = "BitBtn1", .kind = Kind::kBitButton, .bounds = {429, 0, 21, 20},
     .tab_order = 13, .picture = kHelpGlyph},
    // No run has happened yet.
    {.name = "BitBtn2", .kind = Kind::kBitButton, .bounds = {408, 0, 21, 20},
     .tab_order = 14, .enabled = false, .picture = kGlobeGlyph},
    // CheckBox6 on the top edge stands where the caption would be.
    {.name = "GroupBox5", .kind = Kind::kGroupBox, .bounds = {303, 208, 145, 36},
     .tab_order = 15},

    // GroupBox1: text page format.
    {.name = "CheckBox1", .kind = Kind::kCheckBox, .parent = "GroupBox1", .bounds = {8, 13, 48, 15},
     .caption = "\x89\xfc\x8d\x73",  // 改行
     .tab_order = 0},
    {.name = "CheckBox2", .kind = Kind::kCheckBox, .parent = "GroupBox1", .bounds = {8, 29, 70, 14},
     .caption = "\xbe\xdd\xc0\xd8\xdd\xb8\xde",  // ｾﾝﾀﾘﾝｸﾞ
     .tab_order = 1},
    {.name = "CheckBox8", .kind = Kind::kCheckBox, .parent = "GroupBox1",
     .bounds = {80, 12, 59, 17},
     .caption = "\xc0\xb2\xc4\xd9",  // ﾀｲﾄﾙ
     .tab_order = 2},

    // GroupBox2: the code of the file type "other".
    {.name = "Label9", .kind = Kind::kLabel, .parent = "GroupBox2", .bounds = {44, 18, 95, 12},
     .caption = "( htm/txt/jpg/gif )"},
    {.name = "Edit2", .kind = Kind::kEdit, .parent = "GroupBox2", .bounds = {8, 16, 33, 18},
     .tab_order = 0, .enabled = false, .max_bytes = 3},

    // GroupBox3: thumbnails.
    {.name = "Label3", .kind = Kind::kLabel, .parent = "GroupBox3", .bounds = {12, 19, 26, 12},
     .caption = "\xbb\xb2\xbd\xde",  // ｻｲｽﾞ
     .enabled = false},
    {.name = "Label10", .kind = Kind::kLabel, .parent = "GroupBox3", .bounds = {90, 19, 21, 12},
     .caption = "\xc4\xde\xaf\xc4",  // ﾄﾞｯﾄ
     .enabled = false},
    // Lies across the box's top frame line as its title.
    {.name = "CheckBox3", .kind = Kind::kCheckBox, .parent = "GroupBox3", .bounds = {7, 0, 58, 14},
     .caption = "\xbb\xd1\xc8\xb2\xd9",  // ｻﾑﾈｲﾙ
     .tab_order = 0},
    {.name = "Edit3", .kind = Kind::kEdit, .parent = "GroupBox3", .bounds = {40, 17, 30, 18},
     .caption = "100", .tab_order = 1, .enabled = false},
    {.name = "UpDown1", .kind = Kind::kUpDown, .parent = "GroupBox3", .bounds = {70, 17, 15, 18},
     .tab_order = 2, .enabled = false, .associate = "Edit3", .min = 1, .max = 500, .position = 100},
    {.name = "RadioButton1", .kind = Kind::kRadioButton, .parent = "GroupBox3",
     .bounds = {25, 35, 115, 17},
     .caption = "\x8d\x82\x82\xb3",  // 高さ
     .tab_order = 3, .enabled = false},
    {.name = "RadioButton2", .kind = Kind::kRadioButton, .parent = "GroupBox3",
     .bounds = {25, 53, 115, 15},
     .caption = "\x8d\x82\x82\xb3 \x8b\x79\x82\xd1 \x95\x9d",  // 高さ 及び 幅
     .tab_order = 4, .enabled = false, .checked = true},

    // GroupBox4: image page format.
    {.name = "Label4", .kind = Kind::kLabel, .parent = "GroupBox4", .bounds = {57, 58, 52, 12},
     .caption = "\x8d\x73\x81\x5e\xcc\xa7\xb2\xd9",  // 行／ﾌｧｲﾙ
     .enabled = false},
    {.name = "Label11", .kind = Kind::kLabel, .parent = "GroupBox4", .bounds = {44, 17, 63, 12},
     .caption = "\xbb\xd1\xc8\xb2\xd9\x81\x5e\x8d\x73"},  // ｻﾑﾈｲﾙ／行
    {.name = "CheckBox4", .kind = Kind::kCheckBox, .parent = "GroupBox4", .bounds = {8, 39, 97, 17},
     .caption = "\xcc\xa7\xb2\xd9\x95\xaa\x8a\x84",  // ﾌｧｲﾙ分割
     .tab_order = 0},
    {.name = "Edit4", .kind = Kind::kEdit, .parent = "GroupBox4", .bounds = {20, 56, 20, 18},
     .caption = "5", .tab_order = 1, .enabled = false},
    {.name = "UpDown2", .kind = Kind::kUpDown, .parent = "GroupBox4", .bounds = {40, 56, 15, 18},
     .tab_order = 2, .enabled = false, .associate = "Edit4", .min = 1, .max = 100, .position = 5},
    {.name = "CheckBox5", .kind = Kind::kCheckBox, .parent = "GroupBox4",
     .bounds = {8, 81, 105, 16},
     .caption = "\x89\xe6\x91\x9c\x8f\xee\x95\xf1\x82\xf0\x95\x74\x89\xc1",  // 画像情報を付加
     .tab_order = 3},
    {.name = "Edit5", .kind = Kind::kEdit, .parent = "GroupBox4", .bounds = {7, 15, 20, 18},
     .caption = "2", .tab_order = 4},
    {.name = "UpDown3", .kind = Kind::kUpDown, .parent = "GroupBox4", .bounds = {27, 15, 15, 18},
     .tab_order = 5, .associate = "Edit5", .min = 1, .max = 99, .position = 2},

    // GroupBox5: the date. CheckBox6's top two rows lie above the box and are cut off.
    {.name = "CheckBox6", .kind = Kind::kCheckBox, .parent = "GroupBox5", .bounds = {7, -2, 82, 17},
     .caption = "\x93\xfa\x95\x74\x82\xf0\x95\x74\x89\xc1",  // 日付を付加
     .tab_order = 0, .checked = true},
    {.name = "CheckBox7", .kind = Kind::kCheckBox, .parent = "GroupBox5",
     .bounds = {13, 15, 123, 17},
     .caption = "YYYY/MM/DD(Jpn)", .tab_order = 1},

    // Panel1: the notice. None of these takes the focus.
    {.name = "Label5", .kind = Kind::kLabel, .parent = "Panel1", .bounds = {120, 4, 113, 15},
     .caption = "RUK Tolvane", .font = FontRole::kTitle},
    {.name = "Label6", .kind = Kind::kLabel, .parent = "Panel1", .bounds = {248, 8, 109, 12},
     .caption = "Ver. 1.03J (2000,6,19)"},
    {.name = "Label7", .kind = Kind::kLabel, .parent = "Panel1", .bounds = {64, 24, 120, 12},
     // このｿﾌﾄはﾌﾘｰｿﾌﾄです
     .caption = "\x82\xb1\x82\xcc\xbf\xcc\xc4\x82\xcd\xcc\xd8\xb0\xbf\xcc\xc4\x82\xc5\x82\xb7"},
    {.name = "Label8", .kind = Kind::kLabel, .parent = "Panel1", .bounds = {288, 24, 97, 12},
     .caption = "\x96\xb3\x95\xdb\x8f\xd8\x82\xc5\x82\xb7\x81\x42"},  // 無保証です。
    // The hidden switch of the automatic opening.
    {.name = "Icon1", .kind = Kind::kImage, .parent = "Panel1", .bounds = {5, 5, 32, 32},
     .visible = false, .picture = kSpherePicture},
};
// clang-format on

// Radio group items: one column, 8 px in, 135 px wide.
struct RadioItemsRow {
  const char* group;
  std::vector<std::string> captions;
  std::vector<int> tops;
  int height;
};

const std::array<RadioItemsRow, 3>& RadioItems() {
  static const std::array<RadioItemsRow, 3> items = {{
      {"RadioGroup1",
       {
           // The blanks lie under Edit1.
           "\x90\xaf\x8c\x5e               .HTM ",  // 星型               .HTM
           "\x8a\xc2\x8f\xf3    Tour000.HTM",       // 環状    Tour000.HTM
       },
       {13, 32},
       19},
      {"RadioGroup2",
       {
           "\x91\x8a\x91\xce\xb1\xc4\xde\xda\xbd",  // 相対ｱﾄﾞﾚｽ
           "\x90\xe2\x91\xce\xb1\xc4\xde\xda\xbd",  // 絶対ｱﾄﾞﾚｽ
       },
       {13, 28},
       15},
      {"RadioGroup3",
       {
           "\x95\x57\x8f\x80",                                  // 標準
           "\x91\x53\x82\xc4",                                  // 全て
           "\x89\xe6\x91\x9c\xcc\xa7\xb2\xd9\x82\xcc\x82\xdd",  // 画像ﾌｧｲﾙのみ
           "\x82\xbb\x82\xcc\x91\xbc",                          // その他
       },
       {13, 27, 41, 55},
       14},
  }};
  return items;
}

const RadioItemsRow& ItemsOf(const char* group) {
  for (const auto& items : RadioItems())
    if (std::string_view(items.group) == group) return items;
  throw std::logic_error(std::string("no items for ") + group);
}

widgets::Control* ParentOf(widgets::Form& form, const ControlRow& row) {
  if (row.parent == nullptr) return &form;
  widgets::Control* parent = form.Find(row.parent);
  if (parent == nullptr) throw std::logic_error(std::string("parent not built: ") + row.parent);
  return parent;
}

widgets::Control* Build(widgets::Form& form, const ControlRow& row) {
  widgets::Control* parent = ParentOf(form, row);
  switch (row.kind) {
    case Kind::kLabel: {
      auto* label = form.Create<widgets::Label>(row.name, parent, row.bounds, row.font);
      label->SetCaption(row.caption);
      return label;
    }
    case Kind::kEdit: {
      auto* edit = form.Create<widgets::Edit>(row.name, parent, row.bounds, row.max_bytes);
      edit->SetText(row.caption);
      return edit;
    }
    case Kind::kCheckBox: {
      auto* check_box = form.Create<widgets::CheckBox>(row.name, parent, row.bounds);
      check_box->SetCaption(row.caption);
      check_box->SetChecked(row.checked);
      return check_box;
    }
    case Kind::kRadioGroup: {
      const RadioItemsRow& items = ItemsOf(row.name);
      auto* group = form.Create<widgets::RadioGroup>(row.name, parent, row.bounds, items.captions,
                                                     items.tops, items.height);
      group->SetCaption(row.caption);
      group->SetItemIndex(row.item_index);
      return group;
    }
    case Kind::kRadioButton: {
      auto* button = form.Create<widgets::RadioButton>(row.name, parent, row.bounds);
      button->SetCaption(row.caption);
      button->SetChecked(row.checked);
      return button;
    }
    case Kind::kGroupBox: {
      auto* box = form.Create<widgets::GroupBox>(row.name, parent, row.bounds);
      box->SetCaption(row.caption);
      return box;
    }
    case Kind::kPanel:
      return form.Create<widgets::Panel>(row.name, parent, row.bounds);
    case Kind::kButton: {
      auto* button = form.Create<widgets::Button>(row.name, parent, row.bounds);
      button->SetCaption(row.caption);
      return button;
    }
    case Kind::kBitButton:
      return form.Create<widgets::BitButton>(row.name, parent, row.bounds, row.picture);
    case Kind::kImage:
      return form.Create<widgets::Image>(row.name, parent, row.bounds, row.picture);
    case Kind::kUpDown: {
      auto* edit = dynamic_cast<widgets::Edit*>(form.Find(row.associate));
      if (edit == nullptr) throw std::logic_error(std::string("no edit box for ") + row.name);
      auto* up_down = form.Create<widgets::UpDown>(row.name, parent, row.bounds, edit, row.min,
                                                   row.max, row.position);
      edit->SetUpDown(up_down);
      return up_down;
    }
    case Kind::kDriveBox:
      return form.Create<widgets::DriveBox>(row.name, parent, row.bounds);
    case Kind::kFolderList:
      return form.Create<widgets::FolderList>(row.name, parent, row.bounds);
    case Kind::kForm:
    case Kind::kRadioItem:
      break;
  }
  throw std::logic_error(std::string("cannot build ") + row.name);
}

}  // namespace

std::span<const ControlRow> Layout() { return kLayout; }

void BuildControls(widgets::Form& form) {
  for (const ControlRow& row : kLayout) {
    widgets::Control* control = Build(form, row);
    control->SetTabOrder(row.tab_order);
    control->SetEnabled(row.enabled);
    control->SetVisible(row.visible);
  }
}

}  // namespace rukt::ui
