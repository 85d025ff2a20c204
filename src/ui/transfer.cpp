#include "ui/transfer.h"

#include <array>
#include <string>

#include "settings/io_error.h"
#include "ui/unit1.h"

namespace rukt::ui {

namespace {

int DigitValue(char c, int base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::array<FileType, 4> kFileTypes = {{
    {"", "( htm/txt/jpg/gif )"},
    {"ALL", "(*.*)"},
    {"GRA", "( jpg/gif )"},
    {"", ""},
}};

}  // namespace

std::int32_t NumericValue(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool negative = false;
  int base = 10;
  if (pos < text.size()) {
    if (text[pos] == '-' || text[pos] == '+') {
      negative = text[pos] == '-';
      ++pos;
    } else if (text[pos] == '$') {
      base = 16;
      ++pos;
    }
  }
  // Unsigned, so that an overlong number wraps instead of overflowing.
  std::uint32_t value = 0;
  bool any_digit = false;
  for (; pos < text.size(); ++pos) {
    int digit = DigitValue(text[pos], base);
    if (digit < 0) break;
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    any_digit = true;
  }
  // The old runtime dropped the sign when something followed the digits.
  if (any_digit && pos == text.size() && negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

std::int16_t LowWord(std::int32_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

const FileType& FileTypeOf(int item) {
  if (item < 0 || item >= static_cast<int>(kFileTypes.size())) item = kOtherFileType;
  return kFileTypes[static_cast<std::size_t>(item)];
}

int FileTypeItem(std::string_view code) {
  if (code.empty()) return 0;
  if (code == "ALL") return 1;
  if (code == "GRA") return 2;
  return kOtherFileType;
}

// Each step that changes a check box or a radio group runs that control's handler at
// once, so the order of the steps decides the window's first state.
void TForm1::LoadSettings() {
  const settings::GeneratorSettings& s = state_.Settings;

  Edit1->SetText(s.OutputName.Get());

  if (s.StarLinks == 1) {
    RadioGroup1->SetItemIndex(0);
    EnablePerRowControls(true);
    if (CheckBox4->Checked()) EnableRowsPerFileControls(true);
  } else {
    RadioGroup1->SetItemIndex(1);
    EnablePerRowControls(false);
    EnableRowsPerFileControls(false);
    CheckBox1->SetEnabled(false);
  }

  CheckBox4->SetChecked(s.SplitFiles != 0);
  CheckBox1->SetChecked(s.LineBreaks != 0);
  CheckBox2->SetChecked(s.Centering != 0);
  UpDown2->SetPosition(LowWord(NumericValue(s.RowsPerFile.View())));
  CheckBox3->SetChecked(s.Thumbnails != 0);
  UpDown1->SetPosition(LowWord(NumericValue(s.ThumbSize.View())));
  RadioButton2->SetChecked(s.ScaleBoth != 0);
  RadioGroup2->SetItemIndex(s.AbsoluteRefs == 1 ? 1 : 0);
  RadioGroup3->SetItemIndex(FileTypeItem(s.FileTypeCode.View()));

  // A folder that cannot be entered is reported and the load goes on: stopping here
  // would leave the later options at their created values, and the next Exit would
  // overwrite what RUKT.CFG held.
  try {
    DirectoryListBox1->SetFolder(state_.TargetFolder);
  } catch (const settings::IOError& error) {
    ShowErrorBox(error.Message());
  }

  CheckBox5->SetChecked(s.ImageInfo != 0);
  Label9->SetCaption(FileTypeOf(RadioGroup3->ItemIndex()).hint);
  Edit2->SetText(s.FileTypeCode.Get());
  Icon1->SetVisible(s.AutoOpen != 0);
  UpDown3->SetPosition(LowWord(s.ThumbsPerRow()));
  CheckBox8->SetChecked(s.Titles != 0);
  LoadDateMode(s.DateMode);
}

void TForm1::LoadDateMode(char date_mode) {
  switch (date_mode) {
    case 'n':
      CheckBox6->SetChecked(false);
      CheckBox7->SetEnabled(false);
      CheckBox7->SetChecked(false);
      break;
    case 'j':
      CheckBox6->SetChecked(true);
      CheckBox7->SetChecked(true);
      CheckBox7->SetEnabled(true);
      break;
    case 'u':
      CheckBox6->SetChecked(true);
      CheckBox7->SetChecked(false);
      CheckBox7->SetEnabled(true);
      break;
    default:
      // A foreign character keeps the created state.
      break;
  }
}

// Reads every control, enabled or not. AutoOpen and the gaps are the record's own.
void TForm1::SetParam() {
  settings::GeneratorSettings& s = state_.Settings;
  s.OutputName.Set(Edit1->Text());
  s.StarLinks = RadioGroup1->ItemIndex() == 0 ? 1 : 0;
  s.SplitFiles = CheckBox4->Checked() ? 1 : 0;
  s.LineBreaks = CheckBox1->Checked() ? 1 : 0;
  s.Centering = CheckBox2->Checked() ? 1 : 0;
  s.RowsPerFile.Set(Edit4->Text());
  s.Thumbnails = CheckBox3->Checked() ? 1 : 0;
  s.ThumbSize.Set(Edit3->Text());
  s.ScaleBoth = RadioButton2->Checked() ? 1 : 0;
  s.Titles = CheckBox8->Checked() ? 1 : 0;
  s.AbsoluteRefs = RadioGroup2->ItemIndex() == 0 ? 0 : 1;
  s.FileTypeCode.Set(Edit2->Text());
  s.ImageInfo = CheckBox5->Checked() ? 1 : 0;
  if (!CheckBox6->Checked())
    s.DateMode = 'n';
  else
    s.DateMode = CheckBox7->Checked() ? 'j' : 'u';
  // The spinner reads Edit5 now, so a number typed there counts.
  s.SetThumbsPerRow(UpDown3->Position());
}

}  // namespace rukt::ui
