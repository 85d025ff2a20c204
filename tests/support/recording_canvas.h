#pragma once
// A canvas that writes down each call as one line, for the painters' tests. Texts are as
// wide as FixedMetrics makes them (6 px a byte, 8 in the title font); glyphs are 16x16 and
// pictures 32x32, as the program's own art is.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "widgets/canvas.h"

namespace rukt::testing {

class RecordingCanvas : public widgets::Canvas {
 public:
  std::vector<std::string> calls;

  void FillRect(const widgets::Rect& r, widgets::Colour c) override {
    Add("fill " + Box(r) + " " + Hex(c));
  }
  void FrameRect(const widgets::Rect& r, widgets::Colour c) override {
    Add("frame " + Box(r) + " " + Hex(c));
  }
  void Line(widgets::Point from, widgets::Point to, widgets::Colour c) override {
    Add("line " + At(from) + "-" + At(to) + " " + Hex(c));
  }
  void Polygon(std::span<const widgets::Point> points, widgets::Colour fill,
               widgets::Colour edge) override {
    std::string line = "poly";
    for (const widgets::Point& p : points) line += " " + At(p);
    Add(line + " " + Hex(fill) + "/" + Hex(edge));
  }
  void Ellipse(const widgets::Rect& r, widgets::Colour fill, widgets::Colour edge) override {
    Add("ellipse " + Box(r) + " " + Hex(fill) + "/" + Hex(edge));
  }
  void Text(std::string_view cp932, int x, int top, widgets::FontRole role,
            widgets::Colour c) override {
    Add("text " + At({x, top}) + " " + RoleName(role) + " " + Hex(c) + " " + std::string(cp932));
  }
  int TextWidth(std::string_view cp932, widgets::FontRole role) override {
    return static_cast<int>(cp932.size()) * (role == widgets::FontRole::kTitle ? 8 : 6);
  }
  void Name(std::string_view utf8, int x, int top, widgets::FontRole role,
            widgets::Colour c) override {
    Add("name " + At({x, top}) + " " + RoleName(role) + " " + Hex(c) + " " + std::string(utf8));
  }
  int NameWidth(std::string_view utf8, widgets::FontRole role) override {
    return TextWidth(utf8, role);
  }
  void FocusRect(const widgets::Rect& r) override { Add("focus " + Box(r)); }
  void PushClip(const widgets::Rect& r) override { Add("clip " + Box(r)); }
  void PopClip() override { Add("unclip"); }
  void Picture(std::string_view name, bool enabled, int x, int y) override {
    Add("picture " + std::string(name) + (enabled ? " on " : " off ") + At({x, y}));
  }
  widgets::Size PictureSize(std::string_view name) override {
    if (name == "help" || name == "globe") return {16, 16};
    if (name == "sphere") return {32, 32};
    return {};
  }

 private:
  void Add(std::string line) { calls.push_back(std::move(line)); }
  static std::string At(widgets::Point p) {
    return std::to_string(p.x) + "," + std::to_string(p.y);
  }
  static std::string Box(const widgets::Rect& r) {
    return At({r.left, r.top}) + " " + std::to_string(r.width) + "x" + std::to_string(r.height);
  }
  static std::string Hex(widgets::Colour c) {
    char text[8];
    std::snprintf(text, sizeof(text), "%06x", static_cast<unsigned>(c));
    return text;
  }
  static std::string RoleName(widgets::FontRole role) {
    switch (role) {
      case widgets::FontRole::kPath:
        return "path";
      case widgets::FontRole::kTitle:
        return "title";
      case widgets::FontRole::kHelp:
        return "help";
      case widgets::FontRole::kHelpBold:
        return "help-bold";
      case widgets::FontRole::kHelpHeading:
        return "heading";
      case widgets::FontRole::kHelpSubheading:
        return "subheading";
      case widgets::FontRole::kNormal:
        break;
    }
    return "normal";
  }
};

}  // namespace rukt::testing
