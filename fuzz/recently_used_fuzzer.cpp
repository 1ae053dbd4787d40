/*
 * Feeds the input to the recently-used reader and evaluates four metadata predicates on the
 * attributes of each item read, then gives the same bytes to the predicate parser. Results are
 * dropped, so a run fails only by crashing or by a sanitizer's report. The predicates and the
 * reading context are built on the first call and shared by later ones, which must leave them
 * unchanged.
 */
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/linux/gio/xbel_recent_items.h"

// A recently-used list as GLib reads it, its records selected by the recent-items queries and
// its applications matched to desktop entries. No file is looked at: everything outside /net
// counts as local and present.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform;
    static const std::array<MetadataPredicate, 4> predicates = [] {
        std::array<MetadataPredicate, 4> made;
        const char* texts[] = {
            "kMDItemLastUsedDate >= $time.now(-2592000)",
            "kMDItemLastUsedDate >= $time.now(-2592000) && kMDItemContentType == "
            "'com.apple.application-bundle'",
            "kMDItemLastUsedDate >= $time.now(-2592000) && kMDItemContentType == 'public.folder'",
            "kMDItemLastUsedDate >= $time.now(-2592000) && kMDItemContentType != "
            "'public.folder' && kMDItemContentType != 'com.apple.application-bundle'"};
        for (std::size_t i = 0; i < made.size(); ++i)
            made[i] = *MetadataPredicate::fromMetadataQueryString(texts[i]);
        return made;
    }();
    static const linux_desktop::RecentlyUsedContext context = [] {
        linux_desktop::RecentlyUsedContext c;
        // A fixed time, also used when the predicates are evaluated, keeps the 30-day window from
        // moving with the clock, so an input selects the same records on a later run.
        c.readStart = WallTime{std::chrono::sys_days{std::chrono::year{2026} / 6 / 1}};
        c.entries = {
            {"org.gnome.TextEditor.desktop", "Text Editor", "/usr/share/applications/e.desktop",
             "gnome-text-editor", "/usr/bin/gnome-text-editor"},
            {"viewer.desktop", "Viewer", "/usr/share/applications/v.desktop", std::nullopt,
             "/usr/bin/eog"},
        };
        c.isLocal = [](const std::string& path) { return !path.starts_with("/net/"); };
        c.exists = [](const std::string&) { return true; };
        // A bare name becomes a path in /usr/bin without a search: "eog" gives "/usr/bin/eog", the
        // program of the second entry.
        c.resolveProgram = [](const std::string& program) {
            return program.starts_with("/") ? program : "/usr/bin/" + program;
        };
        return c;
    }();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto reading = linux_desktop::readRecentlyUsed(bytes, context);
    for (auto& item : reading.items)
        for (auto& predicate : predicates)
            (void)predicate.evaluate(item.attributes, context.readStart);
    // The query language's parser takes the same bytes.
    (void)MetadataPredicate::fromMetadataQueryString(bytes);
    return 0;
}
