/*
 * Runs a server over the test's data folder and queries its API with that server's own key.
 */
#include "support/imported_server.hpp"

namespace crewdesk::testing {

void ImportedServerTest::start() {
  // The old client and server go first, so two servers never share the data folder.
  client_.reset();
  server_.reset();
  server_ = std::make_unique<TestServer>([this](Settings& s) { s.data_dir = data_; });
  client_ = server_->client();
}

nlohmann::json ImportedServerTest::get_api(const std::string& target) {
  auto res = client_->get("/crewdesk-api" + target, server_->client_headers());
  status_ = res.status;
  return res.json();
}

}  // namespace crewdesk::testing
