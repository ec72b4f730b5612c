// The METAR decoding benchmark.
//   crewdesk-bench-weather corpus OUT [COUNT]   writes a corpus, one METAR per line
//   crewdesk-bench-weather decode CORPUS SUMMARY  times the decoder, writes one summary line per
//   report crewdesk-bench-weather stations OUT [COUNT]  writes a report file of current METARs for
//   the wrk run
// The corpus is built offline: hand-written real-world shapes (shapes.txt), reports of the
// simulated source, and a generator of varied shapes. Everything in it is made up.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "weather/decoder.hpp"
#include "weather/flight_category.hpp"
#include "weather/record_json.hpp"
#include "weather/simulated.hpp"

namespace {

using namespace crewdesk::weather;

constexpr std::size_t kDefaultCorpusSize = 12'000;
// Shares of the corpus: hand-written shapes, simulated reports, generated shapes (the rest).
constexpr double kHandwrittenShare = 0.10;
constexpr double kSimulatedShare = 0.40;
constexpr double kMinSeconds = 1.5;
constexpr int kMinRounds = 5;

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  bool chance(double p) {
    return static_cast<double>(next() >> 11) / static_cast<double>(1ULL << 53) < p;
  }
  template <class T>
  const T& pick(const std::vector<T>& v) {
    return v[static_cast<std::size_t>(below(static_cast<int>(v.size())))];
  }

 private:
  std::uint64_t state_;
};

std::string two(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}
std::string three(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%03d", v);
  return b;
}
std::string four(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%04d", v);
  return b;
}

const std::vector<StationInfo>& stations() {
  static const std::vector<StationInfo> list = {
      {"EGLL", "", 51.4775, -0.4614, 83},     {"LFPG", "", 49.0097, 2.5479, 392},
      {"EDDF", "", 50.0333, 8.5706, 364},     {"EHAM", "", 52.3086, 4.7639, -11},
      {"LEMD", "", 40.4719, -3.5626, 1998},   {"LIRF", "", 41.8003, 12.2389, 13},
      {"ESSA", "", 59.6519, 17.9186, 137},    {"ENGM", "", 60.1939, 11.1004, 681},
      {"UUEE", "", 55.9726, 37.4146, 630},    {"LTFM", "", 41.2753, 28.7519, 325},
      {"OMDB", "", 25.2528, 55.3644, 62},     {"VIDP", "", 28.5665, 77.1031, 777},
      {"VTBS", "", 13.69, 100.7501, 5},       {"WSSS", "", 1.3502, 103.9944, 22},
      {"VHHH", "", 22.308, 113.9185, 28},     {"ZSPD", "", 31.1434, 121.8052, 13},
      {"ZBAA", "", 40.0801, 116.5846, 116},   {"ZSAM", "", 24.544, 118.1277, 59},
      {"RKSI", "", 37.4691, 126.4505, 23},    {"RJTT", "", 35.5523, 139.7798, 35},
      {"RJAA", "", 35.7647, 140.3864, 141},   {"YSSY", "", -33.9461, 151.1772, 21},
      {"YMML", "", -37.6733, 144.8433, 434},  {"NZAA", "", -37.0081, 174.7917, 23},
      {"FAOR", "", -26.1392, 28.246, 5558},   {"HECA", "", 30.1219, 31.4056, 382},
      {"SBGR", "", -23.4356, -46.4731, 2459}, {"SCEL", "", -33.393, -70.7858, 1555},
      {"SAEZ", "", -34.8222, -58.5358, 67},   {"MMMX", "", 19.4363, -99.0721, 7316},
      {"KJFK", "", 40.6398, -73.7789, 13},    {"KBOS", "", 42.3656, -71.0096, 20},
      {"KORD", "", 41.9786, -87.9048, 672},   {"KATL", "", 33.6367, -84.4281, 1026},
      {"KDFW", "", 32.8968, -97.038, 607},    {"KDEN", "", 39.8617, -104.6731, 5434},
      {"KLAX", "", 33.9425, -118.4081, 125},  {"KSFO", "", 37.619, -122.3749, 13},
      {"KSEA", "", 47.449, -122.3093, 433},   {"KMIA", "", 25.7959, -80.287, 8},
      {"CYYZ", "", 43.6772, -79.6306, 569},   {"CYVR", "", 49.1939, -123.1844, 14},
      {"PANC", "", 61.1743, -149.9982, 152},  {"PHNL", "", 21.3187, -157.9225, 13},
      {"BIKF", "", 63.985, -22.6056, 171},    {"ENSB", "", 78.2461, 15.4656, 88},
      {"SCCI", "", -53.0026, -70.8546, 139},  {"NZSP", "", -90.0, 0.0, 9300}};
  return list;
}

// A METAR of random but well-formed shape: every wind, visibility, weather, cloud and
// pressure form the decoder knows, in the proportions they are met in practice (roughly).
std::string generated_metar(Random& rng) {
  const auto& st = rng.pick(stations());
  std::string m;
  if (rng.chance(0.1)) m += rng.chance(0.8) ? "METAR " : "SPECI ";
  const bool us = st.icao.front() == 'K' || st.icao.front() == 'P' || st.icao.front() == 'C';
  m += st.icao + " " + two(1 + rng.below(28)) + two(rng.below(24)) + two(rng.below(12) * 5) + "Z ";
  if (rng.chance(0.15)) m += "AUTO ";
  // Wind.
  const std::string unit = us ? "KT" : rng.chance(0.15) ? "MPS" : rng.chance(0.05) ? "KMH" : "KT";
  const int speed = unit == "MPS" ? rng.below(15) : rng.below(30);
  if (rng.chance(0.05)) {
    m += "00000" + unit;
  } else if (rng.chance(0.1)) {
    m += "VRB0" + std::to_string(1 + rng.below(5)) + unit;
  } else {
    const int dir = (1 + rng.below(36)) * 10;
    m += three(dir) + two(std::max(1, speed));
    if (speed >= 12 && rng.chance(0.35)) m += "G" + two(speed + 8 + rng.below(15));
    m += unit;
    if (rng.chance(0.12)) {
      const int from = (dir + 330) % 360;
      m += " " + three(from == 0 ? 360 : from) + "V" +
           three((dir + 40) % 360 == 0 ? 360 : (dir + 40) % 360);
    }
  }
  // Visibility and weather; poor visibility comes with a reason.
  const int band = rng.below(100);
  std::string weather;
  int metres;
  if (band < 55) {
    metres = 10'000;
  } else if (band < 75) {
    metres = 5000 + rng.below(5) * 1000;
    weather =
        rng.pick(std::vector<std::string>{"-RA", "HZ", "BR", "-SHRA", "RA", "-DZ", "VCSH", "-SN"});
  } else if (band < 92) {
    metres = 1500 + rng.below(35) * 100;
    weather = rng.pick(
        std::vector<std::string>{"BR", "+RA", "SN", "-TSRA", "TSRA", "+SHRA", "RASN", "DU", "FU"});
  } else {
    metres = 100 + rng.below(14) * 100;
    weather = rng.pick(
        std::vector<std::string>{"FG", "BCFG", "+SN", "FZFG", "+TSRA", "PRFG", "BLSN", "+TSRAGR"});
  }
  bool cavok = false;
  if (us) {
    static const std::vector<std::pair<double, std::string>> miles = {
        {0.25, "1/4SM"},  {0.5, "1/2SM"},    {0.75, "3/4SM"}, {1, "1SM"},       {1.25, "1 1/4SM"},
        {1.5, "1 1/2SM"}, {1.75, "1 3/4SM"}, {2, "2SM"},      {2.5, "2 1/2SM"}, {3, "3SM"},
        {4, "4SM"},       {5, "5SM"},        {6, "6SM"},      {7, "7SM"}};
    std::string text = rng.chance(0.5) ? "10SM" : "P6SM";
    if (metres < 10'000) {
      text = "M1/4SM";
      for (const auto& [sm, t] : miles)
        if (metres / kMetresPerStatuteMile >= sm) text = t;
    }
    m += " " + text;
  } else if (metres >= 10'000 && rng.chance(0.25)) {
    m += " CAVOK";
    cavok = true;
  } else {
    m += " " + four(std::min(metres, 9999));
    if (metres >= 10'000 && rng.chance(0.1)) m += "NDV";
    if (metres < 5000 && rng.chance(0.1))
      m += " " + four(metres / 2) + rng.pick(std::vector<std::string>{"N", "SW", "E", "NW"});
  }
  if (metres < 1500 && rng.chance(0.5))
    m += " R" + two(1 + rng.below(36)) + (rng.chance(0.3) ? "L" : "") + "/" +
         (rng.chance(0.2) ? "P" : "") + four(metres + 200) +
         rng.pick(std::vector<std::string>{"U", "D", "N", ""});
  if (!cavok) {
    if (!weather.empty()) m += " " + weather;
    // Clouds.
    const int layers = metres < 1000 && rng.chance(0.4) ? -1 : rng.below(4);
    if (layers < 0) {
      m += " VV00" + std::to_string(1 + rng.below(5));
    } else if (layers == 0) {
      m += us ? (rng.chance(0.5) ? " CLR" : " SKC") : rng.chance(0.5) ? " NSC" : " NCD";
    } else {
      int base = metres < 3000 ? 2 + rng.below(10) : 8 + rng.below(40);
      static const std::vector<std::string> amounts = {"FEW", "SCT", "BKN", "OVC"};
      int amount = rng.below(3);
      for (int l = 0; l < layers && base < 999; ++l) {
        m += " " + amounts[static_cast<std::size_t>(std::min(amount, 3))] + three(base);
        if (weather.find("TS") != std::string::npos && l == 0)
          m += "CB";
        else if (rng.chance(0.04))
          m += "TCU";
        base += 10 + rng.below(60);
        amount += rng.below(2);
      }
    }
  }
  // Temperature and dew point, pressure.
  const int t = -20 + rng.below(55);
  const int d = t - rng.below(12);
  auto temp = [](int v) { return v < 0 ? "M" + two(-v) : two(v); };
  m += " " + temp(t) + "/" + temp(d);
  if (us) {
    m += " A" + std::to_string(2920 + rng.below(140));
  } else {
    const int q = 985 + rng.below(50);
    m += " Q" + (q < 1000 ? "0" + std::to_string(q) : std::to_string(q));
  }
  if (!us && rng.chance(0.05))
    m += " RE" + rng.pick(std::vector<std::string>{"RA", "SHRA", "TS", "SN"});
  // Trends outside North America, remarks inside.
  if (!us) {
    const int trend = rng.below(10);
    if (trend < 5)
      m += " NOSIG";
    else if (trend == 5)
      m += " BECMG " + four((30 + rng.below(60)) * 100) + " " +
           rng.pick(std::vector<std::string>{"BKN010", "SCT020", "NSW"});
    else if (trend == 6)
      m += " TEMPO FM" + two(rng.below(24)) + "00 TL" + two(rng.below(24)) + "30 " +
           four(1000 + rng.below(3000)) + " SHRA BKN012";
  } else if (rng.chance(0.8)) {
    m += " RMK AO2 SLP" + three(rng.below(1000)) + " T0" + three(std::abs(t) * 10) + "0" +
         three(std::abs(d) * 10);
  }
  return m;
}

std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line.front() != '#') lines.push_back(line);
  return lines;
}

int write_corpus(const std::string& out_path, std::size_t count) {
  const auto shapes = read_lines(CREWDESK_WEATHER_SHAPES);
  if (shapes.empty()) {
    std::cerr << "no hand-written shapes in " << CREWDESK_WEATHER_SHAPES << "\n";
    return 1;
  }
  Random rng(20240515);
  const SimulatedComposer simulated(1);
  const EpochSeconds start = epoch_from_utc(2024, 1, 1, 0, 0);
  std::ofstream out(out_path);
  const auto handwritten = static_cast<std::size_t>(static_cast<double>(count) * kHandwrittenShare);
  const auto sim = static_cast<std::size_t>(static_cast<double>(count) * kSimulatedShare);
  for (std::size_t i = 0; i < count; ++i) {
    if (i < handwritten) {
      out << shapes[i % shapes.size()] << "\n";
    } else if (i < handwritten + sim) {
      // Stations around the world at times spread over a year.
      const auto& st = stations()[i % stations().size()];
      out << simulated.metar(st, start + static_cast<EpochSeconds>(i) * 2617).raw << "\n";
    } else {
      out << generated_metar(rng) << "\n";
    }
  }
  std::cout << "corpus: " << count << " METARs (" << handwritten << " hand-written shapes, " << sim
            << " simulated, " << count - handwritten - sim << " generated) in " << out_path << "\n";
  return 0;
}

// Writes a current METAR for `count` made-up stations (the wrk run's 50 ids).
int write_stations(const std::string& out_path, std::size_t count) {
  std::ofstream out(out_path);
  const SimulatedComposer simulated(1);
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  for (std::size_t i = 0; i < count; ++i) {
    StationInfo st = stations()[i % stations().size()];
    if (i >= stations().size())
      st.icao = "X" + std::string(1, static_cast<char>('A' + i / 26 % 26)) +
                std::string(1, static_cast<char>('A' + i % 26)) + "B";
    out << simulated.metar(st, now - 300).raw << "\n";
  }
  return 0;
}

std::string field(const std::optional<int>& v) {
  return v ? std::to_string(*v) : "-";
}

// wdir wspd wgst visibility-metres ceiling category: what both decoders are compared on.
std::string summary(const Metar& m) {
  const auto& c = m.conditions;
  std::string wdir = "-", wspd = "-", wgst = "-";
  if (c.wind) {
    wdir = c.wind->variable ? "VRB" : field(c.wind->direction_deg);
    wspd = std::to_string(std::lround(c.wind->speed_kt));
    if (c.wind->gust_kt) wgst = std::to_string(std::lround(*c.wind->gust_kt));
  }
  std::string vis = "-";
  if (c.visibility) vis = std::to_string(std::min(9999L, std::lround(c.visibility->metres())));
  const auto cat = m.category;
  return wdir + "\t" + wspd + "\t" + wgst + "\t" + vis + "\t" + field(c.ceiling_ft()) + "\t" +
         (cat ? std::string(category_name(*cat)) : "-");
}

int decode(const std::string& corpus_path, const std::string& summary_path) {
  const auto corpus = read_lines(corpus_path);
  if (corpus.empty()) {
    std::cerr << "empty corpus " << corpus_path << "\n";
    return 1;
  }
  const EpochSeconds now = epoch_from_utc(2024, 12, 31, 23, 0);
  using Clock = std::chrono::steady_clock;
  auto time_rounds = [&](auto&& one) {
    double best = 0;
    double total = 0;
    std::size_t sink = 0;
    for (int round = 0; round < kMinRounds || total < kMinSeconds; ++round) {
      const auto t0 = Clock::now();
      for (const auto& raw : corpus) sink += one(raw);
      const double s = std::chrono::duration<double>(Clock::now() - t0).count();
      total += s;
      best = std::max(best, static_cast<double>(corpus.size()) / s);
    }
    if (sink == 42) std::cerr << "";
    return best;
  };
  const double decode_rate =
      time_rounds([&](const std::string& raw) { return decode_metar(raw, now).unparsed.count; });
  const double record_rate = time_rounds([&](const std::string& raw) {
    return metar_record(decode_metar(raw, now), RecordContext{}).size();
  });
  std::ofstream out(summary_path);
  for (const auto& raw : corpus) out << summary(decode_metar(raw, now)) << "\n";
  std::printf("cpp_reports=%zu\ncpp_decode_per_s=%.0f\ncpp_decode_and_record_per_s=%.0f\n",
              corpus.size(), decode_rate, record_rate);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args[0] == "corpus")
    return write_corpus(args[1], args.size() > 2 ? std::stoul(args[2]) : kDefaultCorpusSize);
  if (args.size() >= 2 && args[0] == "stations")
    return write_stations(args[1], args.size() > 2 ? std::stoul(args[2]) : 50);
  if (args.size() == 3 && args[0] == "decode") return decode(args[1], args[2]);
  std::cerr << "usage: crewdesk-bench-weather corpus OUT [COUNT] | decode CORPUS SUMMARY | "
               "stations OUT [COUNT]\n";
  return 2;
}
