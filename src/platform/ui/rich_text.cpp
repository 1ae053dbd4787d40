/*
 * Holds a string with attribute runs and changes attributes over a range of it. The setters go
 * through change, which clamps the range and splits runs at its two ends, so that an attribute is
 * applied to whole runs. The enumerators report the runs in stored order, including those where
 * the attribute is unset.
 */
#include "platform/ui/rich_text.h"

#include <algorithm>

#include "platform/system.h"

namespace platform {

Color TextColor::resolved(bool darkAppearance, Color label, std::optional<Color> link) const {
    switch (kind) {
    case Kind::srgb:
        return color;
    case Kind::appearancePair:
        return darkAppearance ? darkColor : color;
    case Kind::link:
        // A link without a colour of its own falls back to the label colour.
        return link.value_or(label);
    case Kind::label:
        break;
    }
    return label;
}

RichText::RichText(std::string string, std::vector<Run> runs,
                   std::shared_ptr<const RichTextDocument> document)
    : string_(std::move(string)), runs_(std::move(runs)), document_(std::move(document)) {
    std::erase_if(runs_, [](const Run& run) { return run.range.length == 0; });
}

void RichText::enumerateForegroundColor(
    const std::function<void(const std::optional<TextColor>&, TextRange)>& visitor) const {
    // The visitor may change the runs: it walks a copy.
    auto runs = runs_;
    for (const auto& run : runs)
        visitor(run.attributes.foregroundColor, run.range);
}

void RichText::splitAt(std::size_t position) {
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        auto range = runs_[i].range;
        // A position on a run's edge needs no split, so no empty run is made. Splitting 0 to 10 at
        // 4 gives 0 to 4 and 4 to 10.
        if (position <= range.location || position >= range.end())
            continue;
        Run tail = runs_[i];
        tail.range = {position, range.end() - position};
        runs_[i].range.length = position - range.location;
        runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
        return;
    }
}

void RichText::change(TextRange range, const std::function<void(TextAttributes&)>& apply) {
    // The inner min keeps the subtraction from going below zero. With a length of 10, location 8
    // and length 5 become length 2, and location 12 gives 0.
    range.length = std::min(range.length, length() - std::min(range.location, length()));
    if (range.length == 0)
        return;
    // Both splits come before the loop: for a run 0 to 10 and a range 3 to 7, just the middle
    // piece changes.
    splitAt(range.location);
    splitAt(range.end());
    for (auto& run : runs_)
        if (run.range.location >= range.location && run.range.end() <= range.end())
            apply(run.attributes);
}

void RichText::setForegroundColor(TextRange range, TextColor color) {
    change(range, [&](TextAttributes& attributes) { attributes.foregroundColor = color; });
}

void RichText::enumerateLink(
    const std::function<void(const std::optional<std::string>&, TextRange)>& visitor) const {
    // A copy again, so the visitor may call setters such as setUnderline, which can insert runs.
    auto runs = runs_;
    for (const auto& run : runs)
        visitor(run.attributes.link, run.range);
}

void RichText::setUnderline(TextRange range, bool underline) {
    change(range, [&](TextAttributes& attributes) { attributes.underline = underline; });
}

RichTextSystem& richTextSystem() {
    return facility<RichTextSystem>();
}

} // namespace platform
