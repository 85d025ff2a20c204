#pragma once
// The main window's controls as one table: class, parent, bounds, caption, created state,
// tab order and font of each. Building the window from it runs no handler, because no
// event is wired yet when the controls take their created values.

#include <cstddef>
#include <span>

#include "widgets/controls.h"

namespace rukt::ui {

struct ControlRow {
  const char* name;
  widgets::Kind kind;
  const char* parent = nullptr;  // nullptr: the window itself
  widgets::Rect bounds;
  const char* caption = "";  // caption, or an edit box's text
  int tab_order = -1;        // -1: not placed in the tab order
  bool enabled = true;
  bool visible = true;
  bool checked = false;       // check box ticked, radio button selected
  int item_index = 0;         // radio group: the selected item
  std::size_t max_bytes = 0;  // edit box: byte limit, 0 for none
  widgets::FontRole font = widgets::FontRole::kNormal;
  const char* picture = nullptr;    // image or bit-button glyph, named for the renderer
  const char* associate = nullptr;  // up-down: the edit box it steps
  int min = 0;
  int max = 0;
  int position = 0;
};

// Names of the pictures the renderer draws.
inline constexpr const char* kHelpGlyph = "help";
inline constexpr const char* kGlobeGlyph = "globe";
inline constexpr const char* kSpherePicture = "sphere";

inline constexpr int kClientWidth = 450;
inline constexpr int kClientHeight = 319;
// Label2 is shortened to the folder list's width.
inline constexpr int kPathLabelWidth = 145;

// In creation order: a later control lies in front of an earlier one.
std::span<const ControlRow> Layout();

// Creates every control of the table in `form`, in its created state.
void BuildControls(widgets::Form& form);

}  // namespace rukt::ui
