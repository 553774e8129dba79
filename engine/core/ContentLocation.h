#pragma once
// Where the content folder is when the command line names none. It is found from the running
// executable's own location, never the working folder, so the game and the tests run the same
// from any working folder, any build folder and any install prefix.
#include <filesystem>
#include <vector>

namespace shardshot {

/// The folders looked at, in order, for a program living in `exeDir`: a content folder beside
/// it (an unpacked archive), the installed one beside its bin folder (../share/shardshot/content
/// in the usual layout), then the content folder of the source tree the program was built from.
std::vector<std::filesystem::path> ContentDirCandidates(const std::filesystem::path& exeDir);
/// The first of those candidates that is a folder; the source tree's when none is, so that
/// faults still name a place.
std::filesystem::path FindContentDir(const std::filesystem::path& exeDir);
/// FindContentDir for the running executable: the game's default and the tests' content.
std::filesystem::path DefaultContentDir();

}  // namespace shardshot
