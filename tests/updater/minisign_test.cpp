#include "updater/minisign.h"

#include <gtest/gtest.h>

#include "update_fixture.h"

namespace qs {
namespace {

using namespace std::string_literals;

class Minisign : public testing::Test {
 protected:
  static void SetUpTestSuite() { material_ = new SigningMaterial(); }
  static void TearDownTestSuite() { delete material_; }

  MinisignKey key() const { return read_minisign_key(material_->public_key()).value(); }
  std::string package(const std::string& bytes) {
    const std::string path = dir_.file("package");
    EXPECT_TRUE(write_file_bytes(path, bytes));
    return path;
  }

  static SigningMaterial* material_;
  TempDir dir_;
};

SigningMaterial* Minisign::material_ = nullptr;

TEST_F(Minisign, VerifiesPrehashedAndLegacySignatures) {
  const std::string data = "the new program\0with every byte"s;
  for (const bool legacy : {false, true}) {
    const std::string signature = material_->sign(package(data), "quillstacks 1.15.0", legacy);
    EXPECT_EQ(std::string_view(signature).substr(signature.find('\n') + 1, 2), legacy ? "RW" : "RU");
    EXPECT_EQ(verify_minisign(key(), signature, data), "quillstacks 1.15.0") << legacy;
    EXPECT_EQ(verify_minisign(key(), signature, data + "!").error(),
              "The update package's signature does not verify against the packaged key.");
  }
}

TEST_F(Minisign, RefusesAnotherKeyAChangedTrustedCommentAndWhatIsNoSignature) {
  const std::string data = "package";
  std::string signature = material_->sign(package(data));

  TempDir other;
  ASSERT_EQ(run_program({"minisign", "-G", "-W", "-p", other.file("k.pub"), "-s", other.file("k.key")}), 0);
  const std::string foreign = material_->sign(package(data), "quillstacks 1.15.0", false, other.file("k.key").c_str());
  EXPECT_TRUE(verify_minisign(key(), foreign, data).error().starts_with("The update was signed with another key ("));

  std::string changed = signature;
  changed.replace(changed.find("quillstacks 1.15.0"), 11, "QUILLSTACKS");
  EXPECT_EQ(verify_minisign(key(), changed, data).error(), "The update signature's trusted comment does not verify.");

  for (const std::string& bad :
       {std::string(""), std::string("not a signature"), signature.substr(0, signature.rfind("trusted comment:"))}) {
    EXPECT_EQ(verify_minisign(key(), bad, data).error(), "The update's signature is not a minisign signature.");
  }
}

TEST(MinisignKey, ReadsThePackagedFormAndRefusesOthers) {
  // "Ed", the key id 1 to 8 and the key 9 to 40.
  const std::string line = "RWQBAgMEBQYHCAkKCwwNDg8QERITFBUWFxgZGhscHR4fICEiIyQlJico";
  const auto key = read_minisign_key(to_base64("untrusted comment: k\n" + line + "\n"));
  ASSERT_TRUE(key) << key.error();
  EXPECT_EQ(key->key_id[0], 1);
  EXPECT_EQ(key->key_id[7], 8);
  EXPECT_EQ(key->public_key[0], 9);
  EXPECT_EQ(key->public_key[31], 40);
  for (const std::string& bad : {std::string("%%%"), to_base64(line), to_base64("untrusted comment: k\nRWQB\n")}) {
    EXPECT_EQ(read_minisign_key(bad).error(), "The update key is not a minisign public key.");
  }
}

}  // namespace
}  // namespace qs
