// The sample skin's output files, byte for byte: their SHA-256 digests must equal the ones
// committed in tests/golden/sample-skin.sha256. Work on speed must not change a single output
// byte; a deliberate change of the output regenerates the file (from a copy of the sample skin
// after a run: cd web && LC_ALL=C sha256sum * > .../tests/golden/sample-skin.sha256).
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "support/run_program.h"
#include "support/sha256.h"
#include "support/skin_expectations.h"
#include "support/temp_dir.h"

namespace skinslice::test::app_golden_output_test {
namespace {

TEST(Sha256, MatchesKnownVectors) {
  const std::pair<std::string, const char*> vectors[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmno"
       "ijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      // Lengths around the padding boundary: the length field fits the last block or needs one more.
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
      {std::string(120, 'a'), "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& [message, digest] : vectors) {
    EXPECT_EQ(Sha256Hex(message), digest) << "message of " << message.size() << " bytes";
  }
  const std::vector<uint8_t> bytes = {'a', 'b', 'c'};
  EXPECT_EQ(Sha256Hex(bytes), Sha256Hex(std::string("abc")));
}

// name -> digest, from lines "digest  name" as sha256sum writes them.
std::map<std::string, std::string> ReadDigestList(const std::filesystem::path& file) {
  std::map<std::string, std::string> digests;
  std::istringstream lines(ReadText(file));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    EXPECT_TRUE(line.size() > 66 && line.substr(64, 2) == "  ") << "malformed line: " << line;
    if (line.size() > 66) digests[line.substr(66)] = line.substr(0, 64);
  }
  return digests;
}

std::string FormatDigestList(const std::map<std::string, std::string>& digests) {
  std::string text;
  for (const auto& [name, digest] : digests) text += digest + "  " + name + "\n";
  return text;
}

TEST(GoldenOutput, SampleSkinGivesTheCommittedFiles) {
  const std::filesystem::path golden = SourceDirectory() / "tests" / "golden" / "sample-skin.sha256";
  ASSERT_TRUE(std::filesystem::is_regular_file(golden)) << golden << " is missing";
  const std::map<std::string, std::string> expected = ReadDigestList(golden);
  ASSERT_EQ(expected.size(), 121u) << "the golden list must name every output file";

  TempDir skin;
  CopySampleSkin(skin.Path());
  const RunResult run = RunSkinslice(skin.Path());
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;

  std::map<std::string, std::string> actual;
  for (const auto& [name, bytes] : ReadOutputFiles(skin.Path())) actual[name] = Sha256Hex(bytes);
  EXPECT_EQ(actual, expected) << "The output changed. Only if that is intended, the new list is:\n"
                              << FormatDigestList(actual);
}

}  // namespace
}  // namespace skinslice::test::app_golden_output_test
