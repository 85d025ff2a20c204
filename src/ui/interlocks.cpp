#include "ui/unit1.h"

// The file types are shared with the load.
#include "ui/transfer.h"

// The option interlocks. Each handler is its own list of steps: the window's state after a
// series of changes depends on their order, so nothing here recomputes the enabled states
// from the current values.

namespace rukt::ui {

void TForm1::EnableSizeControls(bool enabled) {
  Label3->SetEnabled(enabled);
  Label10->SetEnabled(enabled);
  Edit3->SetEnabled(enabled);
  UpDown1->SetEnabled(enabled);
  RadioButton1->SetEnabled(enabled);
  RadioButton2->SetEnabled(enabled);
}

void TForm1::EnableRowsPerFileControls(bool enabled) {
  Edit4->SetEnabled(enabled);
  UpDown2->SetEnabled(enabled);
  Label4->SetEnabled(enabled);
}

void TForm1::EnablePerRowControls(bool enabled) {
  Edit5->SetEnabled(enabled);
  UpDown3->SetEnabled(enabled);
  Label11->SetEnabled(enabled);
}

void TForm1::RadioGroup1Click() {
  Trace("RadioGroup1Click");
  if (RadioGroup1->ItemIndex() == 1) {
    // The ring form: every option of the star form is off; their values stay.
    Edit1->SetEnabled(false);
    RadioGroup2->SetEnabled(false);
    RadioGroup3->SetEnabled(false);
    GroupBox2->SetEnabled(false);
    GroupBox3->SetEnabled(false);
    CheckBox4->SetEnabled(false);
    EnableRowsPerFileControls(false);
    CheckBox3->SetEnabled(false);
    EnableSizeControls(false);
    Label9->SetEnabled(false);
    EnablePerRowControls(false);
    CheckBox1->SetEnabled(false);
    return;
  }
  Edit1->SetEnabled(true);
  RadioGroup2->SetEnabled(true);
  RadioGroup3->SetEnabled(true);
  if (RadioGroup3->ItemIndex() < kOtherFileType) Label9->SetEnabled(true);
  GroupBox2->SetEnabled(true);
  GroupBox3->SetEnabled(true);
  CheckBox4->SetEnabled(true);
  if (CheckBox4->Checked()) EnableRowsPerFileControls(true);
  CheckBox3->SetEnabled(true);
  if (CheckBox3->Checked()) EnableSizeControls(true);
  EnablePerRowControls(true);
  CheckBox1->SetEnabled(true);
}

void TForm1::RadioGroup2Click() {
  Trace("RadioGroup2Click");
  if (RadioGroup2->ItemIndex() == 1) {
    // Absolute addresses: no thumbnails, no split pages.
    CheckBox3->SetEnabled(false);
    EnableSizeControls(false);
    CheckBox4->SetEnabled(false);
    EnableRowsPerFileControls(false);
    EnablePerRowControls(false);
    return;
  }
  EnablePerRowControls(true);
  CheckBox3->SetEnabled(true);
  if (CheckBox3->Checked()) EnableSizeControls(true);
  CheckBox4->SetEnabled(true);
  if (CheckBox4->Checked()) EnableRowsPerFileControls(true);
}

void TForm1::RadioGroup3Click() {
  Trace("RadioGroup3Click");
  const int item = RadioGroup3->ItemIndex();
  const FileType& type = FileTypeOf(item);
  Edit2->SetText(type.code);
  Label9->SetCaption(type.hint);
  Edit2->SetEnabled(item == kOtherFileType);
}

void TForm1::CheckBox3Click() {
  Trace("CheckBox3Click");
  // Thumbnails need relative addresses.
  if (CheckBox3->Checked()) {
    RadioGroup2->SetEnabled(false);
    EnableSizeControls(true);
  } else {
    RadioGroup2->SetEnabled(true);
    EnableSizeControls(false);
  }
}

void TForm1::CheckBox4Click() {
  Trace("CheckBox4Click");
  if (CheckBox4->Checked()) {
    EnableRowsPerFileControls(RadioGroup1->ItemIndex() == 0);
    // Split pages are image pages with thumbnails; both changes run their handlers here.
    RadioGroup3->SetItemIndex(2);
    CheckBox3->SetChecked(true);
    CheckBox1->SetEnabled(false);
  } else {
    EnableRowsPerFileControls(false);
    CheckBox1->SetEnabled(true);
  }
}

void TForm1::CheckBox6Click() {
  Trace("CheckBox6Click");
  CheckBox7->SetEnabled(CheckBox6->Checked());
}

}  // namespace rukt::ui
