// What a user sees of a window's layout, for the window tests of both programs: the controls
// shown on it, which of them overlap, which stand outside an area, and how a label stands to
// the box it names. Header only; it needs Qt Widgets and nothing else.
#pragma once

#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace layoutcheck {

// A control as it shows: its name and its rectangle in the window, in pixels.
struct Shown {
    QString name;
    QRect rect;
};

// The named controls lying directly on `window` that are not hidden, in creation order, but
// for those `leaveOut` names.
inline std::vector<Shown> shownControls(const QWidget& window,
                                        const std::function<bool(const QString&)>& leaveOut = {}) {
    std::vector<Shown> out;
    for (QObject* child : window.children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->objectName().isEmpty() || !w->isVisibleTo(&window)) continue;
        if (leaveOut && leaveOut(w->objectName())) continue;
        out.push_back({w->objectName(), w->geometry()});
    }
    return out;
}

// Every pair of controls whose rectangles share a pixel, as "a+b" with the names in order,
// sorted, joined by ", ".
inline QString overlaps(const std::vector<Shown>& controls) {
    QStringList out;
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            if (controls[i].rect.intersects(controls[j].rect)) {
                const QString& a = std::min(controls[i].name, controls[j].name);
                const QString& b = std::max(controls[i].name, controls[j].name);
                out << a + QLatin1Char('+') + b;
            }
    out.sort();
    return out.join(QStringLiteral(", "));
}

// The controls that do not lie wholly inside `area`, joined by ", ".
inline QString outside(const std::vector<Shown>& controls, const QRect& area) {
    QStringList out;
    for (const Shown& c : controls)
        if (!area.contains(c.rect)) out << c.name;
    return out.join(QStringLiteral(", "));
}

// Two rectangles whose edges lie less than `within` apart (a place read back in twips differs
// from the designed one by the rounding to whole pixels).
inline bool near(const QRectF& a, const QRectF& b, double within) {
    return std::abs(a.left() - b.left()) < within && std::abs(a.top() - b.top()) < within &&
           std::abs(a.right() - b.right()) < within && std::abs(a.bottom() - b.bottom()) < within;
}

// Two rectangles that share no more than a strip at most `slack` pixels thin.
inline bool touch(const QRect& a, const QRect& b, int slack = 2) {
    const QRect common = a & b;
    return std::min(common.width(), common.height()) <= slack;
}

// A caption above its box: flush with the box's left edge, its bottom edge touching the box's
// top edge (at most `slack` pixels apart, either way).
inline bool above(const QRect& label, const QRect& box, int slack = 2) {
    return label.left() == box.left() && label.top() < box.top() &&
           std::abs(label.bottom() + 1 - box.top()) <= slack;
}

// A caption left of its box: on the box's top line, starting left of the box and reaching at
// most `slack` pixels into it.
inline bool leftOf(const QRect& label, const QRect& box, int slack = 12) {
    return label.top() == box.top() && label.left() < box.left() &&
           label.right() < box.left() + slack;
}

}  // namespace layoutcheck
