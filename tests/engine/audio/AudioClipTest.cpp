/*
 * Checks how audio clips guard and export their samples, and how a bank keeps clips by name. Clips
 * are built in memory, written as WAV files to a scratch folder and examined there, one of them
 * byte by byte against the expected header fields and samples. Malformed clips must throw, while a
 * failed write or an unknown name must return a plain failure and leave a message in the captured
 * log.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/Log.h"

namespace shardshot {
namespace {

namespace fs = std::filesystem;

// Copying the bytes instead of casting the pointer lets the offset be unaligned. The host's byte
// order is used, which matches WAV's little-endian fields on a little-endian machine. All 4 bytes
// must lie within the string.
uint32_t U32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}
uint16_t U16(const std::string& bytes, size_t at) {
  uint16_t v = 0;
  std::memcpy(&v, bytes.data() + at, 2);
  return v;
}
int16_t I16(const std::string& bytes, size_t at) { return static_cast<int16_t>(U16(bytes, at)); }

TEST(AudioClipTest, RejectsMalformedSampleLayouts) {
  struct Case {
    int channels;
    size_t samples;
    const char* message;
  };
  const Case cases[] = {
      {0, 4, "audio clip 'bad': 0 channels (a clip has 1 or 2)"},
      {3, 6, "audio clip 'bad': 3 channels (a clip has 1 or 2)"},
      {2, 5, "audio clip 'bad': 5 samples do not make whole stereo frames"},
  };
  for (const Case& c : cases) {
    try {
      AudioClip clip("bad", c.channels, std::vector<float>(c.samples, 0.0f));
      ADD_FAILURE() << "accepted " << c.channels << " channels, " << c.samples << " samples";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  const AudioClip stereo("ok", 2, {0.1f, 0.2f, 0.3f, 0.4f});
  EXPECT_EQ(stereo.Frames(), 2u);
  EXPECT_FLOAT_EQ(stereo.Sample(1, 1), 0.4f);
  // A mono clip answers for channel 1 with its only channel.
  EXPECT_FLOAT_EQ(AudioClip("mono", 1, {0.5f}).Sample(0, 1), 0.5f);
}

class WavTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps runs side by side out of each other's folder, and leftovers under the
    // same id are cleared first.
    _dir = fs::temp_directory_path() / fmt::format("shardshot-wav-{}", getpid());
    fs::remove_all(_dir);
    fs::create_directories(_dir);
  }
  void TearDown() override { fs::remove_all(_dir); }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fs::path _dir;
};

TEST_F(WavTest, WritesPcmThatReadsBackAsTheClip) {
  const AudioClip clip("c", 2, {0.5f, -0.5f, 1.0f, -2.0f, 0.0f, 0.25f});
  ASSERT_TRUE(clip.WriteWav((_dir / "c.wav").string()));
  const std::string bytes = Read(_dir / "c.wav");
  ASSERT_EQ(bytes.size(), 44u + 6 * 2);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(U32(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(U16(bytes, 20), 1);  // PCM
  EXPECT_EQ(U16(bytes, 22), 2);  // channels
  EXPECT_EQ(U32(bytes, 24), 44100u);
  // 44100 frames of 2 channels at 2 bytes each make 176400 bytes a second.
  EXPECT_EQ(U32(bytes, 28), 44100u * 4);
  EXPECT_EQ(U16(bytes, 34), 16);
  EXPECT_EQ(bytes.substr(36, 4), "data");
  EXPECT_EQ(U32(bytes, 40), 12u);
  const int16_t expected[] = {16384, -16384, 32767, -32767, 0, 8192};  // out-of-range samples clamp
  // The tolerance of 1 leaves the rounding open: 0.5 * 32767 is 16383.5, which may be stored as
  // 16383 or 16384.
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(I16(bytes, 44 + i * 2), expected[i], 1) << "sample " << i;
}

TEST_F(WavTest, AnUnwritablePathIsReportedWithTheFileAndTheSound) {
  LogCapture log;
  Log::SetQuiet(true);
  const std::string path = (_dir / "missing" / "c.wav").string();
  EXPECT_FALSE(AudioClip("kill", 1, {0.1f}).WriteWav(path));
  Log::SetQuiet(false);
  EXPECT_TRUE(log.Contains(path + ": cannot open for writing the sound 'kill'"));
}

TEST_F(WavTest, TheBankWritesOneFilePerSound) {
  SoundBank bank;
  bank.Add(std::make_shared<AudioClip>("a", 1, std::vector<float>{0.1f}));
  bank.Add(std::make_shared<AudioClip>("b", 1, std::vector<float>{0.2f}));
  bank.Add(std::make_shared<AudioClip>("a", 1, std::vector<float>{0.3f, 0.3f}));  // replaces the first "a"
  EXPECT_EQ(bank.WriteWavs(_dir / "bank"), 2);
  // Two samples of 2 bytes after the 44-byte header make 48, so the later "a" was written; the
  // first would give 46.
  EXPECT_EQ(fs::file_size(_dir / "bank" / "a.wav"), 44u + 4);
  EXPECT_TRUE(fs::exists(_dir / "bank" / "b.wav"));
}

TEST(SoundBankTest, AnUnknownNameIsLoggedWithTheKnownOnes) {
  SoundBank bank;
  bank.Add(std::make_shared<AudioClip>("kill", 1, std::vector<float>{0.1f}));
  bank.Add(std::make_shared<AudioClip>("key", 1, std::vector<float>{0.1f}));
  LogCapture log;
  Log::SetQuiet(true);
  EXPECT_EQ(bank.Get("kil"), nullptr);
  Log::SetQuiet(false);
  // The known names are listed in sorted order, key before kill, although kill was added first.
  EXPECT_TRUE(log.Contains("Sound bank: no sound named 'kil' (known: key, kill)"));
  EXPECT_EQ(bank.Get("kill")->Name(), "kill");
}

}  // namespace
}  // namespace shardshot
