#pragma once
// A label that can be a Tab stop (an option mark's caption, a link): it looks as a
// plain label until it has the keyboard focus, then it carries the focus mark round
// its text. What it stands for (an option of a group, a link) and what pressing it does
// are given to it, so assistive technology can name, read and press it.

#include <QtWidgets/QLabel>

#include <functional>

namespace tessal {

class FocusLabel : public QLabel {
  Q_OBJECT  // its own class name, which the accessibility factory answers for

 public:
  enum class Kind { Plain, Option, Link };
  FocusLabel(const QString& text, QWidget* parent);

  Kind Role() const { return kind_; }
  void SetRole(Kind kind) { kind_ = kind; }
  // An option's selected state; a change is announced to assistive technology.
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  // What a press does (the keyboard's and assistive technology's).
  void SetPress(std::function<void()> press) { press_ = std::move(press); }
  void Press() {
    if (press_) press_();
  }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Kind kind_ = Kind::Plain;
  bool checked_ = false;
  std::function<void()> press_;
};

}  // namespace tessal
