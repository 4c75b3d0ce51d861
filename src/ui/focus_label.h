#pragma once
// A label that can be a Tab stop (an option mark's caption, a link): it looks as a
// plain label until it has the keyboard focus, then it carries the focus mark round
// its text.

#include <QtWidgets/QLabel>

namespace tessal {

class FocusLabel : public QLabel {
 public:
  FocusLabel(const QString& text, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tessal
