#pragma once
// The form's window: a view per control, the model's observer, the tab cycle and arrow
// keys handed to the model.

#include <unordered_map>
#include <vector>

#include "fltk/views.h"
#include "fltk/window.h"
#include "widgets/controls.h"

namespace rukt::fltk {

class MainWindow : public ShownWindow, public widgets::FormObserver, public ViewHost {
 public:
  MainWindow(widgets::Form& form, const ImageSet& images);
  ~MainWindow() override;

  bool IsClosed() const { return closed_; }
  // Gives FLTK's keyboard focus to the view of the model's focused control.
  void SyncFocus();
  bool HandleKey() override;
  bool KeepsEscape() const override { return true; }

  // FormObserver
  void Changed(widgets::Control& control) override;
  void FocusChanged(widgets::Control* old_focus, widgets::Control* new_focus) override;
  void Closed() override;

  // ViewHost
  const ImageSet& Images() const override { return images_; }

 protected:
  void FirstDrawn() override;

 private:
  void Build(widgets::Control& parent);
  static void CloseBox(Fl_Widget*, void* data);

  widgets::Form& form_;
  const ImageSet& images_;
  std::unordered_map<const widgets::Control*, View*> views_;  // FLTK owns the views
  bool closed_ = false;
};

}  // namespace rukt::fltk
