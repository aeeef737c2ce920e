// A fresh directory for a test's files, removed with everything in it when the test ends
// (its write permission given back first).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veldan::testing {

class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }
  // The names in the directory, sorted.
  std::vector<std::string> Names() const;
  // Writes `bytes` to the file `name`; returns its path.
  std::string Write(std::string_view name, std::string_view bytes) const;
  // The whole file; "" when it cannot be read.
  std::string Read(std::string_view name) const;

 private:
  std::string path_;
};

}  // namespace veldan::testing
