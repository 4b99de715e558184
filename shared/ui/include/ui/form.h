// The base of every window. A form knows whether it is loaded, runs its Load step once per loading
// (on first show or first use of a control), and unloads on close. Its own width and height are in
// twips; its scale mode gives the unit (twips or pixels) of its controls' places and sizes.
//
// Enter pressed anywhere in the form presses its default button, unless the focus is on another
// command button (that button takes Enter itself) or on a control that uses Enter.
#pragma once

#include <QAbstractButton>
#include <QEventLoop>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>

class QAbstractButton;

namespace ui {

enum class ScaleMode { Twips = 1, Pixels = 3 };

class Form : public QWidget {
    Q_OBJECT
  public:
    explicit Form(const QString& name, QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // --- loading ---
    bool isLoaded() const { return loaded_; }
    // Runs onLoad() if the form is not loaded. Every show, and every accessor of a window that
    // reads or sets a control, calls this first.
    void ensureLoaded();
    // Runs onUnload(), hides the form and marks it not loaded; the next ensureLoaded() runs
    // onLoad() again. A form that must start from its designed state on every load sets that
    // state in onLoad(), or its owner makes a new instance. Does nothing on a form not loaded.
    void unload();

    // Loads the form, shows it application-modal and returns once it is hidden or unloaded; the
    // windows beneath take no input meanwhile. Events keep running in a nested loop.
    void showModal();
    // Loads the form if needed (a loaded form is not loaded again), shows, raises and activates it.
    void showModeless();
    // True while showModal() of this form is running.
    bool isShownModally() const { return modalLoop_ != nullptr; }

    // --- lengths ---
    ScaleMode scaleMode() const { return scaleMode_; }
    void setScaleMode(ScaleMode mode) { scaleMode_ = mode; }
    // Places and sizes a control of this form in the form's scale unit (fractions are rounded
    // to whole pixels).
    void place(QWidget* control, double left, double top, double width, double height) const;
    // A control's place and size read back in the form's scale unit (as whole pixels converted).
    QRectF controlRect(const QWidget* control) const;
    // The form's own size and place, always in twips.
    double widthTwips() const;
    double heightTwips() const;
    void setSizeTwips(double width, double height);
    double leftTwips() const;
    double topTwips() const;
    void setLeftTwips(double left);
    void setTopTwips(double top);
    // The inner area in the scale unit. The window manager's frame lies outside the widget, so
    // in twips this equals widthTwips()/heightTwips().
    double scaleWidth() const;
    double scaleHeight() const;
    // Converts a horizontal or vertical length between the two units.
    static double scaleX(double value, ScaleMode from, ScaleMode to);
    static double scaleY(double value, ScaleMode from, ScaleMode to);
    void centerOnScreen();
    void centerOn(const QWidget* owner);

    // --- controls ---
    // Every named control of the form, depth first in creation order (Qt's own inner widgets,
    // whose names start with "qt_", are left out). A control lies directly on the form when its
    // parentWidget() is the form.
    QList<QWidget*> controls() const;
    // The control of that name and type, or nullptr.
    template <typename T = QWidget>
    T* control(const QString& name) const {
        return findChild<T*>(name);
    }

    QAbstractButton* defaultButton() const { return defaultButton_; }
    void setDefaultButton(QAbstractButton* button);
    // What Escape pressed anywhere in the form does (a control that uses Escape keeps it);
    // nothing when none is set.
    void setEscapeAction(std::function<void()> action) { escapeAction_ = std::move(action); }

  signals:
    void loaded();
    void unloaded();
    void activated();

  protected:
    // The window's Load, Activate and Unload steps.
    virtual void onLoad() {}
    virtual void onActivate() {}
    virtual void onUnload() {}
    // Asked when the window is closed (its close box, Alt+F4, close()), not on unload(); false
    // keeps it open.
    virtual bool onQueryUnload() { return true; }

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    bool loaded_ = false;
    ScaleMode scaleMode_ = ScaleMode::Twips;
    QPointer<QAbstractButton> defaultButton_;
    std::function<void()> escapeAction_;
    QEventLoop* modalLoop_ = nullptr;
    // The window that was active when this one was shown: it gets the keyboard back when this
    // one is hidden (without a window manager nobody else gives it back).
    QPointer<QWidget> returnTo_;
    void rememberActiveWindow();
};

}  // namespace ui
