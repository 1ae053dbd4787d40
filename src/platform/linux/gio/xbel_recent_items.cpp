#include "platform/linux/gio/xbel_recent_items.h"

#include <algorithm>
#include <array>
#include <glib.h>
#include <map>
#include <optional>

namespace platform::linux_desktop {

namespace {

// A GLib date as a wall-clock time; none when absent, beyond the clock's years, or not before
// the read began.
std::optional<WallTime> usableDate(GDateTime* date, WallTime readStart) {
    if (!date)
        return std::nullopt;
    // GLib's years end at 9999, well within the microseconds an int64 counts.
    auto time = wallTimeFromUnixMicroseconds(g_date_time_to_unix(date) * 1000000 +
                                             g_date_time_get_microsecond(date));
    if (!time || *time >= readStart)
        return std::nullopt;
    return time;
}

void keepLatest(std::optional<WallTime>& latest, std::optional<WallTime> date) {
    if (date && (!latest || *date > *latest))
        latest = date;
}

// The local path of a file URI of this host; none for other URIs and hosts.
std::optional<std::string> localPath(const char* uri) {
    gchar* hostname = nullptr;
    gchar* path = g_filename_from_uri(uri, &hostname, nullptr);
    bool local = path && (!hostname || g_strcmp0(hostname, "localhost") == 0);
    std::optional<std::string> result;
    if (local && path[0] == '/')
        result = path;
    g_free(hostname);
    g_free(path);
    return result;
}

// The program of an application's recorded command line; none when the line does not parse.
std::optional<std::string> recordedProgram(const char* exec) {
    if (!exec)
        return std::nullopt;
    gint argc = 0;
    gchar** argv = nullptr;
    if (!g_shell_parse_argv(exec, &argc, &argv, nullptr))
        return std::nullopt;
    std::optional<std::string> program;
    if (argc > 0 && argv[0][0] != '\0')
        program = argv[0];
    g_strfreev(argv);
    return program;
}

// Whether shell parsing takes the text as it is.
bool shellLiteral(std::string_view text) {
    static constexpr auto special = [] {
        std::array<bool, 256> table{};
        for (unsigned char c : std::string_view(" \t\n'\"\\$`#;&|<>()*?[]~{}!"))
            table[c] = true;
        return table;
    }();
    return !text.empty() &&
           std::none_of(text.begin(), text.end(), [](unsigned char c) { return special[c]; });
}

// GLib expands a recorded command line by putting the bookmark's URI (or its path) where the
// line has %u (or %f). With them put back, the command lines of one application on many
// bookmarks are one text, whose program is found once. Only a text that shell parsing takes as it
// is (see shellLiteral) is put back, so the text parses as the line would. The result goes to
// line, whose storage serves one call after another.
void recordedCommand(std::string& line, std::string_view exec, std::string_view literalUri,
                     std::string_view literalPath) {
    line.assign(exec);
    auto putBack = [&line](std::string_view text, std::string_view code) {
        if (text.empty())
            return;
        for (auto at = line.find(text); at != std::string::npos;
             at = line.find(text, at + code.size()))
            line.replace(at, text.size(), code);
    };
    putBack(literalUri, "%u");
    putBack(literalPath, "%f");
}

MetadataItem item(std::string path, std::string contentType, WallTime lastUsed) {
    static_assert(metadataItemContentTypeKey < metadataItemLastUsedDateKey &&
                  metadataItemLastUsedDateKey < metadataItemPathKey);
    MetadataItem result;
    // In key order, each at the end, where the hint spares a search.
    auto& attributes = result.attributes;
    attributes.emplace_hint(attributes.end(), metadataItemContentTypeKey, std::move(contentType));
    attributes.emplace_hint(attributes.end(), metadataItemLastUsedDateKey, lastUsed);
    attributes.emplace_hint(attributes.end(), metadataItemPathKey, std::move(path));
    return result;
}

} // namespace

std::string recentContentType(std::string_view mimeType) {
    if (mimeType == "inode/directory")
        return std::string(metadataFolderContentType);
    if (mimeType == "application/x-desktop")
        return std::string(metadataApplicationContentType);
    if (mimeType.empty())
        return "application/octet-stream";
    return std::string(mimeType);
}

RecentlyUsedReading readRecentlyUsed(std::string_view data, const RecentlyUsedContext& context) {
    RecentlyUsedReading reading;
    GBookmarkFile* bookmarks = g_bookmark_file_new();
    GError* error = nullptr;
    if (!g_bookmark_file_load_from_data(bookmarks, data.data(), data.size(), &error)) {
        reading.failure = error ? error->message : "unreadable";
        g_clear_error(&error);
        g_bookmark_file_free(bookmarks);
        return reading;
    }
    reading.accepted = true;
    // The newest stamp of each matched application, by its entry's file.
    struct Application {
        WallTime date;
        bool listed = false; // its entry's file is one of the items
    };
    std::map<std::string, Application, std::less<>> applications;
    RecordedApplicationIndex index(context.entries);
    // Lists record few command lines many times: each is parsed and looked up once.
    std::map<std::string, const DesktopEntry*, std::less<>> commands;
    std::string command;
    auto matchProgram = [&](const char* line) {
        auto program = recordedProgram(line);
        if (!program)
            return static_cast<const DesktopEntry*>(nullptr);
        return index.byProgram(context.resolveProgram ? context.resolveProgram(*program)
                                                      : *program);
    };
    gsize count = 0;
    gchar** uris = g_bookmark_file_get_uris(bookmarks, &count);
    reading.items.reserve(count);
    for (gsize i = 0; i < count; ++i) {
        const char* uri = uris[i];
        if (g_bookmark_file_get_is_private(bookmarks, uri, nullptr))
            continue;
        auto path = localPath(uri);
        if (!path || !context.isLocal || !context.isLocal(*path) || !context.exists ||
            !context.exists(*path))
            continue;
        std::optional<WallTime> lastUsed;
        keepLatest(lastUsed,
                   usableDate(g_bookmark_file_get_modified_date_time(bookmarks, uri, nullptr),
                              context.readStart));
        keepLatest(lastUsed,
                   usableDate(g_bookmark_file_get_visited_date_time(bookmarks, uri, nullptr),
                              context.readStart));
        // The URI and the path as put back into command lines; found once a bookmark.
        std::optional<std::pair<std::string_view, std::string_view>> literals;
        gsize appCount = 0;
        gchar** names = g_bookmark_file_get_applications(bookmarks, uri, &appCount, nullptr);
        for (gsize a = 0; a < appCount; ++a) {
            // The command line is expanded only when the name matches no entry.
            auto* entry = index.byName(names[a]);
            gchar* exec = nullptr;
            GDateTime* stamp = nullptr;
            if (!g_bookmark_file_get_application_info(
                    bookmarks, uri, names[a], entry ? nullptr : &exec, nullptr, &stamp, nullptr))
                continue;
            auto date = usableDate(stamp, context.readStart);
            keepLatest(lastUsed, date);
            if (exec) {
                if (!literals) {
                    std::string_view uriText = uri;
                    literals.emplace(shellLiteral(uriText) ? uriText : std::string_view(),
                                     shellLiteral(*path) ? std::string_view(*path)
                                                         : std::string_view());
                }
                recordedCommand(command, exec, literals->first, literals->second);
                g_free(exec);
                auto known = commands.find(command);
                if (known == commands.end())
                    known = commands.emplace(command, matchProgram(command.c_str())).first;
                entry = known->second;
            }
            if (entry && date) {
                auto [it, inserted] = applications.try_emplace(entry->file, Application{*date});
                if (!inserted && *date > it->second.date)
                    it->second.date = *date;
            }
        }
        g_strfreev(names);
        if (!lastUsed)
            continue;
        gchar* mime = g_bookmark_file_get_mime_type(bookmarks, uri, nullptr);
        reading.items.push_back(
            item(std::move(*path), recentContentType(mime ? mime : ""), *lastUsed));
        g_free(mime);
    }
    g_strfreev(uris);
    g_bookmark_file_free(bookmarks);
    // A desktop entry that was itself bookmarked is one application, at its latest date: its
    // first item stands for it. One pass over the items serves every application.
    if (!applications.empty())
        for (auto& listed : reading.items) {
            auto& attributes = listed.attributes;
            auto application = applications.find(
                std::get<std::string>(attributes.find(metadataItemPathKey)->second));
            if (application == applications.end() || application->second.listed)
                continue;
            application->second.listed = true;
            auto& listedDate =
                std::get<WallTime>(attributes.find(metadataItemLastUsedDateKey)->second);
            listedDate = std::max(listedDate, application->second.date);
            attributes.find(metadataItemContentTypeKey)->second =
                std::string(metadataApplicationContentType);
        }
    for (auto& [file, application] : applications)
        if (!application.listed)
            reading.items.push_back(
                item(file, std::string(metadataApplicationContentType), application.date));
    return reading;
}

} // namespace platform::linux_desktop
