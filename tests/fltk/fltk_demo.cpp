// A window with controls of every kind, laid out like the real one, for the real-window
// checks and the start-up benchmark. The changes the checks wait for are written to the
// event log as "state NAME=VALUE".
//
// Usage: fltk_demo [HELP_FILE]

#include <string>
#include <vector>

#include "fltk/screen.h"
#include "platform/fake_platform.h"
#include "text/cp932.h"
#include "ui/event_log.h"
#include "widgets/controls.h"

namespace {

using rukt::widgets::CheckBox;
using rukt::widgets::Control;
using rukt::widgets::FontRole;
using rukt::widgets::Form;
using rukt::widgets::Rect;

// Captions are written here in UTF-8; the model holds CP932.
std::string CP(const char* utf8) { return rukt::text::FromUTF8(utf8).value_or("?"); }

template <class T, class... Args>
T* Add(Form& form, const char* caption, Args&&... args) {
  T* control = form.Create<T>(std::forward<Args>(args)...);
  if (caption) control->SetCaption(CP(caption));
  return control;
}

void LogState(const std::string& name, int value) {
  rukt::ui::LogEvent("state " + name + "=" + std::to_string(value));
}

void LogCheck(CheckBox* box) {
  box->OnClick = [box] { LogState(box->Name(), box->Checked() ? 1 : 0); };
}

}  // namespace

int main(int argc, char** argv) {
  using namespace rukt::widgets;
  std::string help_file = argc > 1 ? argv[1] : "Rukt.hlp";
  rukt::fltk::Screen screen;

  rukt::platform::FakePlatform platform;
  for (const char* folder : {"/home/user/pages/photos", "/home/user/pages/日記 & メモ",
                             "/home/user/pages/travel@2000", "/home/user/pages/旅行"}) {
    platform.AddFolder(CP(folder));
  }
  platform.SetCurrentDir(CP("/home/user/pages"));
  platform.SetVolumes({"/", "/media/usb"});

  Form form("Form1", 450, 319);
  form.SetCaption("RUKT demo");

  Add<Label>(form, "対象ﾌｫﾙﾀﾞ：", "Label1", &form, Rect{0, 0, 60, 12});
  auto* path_label =
      Add<Label>(form, nullptr, "Label2", &form, Rect{64, 0, 143, 12}, FontRole::kPath);
  auto* group1 = Add<RadioGroup>(
      form, "ﾘﾝｸ形式 (出力ﾌｧｲﾙ名)", "RadioGroup1", &form, Rect{151, 16, 145, 55},
      std::vector<std::string>{CP("星型               .HTM "), CP("環状    Tour000.HTM")},
      std::vector<int>{13, 32}, 19);
  group1->SetTabOrder(2);
  auto* drive = Add<DriveBox>(form, nullptr, "DriveComboBox1", &form, Rect{0, 16, 145, 18});
  drive->SetTabOrder(0);
  auto* list = Add<FolderList>(form, nullptr, "DirectoryListBox1", &form, Rect{0, 36, 145, 237});
  list->SetTabOrder(1);
  auto* group2 = Add<RadioGroup>(form, "参照の形式", "RadioGroup2", &form, Rect{151, 72, 145, 48},
                                 std::vector<std::string>{CP("相対ｱﾄﾞﾚｽ"), CP("絶対ｱﾄﾞﾚｽ")},
                                 std::vector<int>{13, 28}, 15);
  group2->SetTabOrder(4);
  auto* box1 = Add<GroupBox>(form, "出力形式", "GroupBox1", &form, Rect{151, 121, 145, 46});
  box1->SetTabOrder(5);
  auto* edit1 = Add<Edit>(form, nullptr, "Edit1", &form, Rect{208, 29, 50, 18}, 8);
  edit1->SetText("Index");
  edit1->SetTabOrder(3);
  auto* group3 = Add<RadioGroup>(
      form, "ﾌｧｲﾙﾀｲﾌﾟ ", "RadioGroup3", &form, Rect{303, 16, 145, 73},
      std::vector<std::string>{CP("標準"), CP("全て"), CP("画像ﾌｧｲﾙのみ"), CP("その他")},
      std::vector<int>{13, 27, 41, 55}, 14);
  group3->SetTabOrder(8);
  auto* box2 = Add<GroupBox>(form, "ﾌｧｲﾙﾀｲﾌﾟ(その他)", "GroupBox2", &form, Rect{303, 91, 145, 41});
  box2->SetTabOrder(6);
  auto* box3 = Add<GroupBox>(form, nullptr, "GroupBox3", &form, Rect{303, 134, 145, 73});
  box3->SetTabOrder(9);
  auto* box4 =
      Add<GroupBox>(form, "出力形式 (画像ﾌｧｲﾙ)", "GroupBox4", &form, Rect{151, 168, 145, 105});
  box4->SetTabOrder(7);
  auto* start = Add<Button>(form, "開始", "Start", &form, Rect{304, 248, 65, 25});
  start->SetTabOrder(10);
  auto* ok = Add<Button>(form, "終了", "OK", &form, Rect{383, 248, 65, 25});
  ok->SetTabOrder(11);
  auto* panel = Add<Panel>(form, nullptr, "Panel1", &form, Rect{0, 278, 449, 41});
  panel->SetTabOrder(12);
  auto* help = Add<BitButton>(form, nullptr, "BitBtn1", &form, Rect{429, 0, 21, 20}, "help");
  help->SetTabOrder(13);
  auto* globe = Add<BitButton>(form, nullptr, "BitBtn2", &form, Rect{408, 0, 21, 20}, "globe");
  globe->SetTabOrder(14);
  globe->SetEnabled(false);
  auto* box5 = Add<GroupBox>(form, "日付", "GroupBox5", &form, Rect{303, 208, 145, 36});
  box5->SetTabOrder(15);

  auto* check1 = Add<CheckBox>(form, "改行", "CheckBox1", box1, Rect{8, 13, 48, 15});
  auto* check2 = Add<CheckBox>(form, "ｾﾝﾀﾘﾝｸﾞ", "CheckBox2", box1, Rect{8, 29, 70, 14});
  auto* check8 = Add<CheckBox>(form, "ﾀｲﾄﾙ", "CheckBox8", box1, Rect{80, 12, 59, 17});
  check2->SetEnabled(false);  // shows the embossed caption

  Add<Label>(form, "( htm/txt/jpg/gif )", "Label9", box2, Rect{44, 18, 95, 12});
  auto* edit2 = Add<Edit>(form, nullptr, "Edit2", box2, Rect{8, 16, 33, 18}, 3);
  edit2->SetEnabled(false);

  auto* label3 = Add<Label>(form, "ｻｲｽﾞ", "Label3", box3, Rect{12, 19, 26, 12});
  auto* label10 = Add<Label>(form, "ﾄﾞｯﾄ", "Label10", box3, Rect{90, 19, 21, 12});
  auto* check3 = Add<CheckBox>(form, "ｻﾑﾈｲﾙ", "CheckBox3", box3, Rect{7, 0, 58, 14});
  auto* edit3 = Add<Edit>(form, nullptr, "Edit3", box3, Rect{40, 17, 30, 18});
  auto* up_down1 =
      Add<UpDown>(form, nullptr, "UpDown1", box3, Rect{70, 17, 15, 18}, edit3, 1, 500, 100);
  auto* radio1 = Add<RadioButton>(form, "高さ", "RadioButton1", box3, Rect{25, 35, 115, 17});
  auto* radio2 =
      Add<RadioButton>(form, "高さ 及び 幅", "RadioButton2", box3, Rect{25, 53, 115, 15});
  radio2->SetChecked(true);
  for (Control* size_control :
       std::vector<Control*>{label3, label10, edit3, up_down1, radio1, radio2}) {
    size_control->SetEnabled(false);
  }

  auto* label4 = Add<Label>(form, "行／ﾌｧｲﾙ", "Label4", box4, Rect{57, 58, 52, 12});
  Add<Label>(form, "ｻﾑﾈｲﾙ／行", "Label11", box4, Rect{44, 17, 63, 12});
  auto* check4 = Add<CheckBox>(form, "ﾌｧｲﾙ分割", "CheckBox4", box4, Rect{8, 39, 97, 17});
  auto* edit4 = Add<Edit>(form, nullptr, "Edit4", box4, Rect{20, 56, 20, 18});
  auto* up_down2 =
      Add<UpDown>(form, nullptr, "UpDown2", box4, Rect{40, 56, 15, 18}, edit4, 1, 100, 5);
  auto* check5 = Add<CheckBox>(form, "画像情報を付加", "CheckBox5", box4, Rect{8, 81, 105, 16});
  auto* edit5 = Add<Edit>(form, nullptr, "Edit5", box4, Rect{7, 15, 20, 18});
  auto* up_down3 =
      Add<UpDown>(form, nullptr, "UpDown3", box4, Rect{27, 15, 15, 18}, edit5, 1, 99, 2);
  label4->SetEnabled(false);
  edit4->SetEnabled(false);
  up_down2->SetEnabled(false);

  auto* check6 = Add<CheckBox>(form, "日付を付加", "CheckBox6", box5, Rect{7, -2, 82, 17});
  auto* check7 = Add<CheckBox>(form, "YYYY/MM/DD(Jpn)", "CheckBox7", box5, Rect{13, 15, 123, 17});
  check6->SetChecked(true);

  Add<Label>(form, "RUK Tolvane", "Label5", panel, Rect{120, 4, 113, 15}, FontRole::kTitle);
  Add<Label>(form, "Ver. 1.03J (2000,6,19)", "Label6", panel, Rect{248, 8, 109, 12});
  Add<Label>(form, "フリーソフト", "Label7", panel, Rect{64, 24, 120, 12});
  Add<Label>(form, "無保証です", "Label8", panel, Rect{288, 24, 97, 12});
  Add<Image>(form, nullptr, "Icon1", panel, Rect{5, 5, 32, 32}, "sphere");

  int order = 0;
  for (Control* c : std::vector<Control*>{check1, check2, check8}) c->SetTabOrder(order++);
  order = 0;
  for (Control* c : std::vector<Control*>{check3, edit3, up_down1, radio1, radio2})
    c->SetTabOrder(order++);
  order = 0;
  for (Control* c : std::vector<Control*>{check4, edit4, up_down2, check5, edit5, up_down3})
    c->SetTabOrder(order++);
  check6->SetTabOrder(0);
  check7->SetTabOrder(1);
  edit2->SetTabOrder(0);

  group1->SetItemIndex(0);
  group2->SetItemIndex(0);
  group2->SetEnabled(false);  // shows greyed items
  group3->SetItemIndex(0);
  edit3->SetUpDown(up_down1);
  edit4->SetUpDown(up_down2);
  edit5->SetUpDown(up_down3);
  list->Link(&platform, drive, path_label, &screen.GetMetrics(), 145);
  list->Refresh();

  // What the checks wait for.
  for (CheckBox* box : {check1, check3, check4, check5, check6, check7, check8}) LogCheck(box);
  group3->OnClick = [group3] { LogState("RadioGroup3", group3->ItemIndex()); };
  group1->OnClick = [group1] { LogState("RadioGroup1", group1->ItemIndex()); };
  // The dialogs and the help through the event log, as the program's window has them.
  rukt::ui::LoggedDialogs dialogs(screen.GetDialogs());
  rukt::ui::LoggedHelp help_service(screen.GetHelp());
  start->OnClick = [&dialogs] {
    Answer answer = dialogs.Ask(CP("同名のファイルがあるかもしれません。それでも実行しますか？"),
                                CP("警告"), DialogIcon::kExclamation);
    LogState("Ask", static_cast<int>(answer));
  };
  ok->OnClick = [&form] { form.Close(); };
  help->OnClick = [&help_service, help_file] {
    help_service.Help(rukt::platform::Path(help_file), HelpCommand::kContents, "");
  };
  list->OnDblClick = [list] {
    rukt::ui::LogEvent("state DirectoryListBox1=" + list->Folder().Shown());
  };

  form.SetFocus(drive);
  screen.Run(form);
  return 0;
}
