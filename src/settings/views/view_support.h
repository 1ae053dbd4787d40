#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <functional>
#include <memory>
#include <string_view>

#include "settings/settings_text.h"

class QPalette;
class QWidget;

namespace settings::views {

// The text as the string tables give it: a localizable text through Qt's translation with its
// English text as the key, its argument put in place of "%lld"; a plain one as written.
QString shown(const SettingsText& text);
inline QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// The text styles of the settings views, from the application's font.
QFont captionFont();
QFont calloutFont();
QFont smallControlFont();
QFont monospacedFont();
QColor secondaryColor(const QPalette& palette);
QColor warningColor();

// A symbol of the program's resources, tinted, at a point size for the widget's screen; an empty
// icon when there is no such symbol.
QIcon symbolIcon(std::string_view name, double pointSize, const QColor& color, qreal scale);

// What a drag shows under the pointer: the title in a small rounded box.
QPixmap dragPreview(const QString& title, const QWidget& widget);

// A label that cuts its text after a number of lines, with an ellipsis.
class LineLimitedLabel : public QLabel {
    Q_OBJECT
public:
    explicit LineLimitedLabel(QWidget* parent = nullptr);
    void setFullText(const QString& text);
    const QString& fullText() const { return fullText_; }
    // No limit for none (0).
    void setLineLimit(int lines);
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString elided(int width) const;
    QString fullText_;
    int lineLimit_ = 0;
};

// Runs read() now, tracking what it reads, and act() after each later change of it, on the main
// queue; stops when the object goes.
class ChangeFollower {
public:
    ChangeFollower() = default;
    ChangeFollower(std::function<void()> read, std::function<void()> act);

private:
    std::shared_ptr<void> handle_;
};

} // namespace settings::views
