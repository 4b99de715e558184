// A timer control: while enabled and with a positive interval, raises timer() once per interval on
// the event loop. Disabling it stops it at once: no tick arrives after setEnabled(false) returns,
// also when it is called from inside the timer handler. Enabling a disabled timer starts a full
// interval; enabling an enabled one changes nothing.
#pragma once

#include <QObject>
#include <QTimer>

namespace ui {

class Timer : public QObject {
    Q_OBJECT
  public:
    Timer(const QString& name, int intervalMs, bool enabled, QObject* parent = nullptr);

    int interval() const { return interval_; }
    void setInterval(int ms);  // restarts the count when enabled
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on);

  signals:
    void timer();

  private:
    void apply();
    QTimer timer_;
    int interval_;
    bool enabled_;
};

}  // namespace ui
