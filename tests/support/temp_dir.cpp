/*
 * Makes a uniquely named folder, writes files and folders below it, and removes the whole tree in
 * the destructor, after giving the owner back access to each folder.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "revela-test-XXXXXX").string();
    // mkdtemp replaces the X characters in the string itself, so the path is taken from it
    // afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

namespace {
// Tests may take permissions away; give them back, folder by folder, so that removal succeeds.
void restorePermissions(const std::filesystem::path& path) {
    std::error_code error;
    // symlink_status does not follow links, so a link to a folder elsewhere is left alone and its
    // target keeps its permissions.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(path, error)))
        return;
    // Comes before the listing, which needs read and search permission on this folder.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    for (auto& entry : std::filesystem::directory_iterator(path, error))
        restorePermissions(entry.path());
}
} // namespace

TempDir::~TempDir() {
    restorePermissions(path_);
    std::error_code error;
    // The error_code form reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(path_, error);
}

std::filesystem::path TempDir::write(const std::filesystem::path& relative,
                                     std::string_view contents) {
    auto full = path_ / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return full;
}

std::filesystem::path TempDir::mkdir(const std::filesystem::path& relative) {
    auto full = path_ / relative;
    std::filesystem::create_directories(full);
    return full;
}
