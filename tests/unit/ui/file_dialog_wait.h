#pragma once
// The chooser's file dialog runs modally inside the call under test: a test looks at it from a
// timer once it shows.

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

#include <functional>

namespace tessal {

// Runs `inspect` on the file dialog once it is open.
inline void WhenOpen(std::function<void(QFileDialog&)> inspect) {
  auto* poll = new QTimer;
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, [poll, inspect] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    inspect(*dialog);
  });
  poll->start();
}

}  // namespace tessal
