#pragma once
// A forms timer: an interval in milliseconds, an enabled state and a tick handler.
// Enabling (or changing the interval while enabled) starts a fresh interval; an
// interval of 0 never ticks.

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <functional>

namespace tessal {

class FormTimer : public QObject {
  Q_OBJECT
 public:
  explicit FormTimer(int intervalMs = 0, QObject* parent = nullptr);

  void SetInterval(int ms);
  int Interval() const { return interval_; }
  void SetEnabled(bool on);
  bool Enabled() const { return enabled_; }

  std::function<void()> onTick;

 private:
  void Restart();

  QTimer timer_;
  int interval_;
  bool enabled_ = false;
};

}  // namespace tessal
