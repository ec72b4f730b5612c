/*
 * Pins down how a request path is turned into a resource key and a content type. The lookup tests
 * run resolve_resource over a small in-memory table, so they depend on neither generated data nor
 * compression. A request is percent-decoded, tried against the table in several forms, and finally
 * answered with the main page if there is one. The decoding and content-type helpers are also
 * tested directly, for inputs the table doesn't cover.
 */
#include "core/resources/resource_lookup.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <map>
#include <string>

namespace crewdesk::host {
namespace {

// A table over plain keys; the lookup never looks at the bytes.
class FixtureTable final : public ResourceTable {
 public:
  // Each key goes into the deque first and the entry then refers to that stored string. A deque
  // doesn't move its elements when it grows at the end; a vector of strings would, leaving earlier
  // entries pointing at freed or moved text.
  explicit FixtureTable(std::initializer_list<std::string> keys) {
    for (const auto& k : keys) {
      keys_.push_back(k);
      entries_.push_back({keys_.back(), {}, 0});
    }
  }
  // Matches the whole key exactly, leaving every fallback to the lookup. The returned pointer
  // leads into entries_, so it is valid only while the table exists.
  const ResourceEntry* find(std::string_view key) const noexcept override {
    for (const auto& e : entries_) {
      if (e.key == key) return &e;
    }
    return nullptr;
  }
  std::span<const ResourceEntry> entries() const noexcept override { return entries_; }

 private:
  std::deque<std::string> keys_;  // stable addresses for the views
  std::vector<ResourceEntry> entries_;
};

// The table is built directly in the caller's variable, with no copy made. That matters because
// the entries of a copied table would still refer to the strings of the source table.
FixtureTable create_app_table() {
  return FixtureTable{"/index.html",      "/developer.html", "/boot-splash/3.png",
                      "/docs/index.html", "/assets/app.mjs", "/assets/trajectory.wasm",
                      "/caf\xC3\xA9.txt", "/a b.txt",        "/\xEF\xBF\xBD.txt",
                      "/manifest.json"};
}

// fell_back is true only when the main page stands in for a path that matched nothing. A request
// for "/" gets the same key but counts as a direct hit.
struct LookupCase {
  const char* request;
  const char* key;
  bool fell_back;
};

// The chain tries the path itself, the path with ".html", and the path with "/index.html", before
// it settles for the main page. Thus "/developer/" loses its trailing slash and finds
// "/developer.html", while "/airports" matches none of these and falls back. Escapes are decoded
// before the search: %33 is the character 3, so "/boot-splash/%33.png" finds "/boot-splash/3.png".
TEST(ResourceLookup, FollowsTheFallbackChain) {
  const FixtureTable table = create_app_table();
  const LookupCase cases[] = {
      {"/", "/index.html", false},
      {"", "/index.html", false},
      {"/index.html", "/index.html", false},
      {"/airports", "/index.html", true},
      {"/airports/EDDF/weather", "/index.html", true},
      {"/developer", "/developer.html", false},
      {"/developer/", "/developer.html", false},
      {"/boot-splash/%33.png", "/boot-splash/3.png", false},
      {"/boot-splash/3.png/", "/boot-splash/3.png", false},
      {"/docs", "/docs/index.html", false},
      {"/docs/", "/docs/index.html", false},
      {"/caf%C3%A9.txt", "/caf\xC3\xA9.txt", false},
      {"/a%20b.txt", "/a b.txt", false},
      {"/%FF.txt", "/\xEF\xBF\xBD.txt", false},  // invalid UTF-8 is replaced, not rejected
      {"/%zz", "/index.html", true},             // a malformed escape stays as it is
      {"//index.html", "/index.html", true},     // only one leading slash is removed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    const auto resolved = resolve_resource(table, c.request);
    // Fatal, since the checks below dereference the result.
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(resolved->entry->key, c.key);
    EXPECT_EQ(resolved->fell_back, c.fell_back);
  }
}

// The last step needs "/index.html" to be in the table. Without it both the root and an unknown
// path come back empty, while a page that matches by its own name is still found.
TEST(ResourceLookup, WithoutAMainPageNothingIsFound) {
  const FixtureTable table{"/developer.html"};
  EXPECT_FALSE(resolve_resource(table, "/airports").has_value());
  EXPECT_FALSE(resolve_resource(table, "/").has_value());
  EXPECT_TRUE(resolve_resource(table, "/developer").has_value());
}

// "/developer" has no extension, so text/html can only come from the key it resolved to.
TEST(ResourceLookup, ContentTypeFollowsTheResolvedKey) {
  const FixtureTable table = create_app_table();
  EXPECT_EQ(resolve_resource(table, "/developer")->content_type, "text/html");
  EXPECT_EQ(resolve_resource(table, "/assets/app.mjs")->content_type, "text/javascript");
  EXPECT_EQ(resolve_resource(table, "/assets/trajectory.wasm")->content_type, "application/wasm");
}

// Only the part after the last dot counts: "index.js.map" is typed as a map, not as a script. A
// dot in a directory name is no extension, so "/dir.v2/README" gets the generic binary type, as do
// unknown extensions.
TEST(ResourceLookup, ContentTypesByExtension) {
  const std::map<std::string, std::string> cases = {
      {"/index.html", "text/html"},
      {"/assets/index-3f2a.js", "text/javascript"},
      {"/assets/sealing.mjs", "text/javascript"},
      {"/assets/index.css", "text/css"},
      {"/manifest.json", "application/json"},
      {"/logo.png", "image/png"},
      {"/icons-v2/icon.svg", "image/svg+xml"},
      {"/photo.jpg", "image/jpeg"},
      {"/photo.webp", "image/webp"},
      {"/favicon.ico", "image/x-icon"},
      {"/fonts/a.woff", "font/woff"},
      {"/fonts/a.woff2", "font/woff2"},
      {"/fonts/a.ttf", "font/ttf"},
      {"/fonts/a.otf", "font/otf"},
      {"/assets/trajectory.wasm", "application/wasm"},
      {"/robots.txt", "text/plain"},
      {"/assets/index.js.map", "application/json"},
      {"/pdf/cmaps/UniGB-UCS2-H.bcmap", "application/octet-stream"},
      {"/pdf/viewer.pdf", "application/pdf"},
      {"/LICENSE", "application/octet-stream"},
      {"/dir.v2/README", "application/octet-stream"},
  };
  for (const auto& [key, type] : cases) EXPECT_EQ(content_type_for(key), type) << key;
}

TEST(PercentDecoding, ReplacesEachInvalidSequenceOnce) {
  // In "%E6%97x" the first two bytes begin a valid three-byte sequence that x breaks off, so they
  // share one replacement and x is kept. In "%ED%A0%80" the byte A0 may not follow ED, so each of
  // the three bytes is replaced separately. An incomplete escape such as "%4" is left as text.
  const std::map<std::string, std::string> cases = {
      {"plain", "plain"},
      {"%41%42", "AB"},
      {"%e6%97%a5", "\xE6\x97\xA5"},
      {"%C3", "\xEF\xBF\xBD"},                 // truncated sequence
      {"%E6%97x", "\xEF\xBF\xBDx"},            // one replacement for the maximal subpart
      {"%C0%80", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong encoding
      {"%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"100%", "100%"},
      {"%4", "%4"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(percent_decode_lossy(in), out) << in;
}

}  // namespace
}  // namespace crewdesk::host
