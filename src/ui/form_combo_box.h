#pragma once
// A combo box for small form layouts: its drop-down button is as narrow as a scroll
// bar's arrow (as the window system's combo box has it), so a box a few digits wide
// keeps room for its text, and its list opens wide enough for its widest entry beside
// the list's scroll bar.

#include <QtWidgets/QComboBox>

namespace tessal {

class FormComboBox : public QComboBox {
  Q_OBJECT  // its own class name, which the accessibility factory answers for

 public:
  explicit FormComboBox(QWidget* parent);
  void showPopup() override;
  // The width the open list needs for its entries, its frame and its scroll bar.
  int ListWidth() const;
};

}  // namespace tessal
