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
  if (it != counts.end() && --it->second == 0) counts.erase(it);
}

}  // namespace

SignInGate::Pass::Pass(SignInGate& gate, std::string account, std::string address)
    : gate_(&gate), account_(std::move(account)), address_(std::move(address)) {}

SignInGate::Pass::Pass(Pass&& other) noexcept
    : gate_(std::exchange(other.gate_, nullptr)),
      account_(std::move(other.account_)),
      address_(std::move(other.address_)) {}

SignInGate::Pass::~Pass() {
  if (gate_) gate_->release(account_, address_);
}

SignInGate::Admission SignInGate::admit(const std::string& account, const std::string& address,
                                        const std::function<store::FailureCounts()>& recorded) {
  std::lock_guard lock(mutex_);
  Admission a;
  a.recorded = recorded();
  // An attempt being checked may yet fail, so it counts as one.
  a.account_limited = a.recorded.account + in_flight(account_in_flight_, account) >= max_account_;
  a.address_limited = a.recorded.address + in_flight(address_in_flight_, address) >= max_address_;
  if (a.account_limited || a.address_limited) return a;
  ++account_in_flight_[account];
  ++address_in_flight_[address];
  a.pass.emplace(Pass(*this, account, address));
  return a;
}

void SignInGate::release(const std::string& account, const std::string& address) {
  std::lock_guard lock(mutex_);
  drop_one(account_in_flight_, account);
  drop_one(address_in_flight_, address);
}

}  // namespace crewdesk::auth
