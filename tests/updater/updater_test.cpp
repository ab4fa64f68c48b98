#include "updater/updater.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/unique_fd.h"
#include "test_support/scoped_env.h"
#include "update_fixture.h"

namespace qs {
namespace {

using std::chrono::milliseconds;

const SemVer kRunning{1, 14, 0, "", ""};

// One server and one set of keys for the whole suite; each test writes its own files.
class Updater : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    material_ = new SigningMaterial();
    root_ = new TempDir();
    server_ = new UpdateServer(*material_, root_->path().string());
  }
  static void TearDownTestSuite() {
    delete server_;
    delete root_;
    delete material_;
  }

  UpdaterConfig config(const std::string& feed_path) const {
    return UpdaterConfig{{server_->url(feed_path)}, material_->public_key(), material_->file("ca.pem")};
  }

  // Writes a file under the served folder and answers its path there.
  static std::string serve(const std::string& path, const std::string& bytes) {
    const std::filesystem::path file = root_->path() / path.substr(1);
    std::filesystem::create_directories(file.parent_path());
    EXPECT_TRUE(write_file_bytes(file.string(), bytes));
    return file.string();
  }

  static std::string feed(const std::string& version, const std::string& url, const std::string& signature) {
    return nlohmann::json{{"version", version},
                          {"notes", "Faster search."},
                          {"platforms", {{"linux-x86_64", {{"url", url}, {"signature", signature}}}}}}
        .dump();
  }

  // An update record as the check gives it, for a package served at `path`.
  AvailableUpdate update_at(const std::string& path, const std::string& signature) const {
    return AvailableUpdate{"1.15.0", "1.14.0", std::nullopt, server_->url(path), signature};
  }

  static SigningMaterial* material_;
  static TempDir* root_;
  static UpdateServer* server_;
};

SigningMaterial* Updater::material_ = nullptr;
TempDir* Updater::root_ = nullptr;
UpdateServer* Updater::server_ = nullptr;

struct Reports {
  std::vector<std::string> events;
  std::uint64_t bytes = 0;

  DownloadReceiver receiver() {
    return {[this](std::optional<std::uint64_t> length) {
              events.push_back("Started " + (length ? std::to_string(*length) : std::string("unknown")));
            },
            [this](std::uint64_t piece) {
              if (events.back() != "Progress") events.push_back("Progress");
              bytes += piece;
            },
            [this] { events.push_back("Finished"); }};
  }
};

TEST_F(Updater, FindsNoUpdateWhenTheFeedOffersNoNewerVersion) {
  for (const char* version : {"1.14.0", "1.13.9", "1.14.0+rebuilt", "1.14.0-rc.2"}) {
    serve("/current/updates/latest.json", feed(version, "https://example.invalid/q", "s"));
    const auto found = check_for_update(config("/current/updates/latest.json"), kRunning, milliseconds(15000));
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(*found, std::nullopt) << version;
  }
}

TEST_F(Updater, FindsANewerVersionWithItsNotes) {
  serve("/newer/updates/latest.json", feed("1.15.0", "https://example.invalid/q", "signature text"));
  const auto found = check_for_update(config("/newer/updates/latest.json"), kRunning, milliseconds(15000));
  ASSERT_TRUE(found) << found.error();
  ASSERT_TRUE(*found);
  EXPECT_EQ((*found)->version, "1.15.0");
  EXPECT_EQ((*found)->current_version, "1.14.0");
  EXPECT_EQ((*found)->body, "Faster search.");
  EXPECT_EQ((*found)->package_url, "https://example.invalid/q");
  EXPECT_EQ((*found)->signature, "signature text");
}

TEST_F(Updater, ACheckFailsWithAClearText) {
  serve("/html/updates/latest.json", "<html><body>Moved</body></html>");
  struct Case {
    UpdaterConfig config;
    milliseconds timeout;
    std::string error;
  };
  const std::string plain = "http://127.0.0.1:1/updates/latest.json";
  const Case cases[] = {
      {config("/html/updates/latest.json"), milliseconds(15000), "The update feed is not valid JSON."},
      {config("/missing/updates/latest.json"), milliseconds(15000),
       "The update server answered HTTP 404 for " + server_->url("/missing/updates/latest.json") + "."},
      {config("/stall/updates/latest.json"), milliseconds(700), "Fetching the update feed timed out after 700 ms."},
      {config("/endless/updates/latest.json"), milliseconds(15000), "The update feed is larger than 1 MiB."},
      {config("/redirect-http/html/updates/latest.json"), milliseconds(15000),
       "The update feed was redirected away from HTTPS."},
      {config("/not-http/html/updates/latest.json"), milliseconds(15000),
       "The update server's answer for " + server_->url("/not-http/html/updates/latest.json") + " is not HTTP."},
      {config("/huge-header/html/updates/latest.json"), milliseconds(15000),
       "The update server's answer for " + server_->url("/huge-header/html/updates/latest.json") +
           " has headers too large to read."},
      {UpdaterConfig{{plain}, material_->public_key(), ""}, milliseconds(15000),
       "The update feed is not at an HTTPS address: " + plain},
      {UpdaterConfig{{}, material_->public_key(), ""}, milliseconds(15000), "No update feed is configured."},
  };
  for (const Case& c : cases) {
    const auto found = check_for_update(c.config, kRunning, c.timeout);
    ASSERT_FALSE(found) << c.error;
    EXPECT_EQ(found.error(), c.error);
  }
}

TEST_F(Updater, TrustsOnlyTheConfiguredAuthorities) {
  serve("/trusted/updates/latest.json", feed("1.14.0", "https://example.invalid/q", "s"));
  UpdaterConfig system_store = config("/trusted/updates/latest.json");
  system_store.ca_file.clear();
  const auto found = check_for_update(system_store, kRunning, milliseconds(15000));
  ASSERT_FALSE(found);
  EXPECT_TRUE(found.error().starts_with("Could not fetch the update feed: SSL certificate problem")) << found.error();
}

TEST_F(Updater, DownloadsAndVerifiesAPackageWithAndWithoutItsLength) {
  const std::string package(3 * 1024 * 1024 + 17, 'q');
  const std::string signature = material_->sign(serve("/package/q-1.15.0", package));
  for (const char* path : {"/package/q-1.15.0", "/nolength/package/q-1.15.0"}) {
    Reports reports;
    const auto downloaded =
        download_update(config("/x"), update_at(path, signature), reports.receiver(), milliseconds(120000));
    ASSERT_TRUE(downloaded) << downloaded.error();
    EXPECT_EQ(*downloaded, package);
    const std::string length = std::string(path).starts_with("/nolength") ? "unknown" : std::to_string(package.size());
    EXPECT_EQ(reports.events, (std::vector<std::string>{"Started " + length, "Progress", "Finished"}));
    EXPECT_EQ(reports.bytes, package.size());
  }
}

TEST_F(Updater, ChecksAndDownloadsThroughTheProxyOfTheEnvironment) {
  const std::string package = "the proxied program";
  const std::string signature = material_->sign(serve("/proxied/q", package));
  serve("/proxied/updates/latest.json", feed("1.15.0", server_->url("/proxied/q"), signature));
  const ConnectProxy proxy;
  const ScopedEnv https_proxy("https_proxy", proxy.url());
  const ScopedEnv upper_https_proxy("HTTPS_PROXY", std::nullopt);
  const ScopedEnv no_proxy("no_proxy", std::nullopt);
  const ScopedEnv upper_no_proxy("NO_PROXY", std::nullopt);

  const auto found = check_for_update(config("/proxied/updates/latest.json"), kRunning, milliseconds(15000));
  ASSERT_TRUE(found) << found.error();
  ASSERT_TRUE(*found);
  Reports reports;
  const auto downloaded = download_update(config("/x"), **found, reports.receiver(), milliseconds(120000));
  ASSERT_TRUE(downloaded) << downloaded.error();
  EXPECT_EQ(*downloaded, package);
  EXPECT_EQ(reports.events,
            (std::vector<std::string>{"Started " + std::to_string(package.size()), "Progress", "Finished"}));
  // Both went through the tunnel, not around it.
  const std::string tunnel = "CONNECT " + server_->url("").substr(std::string("https://").size()) + "\n";
  EXPECT_EQ(proxy.tunnels(), tunnel + tunnel);
}

TEST_F(Updater, RefusesAPackageWhoseSignatureDoesNotVerifyAfterFetchingIt) {
  const std::string signature = material_->sign(serve("/signed/q", "the signed program"));
  serve("/signed/q", "another program");
  Reports reports;
  const auto downloaded =
      download_update(config("/x"), update_at("/signed/q", signature), reports.receiver(), milliseconds(120000));
  ASSERT_FALSE(downloaded);
  EXPECT_EQ(downloaded.error(), "The update package's signature does not verify against the packaged key.");
  EXPECT_EQ(reports.events.back(), "Finished");
}

TEST_F(Updater, RefusesAPackageNotSignedForTheOfferedVersion) {
  const std::string package = "a release";
  const std::string path = serve("/versions/q", package);
  struct Case {
    std::string trusted_comment;
    std::string error;
  };
  const Case cases[] = {
      {"quillstacks 1.14.0", "The update package is signed for version 1.14.0, not for the offered version 1.15.0."},
      {"quillstacks 1.16.0", "The update package is signed for version 1.16.0, not for the offered version 1.15.0."},
      {"quillstacks 1.15.0+rebuilt",
       "The update package is signed for version 1.15.0+rebuilt, not for the offered version 1.15.0."},
      {"quillstacks 1.15.0 ", "The update package is signed for no version, not for the offered version 1.15.0."},
      {"quillstacks-1.15.0", "The update package is signed for no version, not for the offered version 1.15.0."},
      {"timestamp:1700000000\tfile:quillstacks\thashed",
       "The update package is signed for no version, not for the offered version 1.15.0."},
  };
  for (const Case& c : cases) {
    Reports reports;
    const auto downloaded =
        download_update(config("/x"), update_at("/versions/q", material_->sign(path, c.trusted_comment)),
                        reports.receiver(), milliseconds(120000));
    ASSERT_FALSE(downloaded) << c.trusted_comment;
    EXPECT_EQ(downloaded.error(), c.error);
    EXPECT_EQ(reports.events.back(), "Finished");
  }
  Reports reports;
  EXPECT_EQ(download_update(config("/x"), update_at("/versions/q", material_->sign(path, "quillstacks 1.15.0")),
                            reports.receiver(), milliseconds(120000)),
            package);
}

TEST_F(Updater, ADownloadFailsWithAClearText) {
  const std::string signature = material_->sign(serve("/refused/q", "program"));
  struct Case {
    const char* path;
    milliseconds timeout;
    std::string error;
  };
  const Case cases[] = {
      {"/huge/refused/q", milliseconds(120000), "The update package is larger than 256 MiB."},
      {"/stall/refused/q", milliseconds(700), "Fetching the update package timed out after 700 ms."},
      {"/redirect-http/refused/q", milliseconds(120000), "The update package was redirected away from HTTPS."},
  };
  for (const Case& c : cases) {
    Reports reports;
    const auto downloaded = download_update(config("/x"), update_at(c.path, signature), reports.receiver(), c.timeout);
    ASSERT_FALSE(downloaded) << c.path;
    EXPECT_EQ(downloaded.error(), c.error);
    EXPECT_TRUE(std::ranges::find(reports.events, "Finished") == reports.events.end()) << c.path;
  }
  AvailableUpdate plain = update_at("/refused/q", signature);
  plain.package_url = "http://127.0.0.1:1/q";
  Reports reports;
  EXPECT_EQ(download_update(config("/x"), plain, reports.receiver(), milliseconds(1000)).error(),
            "The update package is not at an HTTPS address: http://127.0.0.1:1/q");
}

// A program of this system: the start of this test's own program file is enough to tell.
std::string program_bytes(std::string_view tail) {
  std::string bytes(4096, '\0');
  std::ifstream("/proc/self/exe", std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes + std::string(tail);
}

std::vector<std::string> names_in(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
  std::ranges::sort(names);
  return names;
}

bool is_held(const std::filesystem::path& path) {
  const UniqueFd other(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  return other.get() >= 0 && flock(other.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

TEST(StageUpdate, WritesTheHeldPackageBesideTheProgramWithItsModeAndRenamesItOver) {
  TempDir dir;
  const std::string program = dir.file("quillstacks");
  ASSERT_TRUE(write_file_bytes(program, program_bytes("old")));
  ASSERT_EQ(chmod(program.c_str(), 0751), 0);

  auto staged = stage_update(program, program_bytes("new"));
  ASSERT_TRUE(staged) << staged.error();
  const std::string name = staged->path.filename();
  EXPECT_TRUE(name.starts_with(".quillstacks.update-")) << name;
  EXPECT_EQ(name.size(), std::string(".quillstacks.update-").size() + 6);
  EXPECT_EQ(staged->path.parent_path(), dir.path());
  EXPECT_EQ(program_of_update_file(staged->path), std::filesystem::path(program));
  EXPECT_EQ(read_file_bytes(staged->path), program_bytes("new"));
  EXPECT_EQ(read_file_bytes(program), program_bytes("old"));
  EXPECT_TRUE(is_held(staged->path));
  struct stat written {};
  ASSERT_EQ(stat(staged->path.c_str(), &written), 0);
  EXPECT_EQ(written.st_mode & 07777, 0751u);

  ASSERT_TRUE(put_update_in_place(*staged, program));
  EXPECT_EQ(read_file_bytes(program), program_bytes("new"));
  struct stat after {};
  ASSERT_EQ(stat(program.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, written.st_ino);
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"quillstacks"});
}

// The test program's first bytes with each of its segments of the type `from` changed as given.
std::string with_segments(std::string bytes, std::uint32_t from, std::function<void(Elf64_Phdr&)> change) {
  Elf64_Ehdr header{};
  std::memcpy(&header, bytes.data(), sizeof header);
  for (std::size_t index = 0; index < header.e_phnum; ++index) {
    char* at = bytes.data() + header.e_phoff + index * header.e_phentsize;
    Elf64_Phdr segment{};
    std::memcpy(&segment, at, sizeof segment);
    if (segment.p_type != from) continue;
    change(segment);
    std::memcpy(at, &segment, sizeof segment);
  }
  return bytes;
}

std::string without_interpreter(std::string bytes) {
  return with_segments(std::move(bytes), PT_INTERP, [](Elf64_Phdr& segment) { segment.p_type = PT_NULL; });
}

// Without an interpreter, and its dynamic section (put after the first bytes) says whether it is a
// position-independent executable.
std::string static_position_independent(bool executable) {
  const std::string head = program_bytes("");
  std::string bytes = with_segments(without_interpreter(head), PT_DYNAMIC, [&](Elf64_Phdr& segment) {
    segment.p_offset = head.size();
    segment.p_filesz = 3 * sizeof(Elf64_Dyn);
  });
  const Elf64_Dyn entries[] = {{DT_DEBUG, {0}},
                               {DT_FLAGS_1, {executable ? Elf64_Xword{DF_1_PIE | DF_1_NOW} : Elf64_Xword{DF_1_NOW}}},
                               {DT_NULL, {0}}};
  bytes.append(reinterpret_cast<const char*>(entries), sizeof entries);
  return bytes;
}

std::string patched(std::string bytes, std::size_t at, char value) {
  bytes[at] = value;
  return bytes;
}

// A shared library of this system, as this test has it loaded.
std::string shared_library_bytes() {
  Dl_info info{};
  EXPECT_NE(dladdr(reinterpret_cast<void*>(&sodium_init), &info), 0);
  return read_file_bytes(info.dli_fname).value_or("");
}

TEST(StageUpdate, TakesOnlyAnExecutableOfThisSystem) {
  const std::string no_program = "The update package is not a program for this system.";
  const std::string no_executable = "The update package is a shared library or an object file, not a program.";
  struct Case {
    std::string name, package;
    std::optional<std::string> refusal;
  };
  const Case cases[] = {
      {"position-independent with an interpreter", program_bytes("new"), std::nullopt},
      {"fixed addresses with an interpreter", patched(program_bytes(""), 16, ET_EXEC), std::nullopt},
      {"static", patched(without_interpreter(program_bytes("")), 16, ET_EXEC), std::nullopt},
      {"static position-independent", static_position_independent(true), std::nullopt},
      {"script", "#!/bin/sh\necho a signed release that is no program\n", no_program},
      {"empty", "", no_program},
      {"cut short", program_bytes("").substr(0, 19), no_program},
      {"32 bits", patched(program_bytes(""), EI_CLASS, ELFCLASS32), no_program},
      {"other byte order", patched(program_bytes(""), EI_DATA, ELFDATA2MSB), no_program},
      // The machine, in the file's byte order.
      {"other machine", patched(program_bytes(""), 18, static_cast<char>(EM_AARCH64)), no_program},
      {"no ELF", patched(program_bytes(""), 1, 'X'), no_program},
      {"core dump", patched(program_bytes(""), 16, ET_CORE), no_program},
      {"object file", patched(program_bytes(""), 16, ET_REL), no_executable},
      {"library without an interpreter", without_interpreter(program_bytes("")), no_executable},
      {"library marked but not executable", static_position_independent(false), no_executable},
      {"shared library of the system", shared_library_bytes(), no_executable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string program = dir.file("quillstacks");
    ASSERT_TRUE(write_file_bytes(program, program_bytes("old")));
    const auto staged = stage_update(program, c.package);
    if (c.refusal) {
      ASSERT_FALSE(staged);
      EXPECT_EQ(staged.error(), *c.refusal);
      EXPECT_EQ(names_in(dir), std::vector<std::string>{"quillstacks"});
    } else {
      ASSERT_TRUE(staged) << staged.error();
      EXPECT_EQ(read_file_bytes(staged->path), c.package);
    }
    EXPECT_EQ(read_file_bytes(program), program_bytes("old"));
  }
}

TEST(StageUpdate, LeavesEverythingAsItWasWhenItCannotWrite) {
  TempDir dir;
  const auto missing = stage_update(dir.file("quillstacks"), program_bytes("new"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            "Could not install the update in " + dir.path().string() + ": No such file or directory (os error 2)");

  std::filesystem::create_directory(dir.path() / "program");
  const auto folder = stage_update(dir.file("program"), program_bytes("new"));
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error(),
            "Could not install the update in " + dir.path().string() + ": Is a directory (os error 21)");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"program"});
}

TEST(StageUpdate, KnowsTheProgramOfAnUpdateFileByItsName) {
  EXPECT_EQ(program_of_update_file("/d/.quillstacks.update-Ab12Cz"), std::filesystem::path("/d/quillstacks"));
  EXPECT_EQ(program_of_update_file("/d/.q.update-000000"), std::filesystem::path("/d/q"));
  for (const char* name :
       {"/d/quillstacks.update-Ab12Cz", "/d/.quillstacks.update-Ab12C", "/d/.quillstacks.update-Ab12Cz9",
        "/d/.quillstacks.update-Ab-2Cz", "/d/..update-Ab12Cz", "/d/.quillstacks.install"}) {
    EXPECT_EQ(program_of_update_file(name), std::nullopt) << name;
  }
}

}  // namespace
}  // namespace qs
