/*
 * Wraps a QTimer that runs only while it is enabled and its interval is above zero; the
 * constructor and both setters leave starting and stopping to apply().
 */
#include "ui/timer.h"

namespace ui {

Timer::Timer(const QString& name, int intervalMs, bool enabled, QObject* parent)
    : QObject(parent), interval_(intervalMs), enabled_(enabled) {
    setObjectName(name);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (enabled_) emit timer();
    });
    apply();
}

void Timer::setInterval(int ms) {
    interval_ = ms;
    apply();
}

void Timer::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    apply();
}

void Timer::apply() {
    // A QTimer started with 0 would fire continually, so 0 stops it instead.
    if (enabled_ && interval_ > 0) {
        timer_.start(interval_);
    } else {
        timer_.stop();
    }
}

}  // namespace ui
