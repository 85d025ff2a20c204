#pragma once
// The headless control model: plain objects that behave as the window's controls do,
// with no display. It owns the change-handler rule (a handler runs when and only when a
// value really changes, by program or by user, also while disabled, nested at once), the
// enabled/blocked input rules, focus and the tab cycle. It does not draw anything and knows
// nothing of FLTK; views observe it through FormObserver and feed user input through the
// entry points marked "user".
//
// Texts are CP932 bytes, but for the names of files and folders, which are the system's
// own (platform::Path) and shown in UTF-8.

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/drive_text_reader.h"
#include "platform/path.h"
#include "widgets/services.h"

namespace rukt::platform {
class Platform;
}

namespace rukt::widgets {

enum class Kind {
  kForm,
  kLabel,
  kEdit,
  kCheckBox,
  kRadioGroup,
  kRadioItem,
  kRadioButton,
  kGroupBox,
  kPanel,
  kButton,
  kBitButton,
  kImage,
  kUpDown,
  kDriveBox,
  kFolderList,
};

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool Contains(int x, int y) const {
    return x >= left && x < left + width && y >= top && y < top + height;
  }
};

enum class Key {
  kTab,
  kShiftTab,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kEnter,
  kSpace,
  kEscape,
  kHelp,  // F1
  kChar,  // a typed character; see KeyEvent::ch
};

struct KeyEvent {
  Key key;
  char ch = 0;  // for kChar: the ASCII character typed
};

class Form;

// Told of every change a view must redraw. One observer per form (the renderer).
class FormObserver {
 public:
  virtual ~FormObserver() = default;
  virtual void Changed(class Control& control) = 0;
  virtual void FocusChanged(class Control* old_focus, class Control* new_focus) = 0;
  // The form was closed (Form::Close); the renderer hides the window and ends the loop.
  virtual void Closed() = 0;
};

class Control {
 public:
  Control(Kind kind, std::string name, Control* parent, Rect bounds);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Kind kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  Control* Parent() const { return parent_; }
  const std::vector<Control*>& Children() const { return children_; }
  Form* GetForm();

  // Bounds relative to the parent's client area.
  const Rect& Bounds() const { return bounds_; }
  void SetBounds(Rect bounds);
  // Bounds in form coordinates.
  Rect ScreenBounds() const;

  bool Enabled() const { return enabled_; }
  // Runs no handler. Disabling the focused control, or a container of it, leaves no focus.
  virtual void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  const std::string& Caption() const { return caption_; }
  // Runs no handler.
  void SetCaption(std::string caption);

  // Tab order among the siblings; -1 = not placed in the order.
  int TabOrder() const { return tab_order_; }
  void SetTabOrder(int order) { tab_order_ = order; }
  // Whether the control itself can take the focus (edit, check box, button, ...).
  virtual bool IsTabStop() const { return false; }
  bool IsContainer() const;

  // True when input reaches the control: it and every container above it are enabled
  // and visible.
  bool AcceptsInput() const;
  // True when the control may take the focus now (tab stop, accepts input, and for radio
  // items and radio buttons: selected).
  virtual bool CanFocus() const;
  bool Focused() const;
  // user: focus this control when it can take the focus.
  void Focus();
  // An arrow key's way into the control: takes the focus when it can, and says whether it
  // did.
  virtual bool TakeArrowFocus();

  // user: a left click. Does nothing unless the control accepts input.
  virtual void Click();
  // user: a key while this control has the focus. Returns true when it was used.
  virtual bool KeyPress(const KeyEvent& key);

  std::function<void()> OnClick;

 protected:
  void NotifyChanged();
  // Runs `handler` through the form's dispatch (errors reach the form's error handler).
  void RunHandler(const std::function<void()>& handler);

 private:
  friend class Form;
  Kind kind_;
  std::string name_;
  Control* parent_;
  std::vector<Control*> children_;
  Rect bounds_;
  bool enabled_ = true;
  bool visible_ = true;
  std::string caption_;
  int tab_order_ = -1;
};

class Label : public Control {
 public:
  Label(std::string name, Control* parent, Rect bounds, FontRole font = FontRole::kNormal);
  FontRole Font() const { return font_; }
  // A name for its caption (UTF-8, as Path::Shown gives it), which is then no CP932 text.
  // Runs no handler.
  void SetName(std::string utf8);
  bool ShowsName() const { return shows_name_; }

 private:
  FontRole font_;
  bool shows_name_ = false;
};

class UpDown;

class Edit : public Control {
 public:
  Edit(std::string name, Control* parent, Rect bounds, std::size_t max_bytes = 0);
  bool IsTabStop() const override { return true; }

  const std::string& Text() const { return text_; }
  // Program change: any length, runs nothing.
  void SetText(std::string text);
  // 0 = no limit. Counts CP932 bytes.
  std::size_t MaxBytes() const { return max_bytes_; }

  // user: replace the whole text (what an edit view reports after the user edited it).
  // Refused (returns false, nothing changes) when input does not reach the box or the
  // text is longer than the byte limit.
  bool UserSetText(std::string text);
  // user: type characters at the end; whole characters that no longer fit are dropped.
  void TypeText(std::string_view text);
  // Up/Down step the associated up-down.
  bool KeyPress(const KeyEvent& key) override;

  void SetUpDown(UpDown* up_down) { up_down_ = up_down; }
  UpDown* GetUpDown() const { return up_down_; }

 private:
  std::string text_;
  std::size_t max_bytes_;
  UpDown* up_down_ = nullptr;
};

class CheckBox : public Control {
 public:
  CheckBox(std::string name, Control* parent, Rect bounds);
  bool IsTabStop() const override { return true; }
  bool Checked() const { return checked_; }
  // Program change: runs OnClick exactly when the value changes, also while disabled.
  void SetChecked(bool checked);
  // user: toggles and runs OnClick.
  void Click() override;
  bool KeyPress(const KeyEvent& key) override;  // Space toggles

 private:
  bool checked_ = false;
};

class RadioGroup;

class RadioItem : public Control {
 public:
  RadioItem(RadioGroup* group, int index, std::string caption, Rect bounds);
  bool IsTabStop() const override { return true; }
  bool CanFocus() const override;
  int Index() const { return index_; }
  bool Selected() const;
  void Click() override;  // selects this item
  // Arrows move to the next or previous item of the group (wrapping) and select it.
  bool KeyPress(const KeyEvent& key) override;

 private:
  RadioGroup* group_;
  int index_;
};

class RadioGroup : public Control {
 public:
  // Items are laid out in one column, 8 px in and 135 px wide, at the given tops/height.
  RadioGroup(std::string name, Control* parent, Rect bounds, std::vector<std::string> items,
             std::vector<int> item_tops, int item_height);
  int ItemIndex() const { return item_index_; }
  // Program change: beyond the last item means the last; -1 clears without a handler;
  // otherwise OnClick runs exactly when the index changes.
  void SetItemIndex(int index);
  // Also enables or disables every item.
  void SetEnabled(bool enabled) override;
  int ItemCount() const { return static_cast<int>(items_.size()); }
  RadioItem* Item(int index) const { return items_[static_cast<std::size_t>(index)]; }
  // user: select item `index` (no handler when it is already selected).
  void ClickItem(int index);

 private:
  friend class RadioItem;
  // A user selection (click or arrow key): selects, focuses the item, runs OnClick on change.
  void UserSelect(int index);
  std::vector<std::unique_ptr<RadioItem>> owned_items_;
  std::vector<RadioItem*> items_;
  int item_index_ = -1;
};

class RadioButton : public Control {
 public:
  RadioButton(std::string name, Control* parent, Rect bounds);
  bool IsTabStop() const override { return true; }
  // Tab stops at the selected one of the box's radio buttons; with none selected, at the
  // first that takes input.
  bool CanFocus() const override;
  // Arrows reach an unselected one as well, and select it.
  bool TakeArrowFocus() override;
  bool Checked() const { return checked_; }
  // Selecting unselects the sibling radio buttons; unselecting selects none. No handler.
  void SetChecked(bool checked);
  void Click() override;

 private:
  bool checked_ = false;
};

class GroupBox : public Control {
 public:
  GroupBox(std::string name, Control* parent, Rect bounds);
};

class Panel : public Control {
 public:
  Panel(std::string name, Control* parent, Rect bounds);
  // user: pointer moved to (x, y) in panel coordinates. A report at the place of the last
  // one is no move (toolkits send one after a click, and when the child under the pointer
  // goes away) and runs nothing. A move over a visible, enabled child goes to that child
  // (which has no move handler); otherwise OnMouseMove runs.
  void MouseMove(int x, int y);
  // user: the pointer left the panel; its next report is a move wherever it is.
  void MouseLeave();
  std::function<void(int x, int y)> OnMouseMove;

 private:
  std::optional<std::pair<int, int>> pointer_;
};

class Button : public Control {
 public:
  Button(std::string name, Control* parent, Rect bounds, Kind kind = Kind::kButton);
  bool IsTabStop() const override { return true; }
  bool KeyPress(const KeyEvent& key) override;  // Enter and Space press it
};

// A button with a two-image glyph: the first image while enabled, the second while not.
class BitButton : public Button {
 public:
  BitButton(std::string name, Control* parent, Rect bounds, std::string glyph);
  const std::string& Glyph() const { return glyph_; }

 private:
  std::string glyph_;
};

class Image : public Control {
 public:
  Image(std::string name, Control* parent, Rect bounds, std::string picture);
  const std::string& Picture() const { return picture_; }

 private:
  std::string picture_;
};

// A vertical spinner bound to an edit box: writes its position into the box as a decimal
// number whenever the position changes, and reads the box when asked for its position.
class UpDown : public Control {
 public:
  UpDown(std::string name, Control* parent, Rect bounds, Edit* associate, int min, int max,
         int position);
  int Min() const { return min_; }
  int Max() const { return max_; }
  // The position as the spinner reports it: the edit box's number when it is a whole
  // number within [min, max], otherwise the last valid position.
  std::int16_t Position();
  // Program change: clamped into [min, max], written into the edit box. Runs nothing.
  void SetPosition(int position);
  // user: one step up (+1) or down (-1); stops at the ends.
  void Step(int delta);
  Edit* Associate() const { return associate_; }

 private:
  Edit* associate_;
  int min_;
  int max_;
  int position_;
};

class FolderList;

// One row per volume; the selected row is the volume of the folder list's folder.
class DriveBox : public Control {
 public:
  DriveBox(std::string name, Control* parent, Rect bounds);
  bool IsTabStop() const override { return true; }
  const std::vector<platform::Path>& Drives() const { return drives_; }
  // The row texts (UTF-8), one per drive; a drive without one shows its name.
  const std::vector<std::string>& Captions() const { return captions_; }
  void SetDrives(std::vector<platform::Path> drives, std::vector<std::string> captions = {});
  // Program change of one drive's row text (a label that arrived): runs nothing.
  void SetDriveCaption(const platform::Path& drive, std::string caption);
  int ItemIndex() const { return item_index_; }
  // Program change: runs nothing.
  void SetItemIndex(int index);
  // user: choose row `index`; when the row changes, the linked folder list follows
  // (FolderList::ChangeDrive), then OnChange runs.
  void Select(int index);
  // Up/Down/Home/End choose rows; a typed letter the next volume whose name starts with it.
  bool KeyPress(const KeyEvent& key) override;
  std::function<void()> OnChange;

 private:
  int NextDriveStartingWith(char letter) const;
  friend class FolderList;
  std::vector<platform::Path> drives_;
  std::vector<std::string> captions_;
  int item_index_ = -1;
  FolderList* dir_list_ = nullptr;  // set by FolderList::Link
  char delimiter_ = '/';            // the platform's, set by FolderList::Link
};

// The folder list: the root of the folder's volume, the folders on the way down, the
// folder itself, then its subfolders sorted by name, each indented by depth.
class FolderList : public Control {
 public:
  struct Row {
    platform::Path path;  // the full path the row opens
    std::string label;    // its name as shown (UTF-8)
    int depth = 0;
  };
  static constexpr int kRowHeight = 16;
  // How long filling the drive box waits for the labels of local disks; other drives are
  // never waited for, and every row shows its letter alone until its label arrives.
  static constexpr std::chrono::milliseconds kLocalDriveWait{250};

  FolderList(std::string name, Control* parent, Rect bounds);
  bool IsTabStop() const override { return true; }
  const std::vector<Row>& Rows() const { return rows_; }
  int Selected() const { return selected_; }
  int TopRow() const { return top_row_; }
  void SetTopRow(int row);
  const platform::Path& Folder() const { return folder_; }

  // Wiring, made by the window: the platform that changes folders, the drive box and the
  // label that follow it, and how the label's text is measured.
  void Link(platform::Platform* platform, DriveBox* drive_box, Label* dir_label,
            const TextMetrics* metrics, int label_width);

  // Set folder: empty path or the list's own folder changes nothing; otherwise change the
  // working directory (throws settings::IOError when it cannot be entered), then rebuild
  // the rows, select the folder's row, update the label and the drive box.
  void SetFolder(const platform::Path& path);
  // Open selected row: set folder to the selected row's path.
  void OpenSelected();
  // Rebuild from the platform's working directory (at creation).
  void Refresh();
  // Drive change to the drive box's row `index`: when it is not the folder's volume, change
  // to the folder remembered on it (throws settings::IOError and leaves the list and the
  // working directory as they were when that fails), then rebuild as set folder does.
  // DriveBox::Select calls it.
  void ChangeDrive(int index);

  // The drive box's labels are read off the window's thread. The window calls
  // TakeDriveTexts on its ticks while DriveTextsAwaited(): the labels that arrived go into the
  // drive box's rows. OnDriveTextsAwaited runs when labels were asked for that have not all
  // arrived. A label is read once for the window's life.
  void TakeDriveTexts();
  bool DriveTextsAwaited() const { return drive_texts_.Pending(); }
  std::function<void()> OnDriveTextsAwaited;
  // Instead of kLocalDriveWait; set before Link.
  void SetLocalDriveWait(std::chrono::milliseconds wait) { local_drive_wait_ = wait; }

  // user: select row `index` (a click); runs OnClick when input reaches the list.
  void SelectRow(int index);
  // user: double-click on row `index`: the click first (only when `index` is not already
  // selected), then OnDblClick, then the list opens its selected row. This is the whole
  // gesture: a view that already reported the first press as SelectRow passes Selected().
  void DoubleClick(int index);
  // Arrows, Home, End, page keys and typed letters select and run OnClick; Enter opens
  // the selected row without the handler.
  bool KeyPress(const KeyEvent& key) override;

  std::function<void()> OnDblClick;

 private:
  void Rebuild();
  void UpdateLabel();
  void UpdateDriveBox();
  int VisibleRows() const;
  void FillDriveBox();
  void ScrollIntoView();
  // A keyboard selection: selects `row` and runs OnClick, when it is another row.
  void SelectByKey(int row);
  platform::Platform* platform_ = nullptr;
  DriveBox* drive_box_ = nullptr;
  Label* dir_label_ = nullptr;
  const TextMetrics* metrics_ = nullptr;
  int label_width_ = 0;
  platform::Path folder_;
  platform::Path root_;  // the volume of folder_
  platform::DriveTextReader drive_texts_;
  std::map<platform::Path, std::string> known_drive_texts_;
  std::chrono::milliseconds local_drive_wait_ = kLocalDriveWait;
  std::vector<Row> rows_;
  int selected_ = -1;
  int top_row_ = 0;
};

// The window: the root container. Owns every control, keeps the focus, runs the tab cycle
// and the handler dispatch.
class Form : public Control {
 public:
  Form(std::string name, int client_width, int client_height);
  ~Form() override;

  // Creates a control owned by the form.
  template <class T, class... Args>
  T* Create(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    owned_.push_back(std::move(owned));
    return raw;
  }

  Control* FocusedControl() const { return focused_; }
  void SetFocus(Control* control);  // nullptr clears
  // The tab cycle as it stands now: the controls that can take the focus, in order.
  std::vector<Control*> TabCycle() const;
  // user: a key. Tab/Shift+Tab walk the cycle (wrapping); arrows move within a box unless
  // the focused control uses them; Esc does nothing; F1 runs OnHelp wherever the focus is;
  // other keys go to the focused control. Returns true when the key was used.
  bool KeyPress(const KeyEvent& key) override;
  // Whether a key pressed in the window is the form's (KeyPress) rather than the focused
  // control's own: an edit box keeps every key that edits its text.
  bool TakesKey(Key key) const;
  Control* Find(std::string_view name) const;

  // Closes the window: runs OnClose, then tells the observer. Any close (the Exit button
  // after a successful save, the close box) comes here.
  void Close();
  bool IsClosed() const { return closed_; }
  std::function<void()> OnClose;
  std::function<void()> OnHelp;

  void SetObserver(FormObserver* observer) { observer_ = observer; }
  FormObserver* Observer() const { return observer_; }

  // The application's handler dispatch: runs `handler`; a settings::IOError (or other
  // std::exception) it throws ends it and goes to the error handler.
  void Dispatch(const std::function<void()>& handler);
  void SetErrorHandler(std::function<void(const std::exception&)> handler) {
    error_handler_ = std::move(handler);
  }

 private:
  std::vector<std::unique_ptr<Control>> owned_;
  Control* focused_ = nullptr;
  FormObserver* observer_ = nullptr;
  std::function<void(const std::exception&)> error_handler_;
  bool closed_ = false;
};

// The visible controls drawn after `control` (creation order, each container before its own
// controls) that overlap it: what a renderer must draw again after it. Its own controls are
// drawn with it and are left out.
std::vector<Control*> ControlsAbove(const Control& control);

// Label2's text (UTF-8, as are `folder` and `root`): `folder` whole when it fits
// `max_width`; otherwise leading folders are replaced by "..." and the delimiter one at a
// time, then the drive or volume `root` is dropped, then the remaining "...", stopping at the
// first text that fits. A root is shown whole.
std::string ShortenFolder(std::string_view folder, std::string_view root, char delimiter,
                          const TextMetrics& metrics, FontRole font, int max_width);

}  // namespace rukt::widgets
