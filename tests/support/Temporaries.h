#pragma once
// The temporary files a save leaves in a folder while it writes (named
// with the platform's temporary prefix): none may stay once a run ends.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/Files.h"

namespace support {

inline std::vector<std::string> Temporaries(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename().string().rfind(pc::kTemporaryPrefix, 0) == 0) found.push_back(e.path().string());
  return found;
}

}  // namespace support
