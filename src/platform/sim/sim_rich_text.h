#pragma once

#include <filesystem>
#include <map>
#include <vector>

#include "platform/ui/rich_text.h"

namespace platform::sim {

// Rich text without a layout engine: a document the test registered for a file is read as
// given; any other readable file is its bytes as plain text in one run with no colour. The
// height of every text is the one the test sets.
class SimRichTextSystem : public RichTextSystem {
public:
    std::expected<RichText, Failure> readHTML(const std::filesystem::path& file) override;
    double boundingHeight(const RichText& text, double width) override;

    std::map<std::filesystem::path, RichText> documents;
    double textHeight = 100;
    std::vector<std::filesystem::path> reads;
    std::vector<double> measuredWidths;
};

} // namespace platform::sim
