// A scratch copy of the build's ready-to-fly folder for a test that runs the
// real programs: every file of fly/ linked into a folder of its own, so that
// what one run writes there (skyrig.cfg, joycal.cfg, screenshots) never
// reaches another test. The folder is removed afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace support {

class FlyFolder {
 public:
  explicit FlyFolder(const std::string& flyDir) {
    char pattern[] = "/tmp/skyrig-fly-XXXXXX";
    const char* made = mkdtemp(pattern);
    dir_ = made ? made : "";
    if (dir_.empty()) return;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(flyDir, ec)) {
      const std::string name = entry.path().filename().string();
      // A setup or calibration file someone flew with stays out.
      if (name == "skyrig.cfg" || name == "joycal.cfg") continue;
      std::filesystem::create_symlink(std::filesystem::absolute(entry.path()), path(name), ec);
    }
  }
  ~FlyFolder() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  FlyFolder(const FlyFolder&) = delete;
  FlyFolder& operator=(const FlyFolder&) = delete;

  const std::string& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

}  // namespace support
