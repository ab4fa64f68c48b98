// Which file a path names: its device and inode, which stay with a file that is renamed and tell
// apart a file that was renamed over it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace qs {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// None when the path names nothing that can be queried.
std::optional<FileIdentity> file_identity(const std::filesystem::path& path);

}  // namespace qs
