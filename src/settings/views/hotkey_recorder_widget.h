#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "settings/hotkey_recorder.h"
#include "settings/views/view_support.h"

class QPushButton;

namespace settings::views {

// The invisible key catcher: it takes the focus while recording and turns a key press into a
// shortcut; while idle it hands every key on. While recording in the active window it also holds
// the keyboard, so the desktop's and the program's own global hot keys do not take the keys.
class RecorderKeyCatcher : public QWidget {
    Q_OBJECT
public:
    explicit RecorderKeyCatcher(QWidget* parent = nullptr);
    ~RecorderKeyCatcher() override;

    RecorderView view;
    // Takes the focus and the keyboard while the view records and its window is active; gives
    // them back otherwise.
    void follow();
    bool holdsKeyboard() const { return grabbing_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void releaseKeyboardGrab();
    bool grabbing_ = false;
    QWidget* watchedWindow_ = nullptr;
};

// The record button, the Clear button and the key catcher, on a recorder.
class HotkeyRecorderWidget : public QWidget {
    Q_OBJECT
public:
    explicit HotkeyRecorderWidget(QWidget* parent = nullptr);

    // Records into the binding from now on; recording stops.
    void setSpec(Binding<std::optional<model::KeyEquivalentSpec>> spec);
    HotkeyRecorder* recorder() { return recorder_.get(); }
    QPushButton* recordButton() { return record_; }
    QPushButton* clearButton() { return clear_; }
    RecorderKeyCatcher* catcher() { return catcher_; }

private:
    void refresh();

    std::unique_ptr<HotkeyRecorder> recorder_;
    QPushButton* record_;
    QPushButton* clear_;
    RecorderKeyCatcher* catcher_;
    ChangeFollower follower_;
};

} // namespace settings::views
