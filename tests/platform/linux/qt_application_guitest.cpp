#include <QApplication>
#include <QMessageBox>
#include <gtest/gtest.h>

#include "platform/ui/application.h"
#include "support/qt_wait.h"

// The program's own icon: the bundle's SVG drawn 16 points wide at the screen's scale, drawn
// once for that scale.
TEST(QtApplicationIcon, TheBundlesIconIsDrawnForMenus) {
    auto& application = platform::application();
    auto icon = application.applicationIconImage();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size(), (platform::Size{16, 16}));
    ASSERT_TRUE(icon->bitmap());
    auto& bitmap = *icon->bitmap();
    int opaque = 0;
    for (int row = 0; row < bitmap.height; ++row)
        for (int column = 0; column < bitmap.width; ++column)
            opaque += bitmap.alpha(column, row) > 200;
    EXPECT_GT(opaque, bitmap.width * bitmap.height / 2);
    EXPECT_EQ(application.applicationIconImage()->bitmap(), icon->bitmap());
}

// The system's About panel: the program's name, icon and version; a second request brings the
// same panel forward, also after it was closed.
TEST(QtApplicationAboutPanel, OnePanelWithNameIconAndVersion) {
    auto& application = platform::application();
    auto panels = [] {
        std::vector<QMessageBox*> shown;
        for (auto* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                shown.push_back(box);
        return shown;
    };
    application.orderFrontStandardAboutPanel();
    application.orderFrontStandardAboutPanel();
    auto shown = panels();
    ASSERT_EQ(shown.size(), 1u) << "brought forward, not made again";
    auto* panel = shown.front();
    EXPECT_EQ(panel->windowTitle(), "About Pomodeck Revela");
    EXPECT_EQ(panel->text(), "Pomodeck Revela\nVersion 0.1 (1)");
    EXPECT_FALSE(panel->iconPixmap().isNull()) << "the program's icon";
    panel->close();
    EXPECT_TRUE(waitUntil([&] { return panels().empty(); }));
    application.orderFrontStandardAboutPanel();
    ASSERT_EQ(panels().size(), 1u) << "a closed panel shows again";
    panels().front()->close();
}

// The desktop's task list shows the program's icon for each of its windows, an alert's too.
TEST(QtApplicationIcon, EveryWindowCarriesIt) {
    platform::application();
    QWidget window;
    QMessageBox alert;
    for (QWidget* shown : {&window, static_cast<QWidget*>(&alert)}) {
        auto icon = shown->windowIcon();
        ASSERT_FALSE(icon.isNull());
        EXPECT_FALSE(icon.pixmap(32, 32).isNull());
    }
}
