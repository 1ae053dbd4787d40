#pragma once

#include <filesystem>
#include <functional>
#include <span>

#include "platform/defaults/defaults_domain.h"

namespace platform {

// A domain stored as a binary property-list file. Each write replaces the file atomically: a
// temporary file in the same folder is written, flushed to disk and renamed over the old one,
// so a failed write leaves the previous file as it was. The first write also removes the
// temporaries that earlier writes, ended midway, left behind.
//
// Only a regular file of at most maximumFileSize is read; anything else reads as empty, with a
// log line that names the file and the reason. A file that is there but cannot be read (too
// large, a read error, not a property-list dictionary) is first renamed aside, so the next write
// replaces nothing. A file of which only some values cannot be read gives the others, and keeps
// a second name "<file>.unreadable" (numbered like the files set aside) from before the next
// write.
class FileDefaultsDomain : public DefaultsDomain {
public:
    // Writes all of the bytes to an open file; replaceable so tests can fail a write midway.
    using WriteAll =
        std::function<std::expected<void, Failure>(int fd, std::span<const std::uint8_t>)>;

    // Well above any real settings file; a larger one is set aside unread.
    static constexpr std::uintmax_t maximumFileSize = 64u << 20;

    explicit FileDefaultsDomain(std::filesystem::path path, WriteAll writeAll = {});

    const std::filesystem::path& path() const { return path_; }
    PlistValue read() override;
    std::expected<void, Failure> write(const PlistValue& dictionary) override;
    // Writes the value to "<file>.<key>.unreadable" beside the file, numbered ".2" and on when
    // that is taken, never over another file.
    std::expected<std::string, Failure> keepAside(std::string_view key,
                                                  const PlistValue& value) override;

    static std::expected<void, Failure> writeAllToFile(int fd, std::span<const std::uint8_t> bytes);

private:
    std::filesystem::path path_;
    WriteAll writeAll_;
    bool cleanedTemporaries_ = false;
    // The file read holds values that were left out: it gets a second name before a write
    // replaces it.
    bool keepBeforeWrite_ = false;
};

} // namespace platform
