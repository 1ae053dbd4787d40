#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace shell {

// The main bundle's resource "<name>.<extension>", looked up once for the installed system and
// kept, also when it is missing: a resource that appears later is not found in this run.
const std::optional<std::filesystem::path>& keptResource(const std::string& name,
                                                         const std::string& extension);

} // namespace shell
