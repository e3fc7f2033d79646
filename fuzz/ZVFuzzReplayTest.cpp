// Replays every kept input of fuzz/corpus/TARGET/ through its fuzz target in
// the ordinary build, so that what a fuzzer once found stays fixed. A target
// stops the program when a property fails; the sanitizer build reports any
// memory fault of the replay as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/ZVFuzzTarget.h"

namespace {

namespace fs = std::filesystem;

struct KeptInput {
  std::string target;
  fs::path path;
};

// Names the input in test output, in place of its bytes.
void PrintTo(const KeptInput& input, std::ostream* out) {
  *out << input.path;
}

// Whether this program replays the inputs of `target` (ZV_FUZZ_REPLAYED,
// ","-separated); another replay program holds the others.
bool Replayed(const std::string& target) {
  const std::string names = std::string(",") + ZV_FUZZ_REPLAYED + ",";
  return names.find("," + target + ",") != std::string::npos;
}

std::vector<KeptInput> KeptInputs() {
  std::vector<KeptInput> inputs;
  for (const auto& folder : fs::directory_iterator(ZV_FUZZ_CORPUS_DIR)) {
    if (!folder.is_directory() || !Replayed(folder.path().filename())) continue;
    for (const auto& file : fs::directory_iterator(folder.path())) {
      if (file.is_regular_file()) inputs.push_back({folder.path().filename(), file.path()});
    }
  }
  std::sort(inputs.begin(), inputs.end(),
            [](const KeptInput& a, const KeptInput& b) { return a.path < b.path; });
  return inputs;
}

std::string TestName(const testing::TestParamInfo<KeptInput>& info) {
  std::string name = info.param.target + "_" + info.param.path.filename().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

class ZVFuzzReplayTest : public testing::TestWithParam<KeptInput> {};

TEST_P(ZVFuzzReplayTest, KeptInputPasses) {
  const KeptInput& input = GetParam();
  const auto target = zvfuzz::Targets().find(input.target);
  ASSERT_NE(target, zvfuzz::Targets().end()) << "no fuzz target " << input.target;
  std::ifstream in(input.path, std::ios::binary);
  ASSERT_TRUE(in) << input.path;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(target->second(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, ZVFuzzReplayTest, testing::ValuesIn(KeptInputs()), TestName);

TEST(ZVFuzzCorpusTest, EveryTargetKeepsInputs) {
  ASSERT_FALSE(zvfuzz::Targets().empty());
  // Each folder of kept inputs belongs to a target of this program or another.
  for (const auto& [name, entry] : zvfuzz::Targets()) EXPECT_TRUE(Replayed(name)) << name;
  for (const auto& [name, entry] : zvfuzz::Targets()) {
    const fs::path folder = fs::path(ZV_FUZZ_CORPUS_DIR) / name;
    EXPECT_TRUE(fs::is_directory(folder) && !fs::is_empty(folder)) << folder;
  }
}

}  // namespace
