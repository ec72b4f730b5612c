// The one route table of the server: every path it answers (the API, tiles, glyphs, the
// navigation-data service, the registration page, the update files, the web build), each with
// what it asks of the caller, where its work runs and who may read it in a browser.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "http/router.hpp"
#include "http/server.hpp"

namespace crewdesk::http {

/// Who may call a route.
enum class Access {
  open,    ///< anyone (home, health, tiles, glyphs, pages, files)
  client,  ///< requests carrying the client access key
  user,    ///< the client access key and a live access token
  /// The client access key and a live access token of an account holding the operator role
  /// (read from the store on every request, so that a revoked role stops working at once).
  operator_,
};

/// What a bearer token sent to a route is taken for.
enum class Bearer {
  /// An access token, checked before the handler runs (signature, expiry, live session,
  /// account) on every route that does not say otherwise; an invalid one is a 401.
  access_token,
  /// The handler reads the token itself: a refresh token, or an access token that may have
  /// expired (refresh and sign-out).
  read_by_handler,
};

/// Which browser origins may read a route's answers.
enum class Cors {
  allow_list,  ///< the configured origins (the API, pages, the web build)
  any_origin,  ///< public data without credentials (tiles, glyphs, the navigation-data service)
};

/// What a route declares besides its handler.
struct RouteOptions {
  Access access = Access::client;
  RunOn run_on = RunOn::workers;
  Bearer bearer = Bearer::access_token;
  Cors cors = Cors::allow_list;
};

/// The routes of the server: (method, path pattern) to options and a handler. `Handler` is
/// the request runner's handler type (api/endpoint.hpp).
template <class Handler>
class RouteTable {
 public:
  using Verb = boost::beast::http::verb;

  /// A registered route.
  struct Route {
    RouteOptions options;
    Handler handler;
  };
  /// A lookup's outcome (see Router for the rules).
  using Match = typename Router<Route>::Match;

  /// Adds routes below a path prefix, so that a family writes its paths relative to where it
  /// is mounted ("/crewdesk-api" for the API groups).
  class Scope {
   public:
    Scope(RouteTable& table, std::string prefix) : table_(table), prefix_(std::move(prefix)) {}
    /// As RouteTable::add, with `pattern` below the prefix.
    void add(Verb method, std::string_view pattern, RouteOptions options, Handler handler) {
      table_.add(method, prefix_ + std::string(pattern), options, std::move(handler));
    }
    /// As RouteTable::add with only the access level given.
    void add(Verb method, std::string_view pattern, Access access, Handler handler) {
      add(method, pattern, RouteOptions{.access = access}, std::move(handler));
    }
    /// As RouteTable::add_any_method, below the prefix.
    void add_any_method(std::string_view pattern, RouteOptions options, Handler handler) {
      table_.add_any_method(prefix_ + std::string(pattern), options, std::move(handler));
    }

   private:
    RouteTable& table_;
    std::string prefix_;
  };

  /// Registers one route; `pattern` like "/tiles/{source}/{z}/{x}/{y}" or "/{*path}". GET
  /// routes answer HEAD too.
  void add(Verb method, std::string_view pattern, RouteOptions options, Handler handler) {
    router_.add(method, pattern, Route{options, std::move(handler)});
  }
  /// Registers one route for every method (a catch-all below a prefix).
  void add_any_method(std::string_view pattern, RouteOptions options, Handler handler) {
    router_.add_any_method(pattern, Route{options, std::move(handler)});
  }
  /// The routes below `prefix` (no trailing slash).
  Scope under(std::string_view prefix) { return Scope(*this, std::string(prefix)); }

  /// The route for `method` and the decoded path `segments`.
  Match find(Verb method, const std::vector<std::string>& segments) const {
    return router_.match(method, segments);
  }

 private:
  Router<Route> router_;
};

}  // namespace crewdesk::http
