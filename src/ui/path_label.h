#pragma once
// A label with a single-line border that shows a file path on one line: when the path
// is wider than the label, its start gives way to "…", so the file's own name stays in
// view; the whole path is the tool tip. text() stays the whole path.

#include <QtWidgets/QLabel>

namespace tessal {

class PathLabel : public QLabel {
 public:
  explicit PathLabel(QWidget* parent);
  // What the label draws: the text, cut at the start to fit the width inside the margins.
  QString ShownText() const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tessal
