#pragma once
// Whole files as bytes, for tests that compare what a tool or the store wrote with what they
// expect, or lay out a small content folder to run against.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace shardshot::test {

/// The file's bytes; empty when it cannot be read.
inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Replaces the file with `bytes`, making its folder first.
inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace shardshot::test
