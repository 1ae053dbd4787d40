/*
 * Runs a shortcut recorder as two buttons and a zero-size key catcher. A click changes the
 * recorder, and refresh then carries its state to the buttons and the catcher's view, where follow
 * turns it into focus and a keyboard grab. Key presses go the other way, through keyPressEvent
 * into that view. A recorder exists only after setSpec; until then the buttons do nothing.
 */
#include "settings/views/hotkey_recorder_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

#include "platform/linux/qt_key_events.h"

namespace settings::views {

RecorderKeyCatcher::RecorderKeyCatcher(QWidget* parent) : QWidget(parent) {
    setFixedSize(0, 0);
    setFocusPolicy(Qt::NoFocus);
}

RecorderKeyCatcher::~RecorderKeyCatcher() {
    releaseKeyboardGrab();
}

// Can be called again at any time: it compares the wanted state with the current one. The event
// filter moves along when the catcher sits in another top-level window, so activation is watched
// on the right one.
void RecorderKeyCatcher::follow() {
    setFocusPolicy(view.acceptsFirstResponder() ? Qt::StrongFocus : Qt::NoFocus);
    QWidget* top = window();
    if (top != watchedWindow_) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = top;
        if (watchedWindow_)
            watchedWindow_->installEventFilter(this);
    }
    if (!view.isRecording) {
        releaseKeyboardGrab();
        return;
    }
    // isVisibleTo also holds while the window itself is not shown yet, so the focus can be set
    // early; the grab below waits for a shown, active window.
    if (!hasFocus() && isVisibleTo(top))
        setFocus(Qt::OtherFocusReason);
    if (top && top->isActiveWindow() && isVisible()) {
        if (!grabbing_) {
            grabKeyboard();
            grabbing_ = true;
        }
    } else {
        releaseKeyboardGrab();
    }
}

// The flag keeps this from releasing a keyboard that the catcher did not grab.
void RecorderKeyCatcher::releaseKeyboardGrab() {
    if (!grabbing_)
        return;
    releaseKeyboard();
    grabbing_ = false;
}

// The window's events are only observed; they still reach the window.
bool RecorderKeyCatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ &&
        (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate ||
         event->type() == QEvent::Hide))
        follow();
    return QWidget::eventFilter(watched, event);
}

// Covers the catcher being hidden while its window stays open, which the window's own Hide event
// does not report.
void RecorderKeyCatcher::hideEvent(QHideEvent* event) {
    releaseKeyboardGrab();
    QWidget::hideEvent(event);
}

void RecorderKeyCatcher::keyPressEvent(QKeyEvent* event) {
    if (!view.keyDown(platform::linux_desktop::keyEventFromQt(*event))) {
        // Not recording: the key goes on to the rest of the window.
        event->ignore();
        return;
    }
    event->accept();
}

bool RecorderKeyCatcher::focusNextPrevChild(bool next) {
    // While recording, Tab and Shift-Tab are keys like any other (and ignored): the focus stays,
    // so the key that ends the recording does not press the button Tab would have moved to.
    if (view.isRecording)
        return false;
    return QWidget::focusNextPrevChild(next);
}

HotkeyRecorderWidget::HotkeyRecorderWidget(QWidget* parent)
    : QWidget(parent), record_(new QPushButton(this)), clear_(new QPushButton(this)),
      catcher_(new RecorderKeyCatcher(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(static_cast<int>(HotkeyRecorder::spacing));
    record_->setFont(monospacedFont());
    record_->setMinimumWidth(static_cast<int>(HotkeyRecorder::recordButtonMinimumWidth));
    record_->setToolTip(shown(HotkeyRecorder::recordButtonTooltip()));
    clear_->setText(shown(HotkeyRecorder::clearButtonTitle()));
    clear_->setFlat(true);
    row->addWidget(record_);
    row->addWidget(clear_);
    row->addWidget(catcher_);
    row->addStretch();
    connect(record_, &QPushButton::clicked, this, [this] {
        if (recorder_)
            recorder_->toggleRecording();
        refresh();
    });
    connect(clear_, &QPushButton::clicked, this, [this] {
        if (recorder_)
            recorder_->clearShortcut();
        refresh();
    });
}

// The recorder must be in place before the follower, whose functions use it. The closing refresh
// lets follow see the new view and drop a grab left from the old one.
void HotkeyRecorderWidget::setSpec(Binding<std::optional<model::KeyEquivalentSpec>> spec) {
    recorder_ = std::make_unique<HotkeyRecorder>(std::move(spec));
    auto field = recorder_->field();
    catcher_->view = field.makeView();
    follower_ = ChangeFollower([this] { (void)recorder_->displayText(); }, [this] { refresh(); });
    refresh();
}

// The view is updated before follow, which decides from the view's state.
void HotkeyRecorderWidget::refresh() {
    if (!recorder_)
        return;
    record_->setText(fromStd(recorder_->displayText()));
    clear_->setVisible(recorder_->showsClearButton());
    recorder_->field().update(catcher_->view);
    catcher_->follow();
}

} // namespace settings::views
