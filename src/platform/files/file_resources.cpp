/*
 * Finds the names to show for a file and for the volume that holds it. resourceValues examines the
 * file, picks its name, then hands the canonical path to volumeName. That reads the mount table
 * anew on each call, has parseMountInfo split it and mountHolding choose an entry, and asks
 * deviceLabel for the label of the entry's source. A file that cannot be examined is a failure,
 * while an unknown volume only leaves its one value empty.
 */
#include "platform/files/file_resources.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <system_error>

#include "platform/desktop/desktop_entries.h"
#include "platform/files/file_system_path.h"
#include "platform/system.h"
#include "platform/text/path_text.h"
#include "platform/text/text.h"

namespace platform {

namespace {

// Mount points in the table escape space, tab, newline and backslash as "\ooo".
std::string unescapeOctal(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs three digits from 0 to 7 after the backslash; anything else is copied as
        // it stands. For "\040" the digits give 0 << 6 | 4 << 3 | 0 = 32, a space.
        if (text[i] == '\\' && i + 3 < text.size()) {
            auto digits = text.substr(i + 1, 3);
            bool octal = true;
            for (char c : digits)
                octal = octal && c >= '0' && c <= '7';
            if (octal) {
                out.push_back(static_cast<char>(((digits[0] - '0') << 6) |
                                                ((digits[1] - '0') << 3) | (digits[2] - '0')));
                // Together with the loop's own step this passes all four characters of the escape.
                i += 3;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// Label links escape unsafe characters as "\xHH".
std::string unescapeHex(std::string_view text) {
    auto hex = path::hexValue;
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length is tested before the characters are read, so an escape cut off at the end is
        // copied unchanged. "\x20" gives 2 * 16 + 0 = 32, a space.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && hex(text[i + 2]) >= 0 &&
            hex(text[i + 3]) >= 0) {
            out.push_back(static_cast<char>(hex(text[i + 2]) * 16 + hex(text[i + 3])));
            i += 3;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

// Compares whole path components: "/mnt/a" holds "/mnt/a" and "/mnt/a/x" but not "/mnt/ab", where
// the character after the prefix is no slash.
bool isWithin(std::string_view path, std::string_view mountPoint) {
    // The root needs its own case because its slash is already part of the prefix: in "/home" the
    // character after it is "h".
    if (mountPoint == "/")
        return path.starts_with("/");
    return path.starts_with(mountPoint) &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

// Follows links to the real path. An empty string stands for any error, such as a path that does
// not exist, so callers must test for it before they compare results.
std::string canonical(const std::string& path) {
    std::error_code error;
    auto result = std::filesystem::canonical(path, error);
    return error ? std::string() : result.string();
}

} // namespace

std::expected<FileResourceValues, Failure> fileResourceValues(const Url& fileURL) {
    return facility<FileResources>().resourceValues(fileURL);
}

std::vector<MountEntry> parseMountInfo(std::string_view text) {
    std::vector<MountEntry> entries;
    while (!text.empty()) {
        auto newline = text.find('\n');
        auto line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        std::vector<std::string_view> fields;
        while (!line.empty()) {
            auto space = line.find(' ');
            // Runs of spaces give no empty fields, which keeps the positions used below in step.
            if (space != 0)
                fields.push_back(line.substr(0, space));
            line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        }
        // id parent major:minor root mount-point options [optional...] - type source options
        std::size_t separator = 6;
        // The number of optional fields varies, so the "-" has to be searched for; what follows is
        // counted from it.
        while (separator < fields.size() && fields[separator] != "-")
            ++separator;
        // Skips a line without the "-" or without a type and source after it. As the separator is
        // at least 6, a line that passes has nine fields or more, so the fixed positions below
        // exist.
        if (fields.size() < 5 || separator + 2 >= fields.size())
            continue;
        // Fields are split before they are unescaped, since an unescaped space would break the
        // split. From "36 35 98:0 / /mnt/a\040b rw - ext4 /dev/sda1 ro" come the mount point
        // "/mnt/a b", the source "/dev/sda1", the type "ext4" and the options "rw,ro".
        std::string options = unescapeOctal(fields[5]);
        if (separator + 3 < fields.size())
            options += "," + unescapeOctal(fields[separator + 3]);
        entries.push_back({unescapeOctal(fields[4]), unescapeOctal(fields[separator + 2]),
                           unescapeOctal(fields[separator + 1]), std::move(options)});
    }
    return entries;
}

// The result points into the table, so it is valid only while the table lives unchanged.
const MountEntry* mountHolding(const std::vector<MountEntry>& table, std::string_view path) {
    const MountEntry* best = nullptr;
    // A later mount on the same point covers the earlier one.
    for (const auto& entry : table)
        if (isWithin(path, entry.mountPoint) &&
            (!best || entry.mountPoint.size() >= best->mountPoint.size()))
            best = &entry;
    return best;
}

bool MountEntry::hasOption(std::string_view option) const {
    std::string_view rest = options;
    while (!rest.empty()) {
        auto comma = rest.find(',');
        auto item = rest.substr(0, comma);
        // The character after the name must be "=", so in "rw,uid=1000" the option "uid" is found
        // but "ui" is not.
        if (item == option ||
            (item.starts_with(option) && item.size() > option.size() && item[option.size()] == '='))
            return true;
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return false;
}

MountTableFileResources::MountTableFileResources(std::string mountInfoPath, std::string labelFolder)
    : mountInfoPath_(std::move(mountInfoPath)), labelFolder_(std::move(labelFolder)) {}

std::expected<FileResourceValues, Failure>
MountTableFileResources::resourceValues(const Url& fileURL) {
    if (!fileURL.isFileURL())
        return std::unexpected(Failure::cocoa(cocoa::fileReadUnknown, {}));
    auto path = fileSystemPath(fileURL);
    struct stat info;
    // stat follows links, so a link is judged by what it leads to, while the name below still
    // comes from the path as given.
    if (stat(path.c_str(), &info) != 0)
        return std::unexpected(Failure::cocoa(
            errno == ENOENT ? cocoa::fileReadNoSuchFile : cocoa::fileReadUnknown, {}));

    FileResourceValues values;
    auto name = path::lastPathComponent(path);
    // The extension is compared in lower case, so a folder "Tool.APP" is shown as "Tool". A plain
    // file with that extension keeps its full name.
    if (S_ISDIR(info.st_mode) && text::lower(path::pathExtension(name)) == "app")
        name = path::deletingPathExtension(name);
    values.localizedName = text::lossyUtf8(name);
    if (S_ISREG(info.st_mode))
        if (auto shown = desktopEntryShownName(path))
            values.localizedName = std::move(*shown);
    // Mount points are real paths, and a link may lead to another volume, so the links must be
    // resolved before the lookup.
    values.volumeLocalizedName = volumeName(canonical(path));
    return values;
}

std::optional<std::string> MountTableFileResources::volumeName(const std::string& path) const {
    if (mountInfoPath_.empty() || path.empty())
        return std::nullopt;
    std::ifstream in(mountInfoPath_, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream contents;
    contents << in.rdbuf();
    auto table = parseMountInfo(contents.str());
    // The entry found lies in the local table, which must stay alive until the end of the method.
    auto* best = mountHolding(table, path);
    if (!best)
        return std::nullopt;
    // A label takes precedence over the folder name, and it is tried before the root check, so a
    // labelled root volume has a name too.
    if (auto label = deviceLabel(best->source, labelFolder_))
        return label;
    if (best->mountPoint == "/")
        return std::nullopt;
    return path::lastPathComponent(best->mountPoint);
}

std::optional<std::string> deviceLabel(const std::string& source, const std::string& labelFolder) {
    if (labelFolder.empty() || !source.starts_with("/"))
        return std::nullopt;
    auto device = canonical(source);
    // Without this check an unresolved source would match a dangling link in the label folder, as
    // both give an empty string.
    if (device.empty())
        return std::nullopt;
    // With the error argument, a label folder that cannot be opened gives an empty walk instead of
    // an exception.
    std::error_code error;
    for (auto& link : std::filesystem::directory_iterator(labelFolder, error)) {
        if (canonical(link.path().string()) == device) {
            auto label = unescapeHex(link.path().filename().string());
            if (!label.empty())
                return label;
        }
    }
    return std::nullopt;
}

} // namespace platform
