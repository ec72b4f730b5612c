// Sign-in attempts in flight in this process, counted with the failures on record.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "store/store.hpp"

namespace crewdesk::auth {

/// How many failed sign-ins the window may hold before attempts are refused.
struct SignInLimits {
  /// For one account from one address: the limit that stops guessing.
  unsigned per_account_address = 5;
  /// For one account from every address together: a backstop against guessing from many
  /// addresses, high enough that one person cannot lock another out.
  unsigned per_account = 100;
  /// From one address for every account together.
  unsigned per_address = 20;
};

/// Admits sign-in attempts while the failures on record plus the attempts still being checked
/// stay under the limits. Without it a burst of simultaneous attempts would all read the same
/// count and pass the limit together, before the first of them is recorded. An attempt that
/// would pass a limit only if the attempts being checked failed waits for them (boundedly):
/// it is refused for failures only once they are on record. Attempts in other processes
/// sharing the database are seen only once they are recorded.
class SignInGate {
 public:
  /// How long an attempt waits for the attempts being checked before it is refused as one too
  /// many at once.
  static constexpr std::chrono::milliseconds kMaxWait{3000};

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

  /// Why an attempt was not admitted.
  enum class Refusal {
    none,
    failures,  ///< the failures on record reached a limit
    at_once,   ///< too many attempts were still being checked when the wait ran out
  };

  /// The decision on one attempt.
  struct Admission {
    std::optional<Pass> pass;  // empty when refused
    Refusal refusal = Refusal::none;
    bool account_address_limited = false;
    bool account_limited = false;
    bool address_limited = false;
    store::FailureCounts recorded;
  };

  SignInGate(SignInLimits limits, std::chrono::milliseconds max_wait = kMaxWait)
      : limits_(limits), max_wait_(max_wait) {}

  /// Reads the failures on record with `recorded` and decides, both under one lock, so that no
  /// attempt finishing in between is missed. May wait up to the gate's wait for attempts of
  /// the same account or address to finish.
  Admission admit(const std::string& account, const std::string& address,
                  const std::function<store::FailureCounts()>& recorded);

 private:
  using Counts = std::map<std::string, unsigned, std::less<>>;
  void release(const std::string& account, const std::string& address);

  const SignInLimits limits_;
  const std::chrono::milliseconds max_wait_;
  std::mutex mutex_;
  std::condition_variable released_;
  Counts pair_in_flight_, account_in_flight_, address_in_flight_;
};

}  // namespace crewdesk::auth
