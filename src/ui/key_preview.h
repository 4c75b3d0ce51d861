#pragma once
// Key preview: a form sees every key pressed in it before any of its controls does.

#include <QtCore/QObject>

#include <functional>

class QKeyEvent;
class QWidget;

namespace tessal {

class KeyPreview : public QObject {
  Q_OBJECT
 public:
  // `onKeyDown` runs for each key press aimed at `form` or any widget inside it; when it
  // answers true the key is taken and the control never sees it.
  KeyPreview(QWidget& form, std::function<bool(const QKeyEvent&)> onKeyDown);
  ~KeyPreview() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& form_;
  std::function<bool(const QKeyEvent&)> onKeyDown_;
};

}  // namespace tessal
