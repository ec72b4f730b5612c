#include <iostream>

#include "app/app.hpp"
#include "cli/cli.hpp"
#include "core/log.hpp"

namespace crewdesk::cli {

void register_serve_command(CLI::App& app, Runner& run) {
  struct Options {
    std::string config, data, listen, request_log;
  };
  auto opts = std::make_shared<Options>();
  auto* cmd = app.add_subcommand("serve", "Run the service");
  add_settings_options(cmd, opts->config, opts->data);
  cmd->add_option("--listen", opts->listen,
                  "Address to listen on, HOST:PORT (default 127.0.0.1:6590)");
  cmd->add_option("--request-log", opts->request_log,
                  "Write the one-line-per-request log to this file (appended) instead of stderr");
  cmd->callback([opts, &run] {
    run = [opts] {
      Settings s = opts->config.empty() ? Settings{} : load_settings_file(opts->config);
      if (!opts->data.empty()) s.data_dir = std::filesystem::absolute(opts->data);
      if (!opts->listen.empty()) {
        auto addr = ListenAddress::parse(opts->listen);
        if (!addr) throw SettingsError("--listen must be HOST:PORT, not \"" + opts->listen + "\"");
        s.listen = *addr;
      }
      finalize_settings(s);
      if (!opts->request_log.empty()) log::divert_event_to_file("request", opts->request_log);
      Application application(std::move(s));
      auto server = application.make_server();
      server->stop_on_signals();
      server->start();
      const auto& st = application.settings();
      ListenAddress bound{st.listen.host, server->port()};
      nlohmann::json started = {{"url", std::string(st.tls_enabled() ? "https://" : "http://") +
                                            bound.to_string() + std::string(kApiBasePath)},
                                {"data_dir", st.data_dir.string()},
                                {"web_dir", st.web_dir.string()},
                                {"threads", st.threads},
                                {"io_threads", st.io_threads}};
      if (!opts->request_log.empty()) started["request_log"] = opts->request_log;
      log::info("listening", started);
      server->wait();
      log::info("stopped");
      return 0;
    };
  });
}

}  // namespace crewdesk::cli
