/*
 * Serves registered documents first and falls back to the file's bytes. Every read is recorded
 * before the lookup, so failed ones count too.
 */
#include "platform/sim/sim_rich_text.h"

#include "platform/files/file_contents.h"

namespace platform::sim {

std::expected<RichText, Failure> SimRichTextSystem::readHTML(const std::filesystem::path& file) {
    reads.push_back(file);
    if (auto it = documents.find(file); it != documents.end())
        return it->second;
    auto bytes = readFileContents(Url::fileURLWithPath(file.string()));
    if (!bytes)
        return std::unexpected(bytes.error());
    std::string text(bytes->begin(), bytes->end());
    // Taken before text is moved away; the single run covers this many bytes.
    auto length = text.size();
    return RichText(std::move(text), {{{0, length}, {}}});
}

double SimRichTextSystem::boundingHeight(const RichText&, double width) {
    measuredWidths.push_back(width);
    return textHeight;
}

} // namespace platform::sim
