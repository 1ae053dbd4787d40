#pragma once

#include <optional>
#include <string>
#include <string_view>

// File-system path text with the platform's path-string semantics: "/" separates components,
// runs of "/" count as one, and a trailing "/" is not a component of its own.
namespace platform::path {

// "/tmp/scratch.tiff" → "scratch.tiff", "/tmp/" → "tmp", "/" → "/", "" → "".
std::string lastPathComponent(std::string_view path);
// "/tmp" + "a.txt" → "/tmp/a.txt", "/" + "a" → "/a", "" + "a" → "a"; runs of "/" become one and
// a trailing "/" is dropped (except for the root).
std::string appendingPathComponent(std::string_view path, std::string_view component);
// The parent path: "/tmp/a.txt" → "/tmp", "/tmp" → "/", "a" → "", "/" → "/".
std::string deletingLastPathComponent(std::string_view path);
// "/tmp/a.tiff" → "tiff"; none for "a", ".bashrc", "a." or "/".
std::string pathExtension(std::string_view path);
// "/tmp/a.tiff" → "/tmp/a", "/tmp/" → "/tmp", ".bashrc" stays.
std::string deletingPathExtension(std::string_view path);

// Percent-encodes every byte outside the characters allowed in a URL path (letters, digits and
// "-._~!$&'()*+,;=:@/"), with upper-case hexadecimal digits.
std::string addingPercentEncoding(std::string_view path);
// Decodes "%XX" sequences; none when a sequence is malformed or the result is not UTF-8.
std::optional<std::string> removingPercentEncoding(std::string_view text);

// The value of a hexadecimal digit, or -1.
int hexValue(char c);

} // namespace platform::path
