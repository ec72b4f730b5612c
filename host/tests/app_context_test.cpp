/*
 * Exercises build_app_context and build_on_large_stack, which main.cpp runs together at start. The
 * tests take a valid BuildConfig from create_config, change at most one field, build a context
 * with the fixture table or an empty one, and then read the window, origins, permissions or error
 * text from the result. The last test looks at the thread the builder runs on and at how an
 * exception leaves it.
 */
#include "core/assembly/app_context.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

namespace crewdesk::host {
namespace generated {
// Only declared here: a definition in this namespace has to be linked into the test program.
const ResourceTable& fixture_resource_table() noexcept;
}

namespace {

// The values are positional and nearly all strings, so two swapped entries would still compile.
// Keep them in the order of BuildConfig's fields.
BuildConfig create_config() {
  return BuildConfig{"CrewDesk",
                     "Altivo CrewDesk",
                     "1.7.2",
                     "org.altivo.crewdesk",
                     "crewdesk",
                     "crewdesk://localhost",
                     "http://127.0.0.1:3515/",
                     "http://127.0.0.1:6590/efb/crewdesk-update/latest.json",
                     "",
                     false};
}

// Both methods agree that there is nothing: find gives null for every path and entries gives an
// empty span.
class EmptyTable final : public ResourceTable {
 public:
  const ResourceEntry* find(std::string_view) const noexcept override { return nullptr; }
  std::span<const ResourceEntry> entries() const noexcept override { return {}; }
};

TEST(AppContext, DescribesTheWindowMain) {
  const auto context = build_app_context(create_config(), generated::fixture_resource_table());
  ASSERT_TRUE(context.ok()) << context.error();
  EXPECT_EQ(context->window.label, "main");
  EXPECT_EQ(context->window.title, "CrewDesk");
  EXPECT_EQ(context->window.width, 1900);
  EXPECT_EQ(context->window.height, 1400);
  EXPECT_EQ(context->window.url, "crewdesk://localhost/");
  EXPECT_EQ(context->bridge_origins, std::vector<std::string>{"crewdesk://localhost"});
  EXPECT_TRUE(context->permissions.allows("update.downloadAndInstall"));
  EXPECT_FALSE(context->permissions.allows("shell.execute"));
}

// The window URL keeps its trailing slash while the bridge origin drops it. The vector comparison
// also fixes the order, the host's own origin first. The empty table is accepted here, though the
// same table is refused without dev_server in the next test.
TEST(AppContext, DevelopmentBuildsLoadTheDevelopmentServer) {
  BuildConfig config = create_config();
  config.dev_server = true;
  const auto context = build_app_context(config, EmptyTable());
  ASSERT_TRUE(context.ok()) << context.error();
  EXPECT_EQ(context->window.url, "http://127.0.0.1:3515/");
  EXPECT_EQ(context->bridge_origins,
            (std::vector<std::string>{"crewdesk://localhost", "http://127.0.0.1:3515"}));
}

TEST(AppContext, RefusesBrokenSettings) {
  struct Case {
    const char* name = nullptr;
    BuildConfig config;
    const char* error = nullptr;
  };
  Case cases[] = {{"no name", create_config(), "the product name is not set"},
                  {"bad version", create_config(), "the version \"1.7\" is not valid"},
                  {"origin of another scheme", create_config(), "does not match the scheme"}};
  // The indexes refer to positions in cases, so a case inserted above must shift them.
  cases[0].config.product_name = "";
  cases[1].config.version = "1.7";
  cases[2].config.origin = "https://localhost";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto context = build_app_context(c.config, generated::fixture_resource_table());
    ASSERT_FALSE(context.ok());
    EXPECT_NE(context.error().find(c.error), std::string::npos) << context.error();
  }
  // The configuration is untouched here, so the empty table alone can cause the error.
  EXPECT_EQ(build_app_context(create_config(), EmptyTable()).error(),
            "the built-in resource table is empty");
}

TEST(AppContext, IsBuiltOnAThreadWithAnEightMebibyteStack) {
  std::size_t stack = 0;
  // The lambda writes to stack by reference from the other thread. Reading it afterwards works
  // because the call hands back the lambda's result, so the lambda has finished by then.
  const auto result = build_on_large_stack([&]() -> Result<AppContext> {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    return build_app_context(create_config(), generated::fixture_resource_table());
  });
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->ok());
  EXPECT_GE(stack, kContextThreadStackBytes);

  // The optional says whether the thread could run, the Result inside it whether the build
  // succeeded. A throw therefore still gives a value, holding "internal error: " and the
  // exception's text.
  const auto thrown =
      build_on_large_stack([]() -> Result<AppContext> { throw std::runtime_error("table broke"); });
  ASSERT_TRUE(thrown.has_value());
  EXPECT_EQ(thrown->error(), "internal error: table broke");
}

}  // namespace
}  // namespace crewdesk::host
