// The recently-used list reader on a list of 2,000 bookmarks (records, dates, applications;
// existence tests aside), beside GLib's own load of the same file with its free.
// "bench_recently_used --write-sample FILE" writes the list.
#include <benchmark/benchmark.h>
#include <cstring>
#include <fstream>
#include <glib.h>
#include <sstream>

#include "platform/files/file_contents.h"
#include "platform/linux/gio/xbel_recent_items.h"
#include "platform/linux/gio/xdg_desktop_entries.h"
#include "support/temp_dir.h"

namespace {

// Builds the same text on each call, since all values derive from the loop index and no clock or
// random source is read.
std::string sampleList() {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\"\n"
           "  xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
           "  xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    const char* apps[][2] = {{"org.gnome.TextEditor", "gnome-text-editor"},
                             {"Image Viewer", "eog"},
                             {"libreoffice-writer", "libreoffice"},
                             {"Files", "nautilus"}};
    for (int i = 0; i < 2000; ++i) {
        // The remainders keep the fields in range: i = 30 gives day 3, hour 6, minute 30, so
        // 2026-05-03T06:30.
        int day = 1 + i % 28;
        char date[40];
        std::snprintf(date, sizeof date, "2026-05-%02dT%02d:%02d:00.000000Z", day, i % 24, i % 60);
        bool folder = i % 10 == 0;
        // "%20" is a space in URL form and the folder number follows it directly: i = 123 gives
        // "Project%202/file-123.odt". Every tenth entry is a folder and drops the suffix.
        out << "  <bookmark href=\"file:///home/ann/Documents/Project%20" << i / 50 << "/file-" << i
            << (folder ? "" : ".odt") << "\" added=\"" << date << "\" modified=\"" << date
            << "\" visited=\"" << date
            << "\">\n    <info>\n      <metadata owner=\"http://freedesktop.org\">\n"
            << "        <mime:mime-type type=\""
            << (folder ? "inode/directory" : "application/vnd.oasis.opendocument.text") << "\"/>\n"
            << "        <bookmark:applications>\n";
        // Even entries name one application and odd ones two, wrapping around the table: i = 3
        // takes "Files", then "org.gnome.TextEditor".
        for (int a = 0; a < 1 + i % 2; ++a) {
            auto& app = apps[(i + a) % 4];
            // The command sits in single quotes, written as &apos; in the XML, so a reader has to
            // undo both layers to reach the program.
            out << "          <bookmark:application name=\"" << app[0] << "\" exec=\"&apos;"
                << app[1] << " %u&apos;\" modified=\"" << date << "\" count=\"" << 1 + i % 5
                << "\"/>\n";
        }
        out << "        </bookmark:applications>\n      </metadata>\n    </info>\n  </bookmark>\n";
    }
    out << "</xbel>\n";
    return out.str();
}

// folder must stay declared before file, whose initializer writes through it; members are
// initialized in declaration order.
struct Sample {
    TempDir folder;
    std::filesystem::path file = folder.write("recently-used.xbel", sampleList());
};

// The list is written on the first call only, so both benchmarks load the same file.
Sample& sample() {
    static Sample s;
    return s;
}

platform::linux_desktop::RecentlyUsedContext context() {
    platform::linux_desktop::RecentlyUsedContext c;
    c.readStart = std::chrono::system_clock::now();
    // None of these 200 names or programs occurs in the sample; they only lengthen the list to be
    // searched.
    for (int i = 0; i < 200; ++i)
        c.entries.push_back({"app" + std::to_string(i) + ".desktop", "App " + std::to_string(i),
                             "/usr/share/applications/app" + std::to_string(i) + ".desktop",
                             std::nullopt, "/usr/bin/app" + std::to_string(i)});
    c.entries.push_back({"org.gnome.TextEditor.desktop", "Text Editor", "/e.desktop", std::nullopt,
                         "/usr/bin/gnome-text-editor"});
    c.entries.push_back(
        {"eog.desktop", "Image Viewer", "/v.desktop", std::nullopt, "/usr/bin/eog"});
    // Fixed answers keep the file system out of the measurement.
    c.isLocal = [](const std::string&) { return true; };
    c.exists = [](const std::string&) { return true; };
    // "eog" becomes "/usr/bin/eog", the path in the Image Viewer entry above. "nautilus" gets a
    // path too, but no entry has it.
    c.resolveProgram = [](const std::string& program) { return "/usr/bin/" + program; };
    return c;
}

void ourReader(benchmark::State& state) {
    auto c = context();
    std::size_t items = 0;
    for (auto _ : state) {
        // Reading the file is timed along with parsing, because GLib's load below also starts from
        // the path.
        auto data = platform::readSmallRegularFile(sample().file, 16 << 20);
        auto reading = platform::linux_desktop::readRecentlyUsed(*data, c);
        items = reading.items.size();
        benchmark::DoNotOptimize(reading);
    }
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(ourReader)->Unit(benchmark::kMillisecond);

void glibLoad(benchmark::State& state) {
    for (auto _ : state) {
        // A new object for each pass keeps bookmarks from piling up, and freeing it inside the
        // loop counts the release.
        GBookmarkFile* bookmarks = g_bookmark_file_new();
        bool loaded = g_bookmark_file_load_from_file(bookmarks, sample().file.c_str(), nullptr);
        benchmark::DoNotOptimize(loaded);
        g_bookmark_file_free(bookmarks);
    }
}
BENCHMARK(glibLoad)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
