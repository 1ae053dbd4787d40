/*
 * Checks how HTML files are turned into attributed text and how high that text is at a given
 * width. The files are written to a temporary folder, read by the rich text system, and then
 * inspected run by run or measured. A file that cannot be read comes back as a failure with an
 * error code.
 */
#include <QImage>
#include <gtest/gtest.h>

#include "platform/linux/qt_rich_text.h"
#include "support/temp_dir.h"

using platform::Color;
using platform::TextColor;
using platform::linux_desktop::QtRichTextSystem;

TEST(QtRichText, ReadsTheColoursOfItsRunsAndLeavesTheRestUncoloured) {
    TempDir dir;
    auto file = dir.write("Text.html", "<p style=\"color: #ff0000;\">Red</p><p>Plain "
                                       "<span style=\"color: rgb(0, 0, 255);\">blue</span></p>");
    QtRichTextSystem system;
    auto text = system.readHTML(file);
    ASSERT_TRUE(text);
    // The paragraphs are joined by one line break, which forms a run of its own without a colour.
    EXPECT_EQ(text->string(), "Red\nPlain blue");
    std::vector<std::pair<std::string, std::optional<TextColor>>> runs;
    // Ranges index into string(), so cutting it by location and length gives the text of each run.
    for (const auto& run : text->runs())
        runs.emplace_back(text->string().substr(run.range.location, run.range.length),
                          run.attributes.foregroundColor);
    std::vector<std::pair<std::string, std::optional<TextColor>>> expected = {
        {"Red", TextColor::srgb(Color::srgb(1, 0, 0))},
        {"\n", std::nullopt},
        {"Plain ", std::nullopt},
        {"blue", TextColor::srgb(Color::srgb(0, 0, 1))}};
    EXPECT_EQ(runs, expected);
}

TEST(QtRichText, MeasuresAtTheWidthWithImagesBesideTheFile) {
    TempDir dir;
    QImage picture(40, 120, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString((dir.path() / "tall.png").string())));
    std::string words;
    for (int i = 0; i < 60; ++i)
        words += "word ";
    auto withImage = dir.write("image.html", "<p><img src=\"tall.png\"></p>");
    auto longText = dir.write("long.html", "<p>" + words + "</p>");
    QtRichTextSystem system;
    auto image = system.readHTML(withImage);
    ASSERT_TRUE(image);
    // The picture is 120 pixels high, a height that can be reached only if its relative name is
    // looked up beside the HTML file.
    EXPECT_GE(system.boundingHeight(*image, 280), 120);
    auto text = system.readHTML(longText);
    ASSERT_TRUE(text);
    double wide = system.boundingHeight(*text, 560), narrow = system.boundingHeight(*text, 280);
    EXPECT_GT(wide, 0);
    // Half the width needs about twice the lines. The factor of 1.5 leaves room for margins and
    // for where the words happen to break.
    EXPECT_GT(narrow, wide * 1.5);
}

TEST(QtRichText, AMissingFileIsAFailure) {
    TempDir dir;
    QtRichTextSystem system;
    auto missing = system.readHTML(dir.path() / "none.html");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, platform::cocoa::fileReadNoSuchFile);
    // A folder exists but is no readable document. Any failure will do here, so the code is not
    // checked.
    auto folder = system.readHTML(dir.path());
    EXPECT_FALSE(folder);
}
