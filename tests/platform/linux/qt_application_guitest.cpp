#include <gtest/gtest.h>

#include "platform/ui/application.h"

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
