#pragma once

#include <filesystem>

// A fresh temporary folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes a file (making its folders) and returns its path.
    std::filesystem::path write(const std::filesystem::path& relative, std::string_view contents);
    std::filesystem::path mkdir(const std::filesystem::path& relative);

private:
    std::filesystem::path path_;
};
