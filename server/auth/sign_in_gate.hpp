// Sign-in attempts in flight in this process, counted with the failures on record.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "store/store.hpp"

namespace crewdesk::auth {

/// Admits sign-in attempts while the failures on record plus the attempts still being checked
/// stay under the limits. Without it a burst of simultaneous attempts would all read the same
/// count and pass the limit together, before the first of them is recorded. Attempts in other
/// processes sharing the database are seen only once they are recorded.
class SignInGate {
 public:
  /// Held for the whole attempt, until its outcome is recorded.
  class Pass {
   public:
    Pass(Pass&& other) noexcept;
    Pass& operator=(Pass&&) = delete;
    ~Pass();

   private:
    friend class SignInGate;
    Pass(SignInGate& gate, std::string account, std::string address);
    SignInGate* gate_;
    std::string account_, address_;
  };

  struct Admission {
    std::optional<Pass> pass;  // empty when refused
    bool account_limited = false;
    bool address_limited = false;
    store::FailureCounts recorded;
  };

  SignInGate(unsigned max_per_account, unsigned max_per_address)
      : max_account_(max_per_account), max_address_(max_per_address) {}

  /// Reads the failures on record with `recorded` and decides, both under one lock, so that no
  /// attempt finishing in between is missed.
  Admission admit(const std::string& account, const std::string& address,
                  const std::function<store::FailureCounts()>& recorded);

 private:
  void release(const std::string& account, const std::string& address);

  const unsigned max_account_, max_address_;
  std::mutex mutex_;
  std::map<std::string, unsigned, std::less<>> account_in_flight_, address_in_flight_;
};

}  // namespace crewdesk::auth
