/*
 * A top-level window with a load and unload cycle, modal and modeless showing, and measures in
 * twips or pixels. Both ways of showing load the form first and remember the active window, which
 * hideEvent activates again. showModal waits in an event loop of its own, and hiding or unloading
 * the form ends that wait. Closing asks onQueryUnload before it unloads.
 */
#include "ui/form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <cmath>

#include "ui/twips.h"

namespace ui {
namespace {

int whole(double value) {
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int>(std::lround(value));
}

double toTwips(double value, ScaleMode from, double twipsPerPixel) {
    return from == ScaleMode::Twips ? value : value * twipsPerPixel;
}

double fromTwips(double twips, ScaleMode to, double twipsPerPixel) {
    return to == ScaleMode::Twips ? twips : twips / twipsPerPixel;
}

}  // namespace

Form::Form(const QString& name, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags | Qt::Window) {
    setObjectName(name);
}

void Form::ensureLoaded() {
    if (loaded_) return;
    // Set before onLoad, so a load step that shows the form does not load it again.
    loaded_ = true;
    onLoad();
    emit loaded();
}

void Form::unload() {
    if (!loaded_) return;
    // Runs while the form still counts as loaded; an unload called from here would therefore start
    // onUnload again.
    onUnload();
    loaded_ = false;
    hide();
    emit unloaded();
    // A form that is already hidden gets no hide event from hide(), so the loop is ended here as
    // well.
    if (modalLoop_) modalLoop_->quit();
}

void Form::showModal() {
    ensureLoaded();
    // The second test is for a load step that unloaded the form again.
    if (modalLoop_ || !loaded_) return;
    // The form may be deleted while the loop runs; self then turns null and no member may be
    // touched.
    QPointer<Form> self(this);
    const Qt::WindowModality previous = windowModality();
    if (isVisible()) hide();  // modality takes effect only on a window that is shown anew
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // The loop lives in this call only, so the pointer is cleared below once the wait is over.
    // While set, it also turns away a second showModal.
    modalLoop_ = &loop;
    // Must come before show and activateWindow, after which this form may itself be the active
    // window.
    rememberActiveWindow();
    show();
    activateWindow();
    // A Load or Activate step may already have hidden the form; then there is nothing to wait for.
    if (isVisible()) loop.exec(QEventLoop::DialogExec);
    if (!self) return;
    modalLoop_ = nullptr;
    // The loop can also end with the form still showing, for instance when the application quits.
    if (isVisible()) hide();
    setWindowModality(previous);
}

void Form::showModeless() {
    ensureLoaded();
    if (!loaded_) return;
    if (isVisible()) raise();
    rememberActiveWindow();
    show();
    activateWindow();
}

void Form::rememberActiveWindow() {
    QWidget* active = QApplication::activeWindow();
    // With no active window, or this one active, the window remembered earlier is kept.
    if (active && active != this) returnTo_ = active;
}

void Form::place(QWidget* control, double left, double top, double width, double height) const {
    if (scaleMode_ == ScaleMode::Twips) {
        placeTwips(control, left, top, width, height);
    } else {
        control->setGeometry(whole(left), whole(top), whole(width), whole(height));
    }
}

// Reads the whole pixels the control really occupies, so the result can differ slightly from the
// numbers given to place.
QRectF Form::controlRect(const QWidget* control) const {
    const QRect g = control->geometry();
    return QRectF(scaleX(g.x(), ScaleMode::Pixels, scaleMode_),
                  scaleY(g.y(), ScaleMode::Pixels, scaleMode_),
                  scaleX(g.width(), ScaleMode::Pixels, scaleMode_),
                  scaleY(g.height(), ScaleMode::Pixels, scaleMode_));
}

double Form::widthTwips() const {
    return pixelsToTwipsX(width());
}
double Form::heightTwips() const {
    return pixelsToTwipsY(height());
}

void Form::setSizeTwips(double width, double height) {
    resize(twipsToWholePixelsX(width), twipsToWholePixelsY(height));
}

double Form::leftTwips() const {
    return pixelsToTwipsX(x());
}
double Form::topTwips() const {
    return pixelsToTwipsY(y());
}
void Form::setLeftTwips(double left) {
    move(twipsToWholePixelsX(left), y());
}
void Form::setTopTwips(double top) {
    move(x(), twipsToWholePixelsY(top));
}

double Form::scaleWidth() const {
    return scaleX(width(), ScaleMode::Pixels, scaleMode_);
}
double Form::scaleHeight() const {
    return scaleY(height(), ScaleMode::Pixels, scaleMode_);
}

// Converts by way of twips: at 15 twips to the pixel, 10 pixels become 150 twips, and 150 twips 10
// pixels. Width and height have separate factors, hence scaleY.
double Form::scaleX(double value, ScaleMode from, ScaleMode to) {
    const double tpp = twipsPerPixelX();
    return fromTwips(toTwips(value, from, tpp), to, tpp);
}

double Form::scaleY(double value, ScaleMode from, ScaleMode to) {
    const double tpp = twipsPerPixelY();
    return fromTwips(toTwips(value, from, tpp), to, tpp);
}

void Form::centerOnScreen() {
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    QRect r(QPoint(0, 0), size());
    r.moveCenter(s->availableGeometry().center());
    move(r.topLeft());
}

void Form::centerOn(const QWidget* owner) {
    if (!owner) {
        centerOnScreen();
        return;
    }
    QRect r(QPoint(0, 0), size());
    r.moveCenter(owner->frameGeometry().center());
    move(r.topLeft());
}

QList<QWidget*> Form::controls() const {
    QList<QWidget*> result;
    // The search goes through all levels, so controls inside containers are found too. Names
    // starting with qt_ belong to Qt's own inner widgets.
    for (QWidget* w : findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")) && !w->isWindow())
            result.append(w);
    }
    return result;
}

void Form::setDefaultButton(QAbstractButton* button) {
    // Only a QPushButton can be drawn as the default; another kind of button is still clicked by
    // keyPressEvent. Null leaves the form without one.
    if (auto* old = qobject_cast<QPushButton*>(defaultButton_.data())) old->setDefault(false);
    defaultButton_ = button;
    if (auto* push = qobject_cast<QPushButton*>(button)) push->setDefault(true);
}

void Form::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the numeric keypad carries KeypadModifier, which must not count as a modifier held
    // down.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Enter reaches the form only when the focused control did not use it: command buttons press
    // themselves, so this is "Enter anywhere but on another command button".
    if (enter && plain && defaultButton_ && defaultButton_->isEnabled() &&
        defaultButton_->isVisible()) {
        event->accept();
        defaultButton_->click();
        return;
    }
    if (event->key() == Qt::Key_Escape && plain && escapeAction_) {
        event->accept();
        escapeAction_();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Form::closeEvent(QCloseEvent* event) {
    // A refusal leaves the form open and loaded. Calling unload directly does not ask.
    if (isLoaded() && !onQueryUnload()) {
        event->ignore();
        return;
    }
    unload();
    event->accept();
}

void Form::hideEvent(QHideEvent* event) {
    // Minimising hides spontaneously; only a hide by the program ends a modal show.
    if (!event->spontaneous() && modalLoop_) modalLoop_->quit();
    QWidget::hideEvent(event);
    if (!event->spontaneous() && returnTo_ && returnTo_->isVisible()) {
        // Focus goes back only if no other window has taken it in the meantime.
        QWidget* active = QApplication::activeWindow();
        if (!active || active == this) returnTo_->activateWindow();
    }
}

void Form::changeEvent(QEvent* event) {
    // The event comes on losing activation as well; isActiveWindow singles out the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        onActivate();
        emit activated();
    }
    QWidget::changeEvent(event);
}

}  // namespace ui
