/*
 * Compares the generated resource table with the fixture directory it was built from. The
 * directory is read again at run time and serves as the expected content: keys, sizes and
 * decompressed bytes must all agree. Further tests check that find() does no guessing of its own,
 * that the lookup chain works over the real table, and that the decompressor refuses data that
 * doesn't fit its stated size.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/resources/brotli_codec.hpp"
#include "core/resources/resource_lookup.hpp"

namespace crewdesk::host {
namespace generated {
// Declared outside the unnamed namespace, because inside it the name would have internal linkage
// and never link to the generated definition.
const ResourceTable& fixture_resource_table() noexcept;
}

namespace {

namespace fs = std::filesystem;

// Binary mode matters here, as both the length and the bytes are compared with the table.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The fixture tree as the generator should see it: every file not hidden, keyed by path.
std::map<std::string, std::string> create_fixture_files() {
  std::map<std::string, std::string> files;
  const fs::path root = CREWDESK_FIXTURE_WEB_DIR;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().filename().string().starts_with(".")) continue;
    files["/" + fs::relative(entry.path(), root).generic_string()] = read_file(entry.path());
  }
  return files;
}

TEST(GeneratedResourceTable, HoldsEveryFixtureFileWithItsBytes) {
  const ResourceTable& table = generated::fixture_resource_table();
  const auto files = create_fixture_files();
  // Guards against a wrong or empty directory, with which the loop below would check nothing and
  // pass.
  ASSERT_GE(files.size(), 8u);
  // Equal counts, together with finding every file below, rule out extra entries in the table.
  EXPECT_EQ(table.entries().size(), files.size());
  for (const auto& [key, bytes] : files) {
    SCOPED_TRACE(key);
    const ResourceEntry* entry = table.find(key);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->key, key);
    // The entry's size is that of the original file, not of the compressed data, and is what the
    // decompressor is told to expect.
    EXPECT_EQ(entry->size, bytes.size());
    auto decompressed = brotli_decompress(entry->compressed, entry->size);
    ASSERT_TRUE(decompressed.ok()) << decompressed.error();
    EXPECT_EQ(decompressed.value(), bytes);
  }
}

// Exact matching means that case, the leading slash and a trailing slash all matter. A directory
// such as "/docs" is no key, although the lookup chain resolves it, and the hidden "/.stamp" must
// have been left out.
TEST(GeneratedResourceTable, FindsNothingElse) {
  const ResourceTable& table = generated::fixture_resource_table();
  for (const char* key :
       {"/.stamp", "", "/", "index.html", "/INDEX.HTML", "/index.htm", "/index.html/",
        "/boot-splash/4.png", "/docs", "/assets/app.js.map", "/café.txt"}) {
    EXPECT_EQ(table.find(key), nullptr) << key;
  }
}

TEST(GeneratedResourceTable, ServesThroughTheLookupChain) {
  const ResourceTable& table = generated::fixture_resource_table();
  EXPECT_EQ(resolve_resource(table, "/")->entry->key, "/index.html");
  EXPECT_EQ(resolve_resource(table, "/boot-splash/%33.png")->entry->key, "/boot-splash/3.png");
  EXPECT_EQ(resolve_resource(table, "/docs/")->entry->key, "/docs/index.html");
  EXPECT_EQ(resolve_resource(table, "/assets/caf%C3%A9.txt")->entry->key,
            "/assets/caf\xC3\xA9.txt");
  EXPECT_TRUE(resolve_resource(table, "/airports")->fell_back);
}

TEST(BrotliCodec, RejectsCorruptData) {
  const ResourceEntry* entry = generated::fixture_resource_table().find("/index.html");
  ASSERT_NE(entry, nullptr);
  // The stated size must be exact: one byte too many fails just like one too few.
  EXPECT_FALSE(brotli_decompress(entry->compressed, entry->size + 1).ok());
  EXPECT_FALSE(brotli_decompress(entry->compressed, entry->size - 1).ok());
  // Half of the stream is cut off while the stated size stays correct, so this failure comes from
  // the data alone.
  std::string damaged(entry->compressed);
  damaged.resize(damaged.size() / 2);
  EXPECT_FALSE(brotli_decompress(damaged, entry->size).ok());
}

}  // namespace
}  // namespace crewdesk::host
