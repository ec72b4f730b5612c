/*
 * Limits sign-in attempts by adding those still being checked to the failures on record. admit()
 * decides under the mutex and hands out a Pass; destroying the Pass lowers the three counts and
 * wakes the waiting attempts. The caller must record a failure before it lets the Pass go, or a
 * waiting attempt would see neither the attempt nor its failure.
 */
#include "auth/sign_in_gate.hpp"

#include <utility>

namespace crewdesk::auth {
namespace {

unsigned in_flight(const std::map<std::string, unsigned, std::less<>>& counts,
                   const std::string& key) {
  auto it = counts.find(key);
  return it == counts.end() ? 0 : it->second;
}

void drop_one(std::map<std::string, unsigned, std::less<>>& counts, const std::string& key) {
  auto it = counts.find(key);
  // Entries are erased at zero, so the maps hold only keys with an attempt in flight and do not
  // grow with every name tried.
  if (it != counts.end() && --it->second == 0) counts.erase(it);
}

// One key for the pair; no user name holds a control character.
std::string pair_key(const std::string& account, const std::string& address) {
  return account + '\n' + address;
}

}  // namespace

SignInGate::Pass::Pass(SignInGate& gate, std::string account, std::string address)
    : gate_(&gate), account_(std::move(account)), address_(std::move(address)) {}

// The source loses its gate, so its destructor releases nothing and one admission is given back
// exactly once.
SignInGate::Pass::Pass(Pass&& other) noexcept
    : gate_(std::exchange(other.gate_, nullptr)),
      account_(std::move(other.account_)),
      address_(std::move(other.address_)) {}

SignInGate::Pass::~Pass() {
  if (gate_) gate_->release(account_, address_);
}

SignInGate::Admission SignInGate::admit(const std::string& account, const std::string& address,
                                        const std::function<store::FailureCounts()>& recorded) {
  const auto pair = pair_key(account, address);
  const auto deadline = std::chrono::steady_clock::now() + max_wait_;
  std::unique_lock lock(mutex_);
  Admission a;
  for (;;) {
    // Read anew on each turn, since an attempt that has just finished may have added a failure.
    a.recorded = recorded();
    const auto& r = a.recorded;
    a.account_address_limited = r.account_address >= limits_.per_account_address;
    a.account_limited = r.account >= limits_.per_account;
    a.address_limited = r.address >= limits_.per_address;
    if (a.account_address_limited || a.account_limited || a.address_limited) {
      a.refusal = Refusal::failures;
      return a;
    }
    // An attempt being checked may yet fail, so it counts as one until it has finished.
    const bool held =
        r.account_address + in_flight(pair_in_flight_, pair) >= limits_.per_account_address ||
        r.account + in_flight(account_in_flight_, account) >= limits_.per_account ||
        r.address + in_flight(address_in_flight_, address) >= limits_.per_address;
    // With a limit of 5, 3 recorded failures and 2 attempts in flight hold a third one back (3 + 2
    // = 5). If one of them ends without a failure, 3 + 1 = 4 lets it in.
    if (!held) break;
    // Any other wake, spurious or for a different account, leads back to a fresh count.
    if (released_.wait_until(lock, deadline) == std::cv_status::timeout &&
        std::chrono::steady_clock::now() >= deadline) {
      a.refusal = Refusal::at_once;
      return a;
    }
  }
  // Raised under the same lock as the decision, so the next attempt already counts this one.
  ++pair_in_flight_[pair];
  ++account_in_flight_[account];
  ++address_in_flight_[address];
  // The temporary is emptied by the move. Otherwise its destructor would call release() and lock
  // the mutex that is held here.
  a.pass.emplace(Pass(*this, account, address));
  return a;
}

void SignInGate::release(const std::string& account, const std::string& address) {
  {
    std::lock_guard lock(mutex_);
    drop_one(pair_in_flight_, pair_key(account, address));
    drop_one(account_in_flight_, account);
    drop_one(address_in_flight_, address);
  }
  // Wakes all waiters, because they may wait on different accounts and addresses and a single wake
  // could reach one that still cannot go on.
  released_.notify_all();
}

}  // namespace crewdesk::auth
