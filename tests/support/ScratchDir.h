#pragma once
// A fresh, empty directory made the current one for the length of a test,
// so that archives and the temporary copies of Add land somewhere private.
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace support {

class ScratchDir {
 public:
  ScratchDir() {
    old_ = std::filesystem::current_path();
    char pattern[] = "scratchXXXXXX";
    dir_ = std::filesystem::absolute(::mkdtemp(pattern));
    std::filesystem::current_path(dir_);
  }
  ~ScratchDir() {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  // Names of everything in the directory.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename());
    return names;
  }

 private:
  std::filesystem::path old_, dir_;
};

}  // namespace support
