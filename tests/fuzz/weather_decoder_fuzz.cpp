// libFuzzer target: any bytes, read as a METAR and as a TAF, must decode and serialise into a
// record without crashing, throwing or breaking the record's own invariants.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "weather/decoder.hpp"
#include "weather/record_json.hpp"

namespace {

constexpr crewdesk::weather::EpochSeconds kNow = 1'715'774'400;  // 2024-05-15T12:00:00Z

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace crewdesk::weather;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const RecordContext ctx;

  const Metar metar = decode_metar(text, kNow);
  check(metar.unparsed.tokens.size() <= Unparsed::kMaxKept);
  check(metar.raw.size() <= text.size());
  const nlohmann::json m = metar_record(metar, ctx);
  check(!m.dump().empty());
  if (metar.obs_time) check(*metar.obs_time <= kNow + kFutureTolerance);

  const Taf taf = decode_taf(text, kNow);
  const nlohmann::json t = taf_record(taf, ctx);
  check(!t.dump().empty());
  for (const auto& p : taf.periods) {
    if (p.time_from && p.time_to)
      check(*p.time_to >= *p.time_from || p.kind == ChangeKind::base || p.kind == ChangeKind::from);
  }
  if (taf.valid_from && taf.valid_to) check(*taf.valid_to >= *taf.valid_from);
  return 0;
}
