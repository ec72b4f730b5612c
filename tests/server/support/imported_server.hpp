// A fixture for tests of a real server over data that the command line imported first.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "support/test_server.hpp"

namespace crewdesk::testing {

/// The test's SetUp imports into `data_` (with the command line), then calls start().
class ImportedServerTest : public ::testing::Test {
 protected:
  ImportedServerTest() : data_(dir_.path() / "data") {}

  /// Starts the server over `data_`, or restarts it to pick up what was imported since.
  void start();
  /// GET of an API operation (below /crewdesk-api) with the client key: the envelope, with
  /// the answer's status in `status_`.
  nlohmann::json get_api(const std::string& target);

  TempDir dir_;
  std::filesystem::path data_;
  std::unique_ptr<TestServer> server_;
  std::unique_ptr<HttpClient> client_;
  int status_ = 0;
};

}  // namespace crewdesk::testing
