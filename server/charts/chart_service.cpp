/*
 * Builds the list of charts an airport has, gives them ids and supplies their files, drawing on
 * navigation data, a procedure catalogue and imported chart rows. A request passes through
 * airport, which compares a kept list with the current revision and calls build when there is none
 * or it is out of date. An id is resolved by find to its airport and then to a record, and file
 * either points at the imported file or goes through ChartFileCache with a callback that renders.
 * The mutex guards the kept lists, their order and the revision, but is released while sources are
 * read, so two threads may build the same list and the later result stays. Lists are shared and
 * constant, so a chart already found outlives the replacement of its list.
 */
#include "charts/chart_service.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>

#include "charts/chart_ids.hpp"
#include "core/clock.hpp"

namespace crewdesk::charts {
namespace fs = std::filesystem;
namespace {

using nlohmann::json;

// The format names, compared exactly in file and also used as keys into the file cache.
constexpr std::string_view kPng = "png";
constexpr std::string_view kPdf = "pdf";

// Approach types by the identifier's first letter (ARINC 424 route type).
std::string approach_type(char letter) {
  static const std::map<char, std::string> types = {
      {'B', "LOC BC"},  {'D', "VOR/DME"}, {'F', "FMS"}, {'G', "IGS"},   {'H', "RNP"},
      {'I', "ILS"},     {'J', "GLS"},     {'L', "LOC"}, {'N', "NDB"},   {'P', "GPS"},
      {'Q', "NDB/DME"}, {'R', "RNAV"},    {'S', "VOR"}, {'T', "TACAN"}, {'U', "SDF"},
      {'V', "VOR"},     {'W', "MLS"},     {'X', "LDA"}, {'Y', "MLS"},   {'Z', "MLS"}};
  // A letter outside the table gives the plain word "APPROACH", so a chart still gets a readable
  // name.
  const auto it = types.find(letter);
  return it == types.end() ? std::string("APPROACH") : it->second;
}

// "I05L" -> "ILS RWY 05L", "R23-Y" -> "RNAV Y RWY 23", "I05LZ" -> "ILS Z RWY 05L".
std::string approach_name(const std::string& id) {
  if (id.empty()) return "APPROACH";
  const std::string type = approach_type(id[0]);
  // Reads at most two digits after the type letter, so i ends at 1, 2 or 3. An i of 1 means there
  // is no runway number.
  std::size_t i = 1;
  while (i < id.size() && i < 3 && id[i] >= '0' && id[i] <= '9') ++i;
  // A circling-style identifier has no runway: "V-A" becomes "VOR A", and a lone "V" becomes
  // "VOR".
  if (i == 1) {
    const std::string rest = id.substr(1);
    return rest.empty() ? type : type + " " + (rest[0] == '-' ? rest.substr(1) : rest);
  }
  std::string runway = id.substr(1, i - 1);
  // A one-digit runway is padded to two, so "V5" reads "VOR RWY 05".
  if (runway.size() == 1) runway.insert(0, "0");
  // An L, R or C straight after the digits is taken as the runway's side, and what remains is the
  // variant. In "I05LZ" the side is L and the variant Z, while "R23-Y" has no side and its variant
  // loses the hyphen.
  if (i < id.size() && (id[i] == 'L' || id[i] == 'R' || id[i] == 'C')) runway.push_back(id[i++]);
  std::string variant = id.substr(i);
  if (!variant.empty() && variant[0] == '-') variant.erase(0, 1);
  return type + (variant.empty() ? "" : " " + variant) + " RWY " + runway;
}

// "RW05L" -> "05L".
std::string runway_number(const std::string& key) {
  return key.starts_with("RW") ? key.substr(2) : key;
}

// Joins the runways with slashes: "RW05L" and "RW23R" give "05L/23R". An empty list gives an empty
// text.
std::string runway_text(const std::vector<std::string>& keys) {
  std::string out;
  for (const auto& k : keys) {
    if (!out.empty()) out += '/';
    out += runway_number(k);
  }
  return out;
}

// Prefers the date the cycle takes effect. Without one it takes the first ten characters of the
// import time, which is the date in an ISO 8601 stamp.
std::string data_revision_date(const navdata::DatasetInfo& d) {
  if (!d.cycle_effective.empty()) return d.cycle_effective;
  return d.imported_at.substr(0, 10);
}

// Parses with exceptions turned off, so malformed text gives an empty list instead of stopping the
// build of the whole airport. Entries that are not strings are dropped: ["05L", 7, "23"] yields
// "05L" and "23".
std::vector<std::string> string_list(const std::string& json_text) {
  std::vector<std::string> out;
  const json j = json::parse(json_text, nullptr, false);
  if (!j.is_array()) return out;
  for (const auto& v : j) {
    if (v.is_string()) out.push_back(v.get<std::string>());
  }
  return out;
}

std::string content_type_of(std::string_view format) {
  return format == kPdf ? "application/pdf" : "image/png";
}

}  // namespace

// "type" and "category" carry the same value. "source" follows from the record's kind, while
// "generated" is the record's own flag.
json chart_record_json(const ChartRecord& r) {
  const bool imported = r.kind == ChartRecord::Kind::imported;
  return {{"chart_id", r.chart_id},
          {"airport_icao", r.airport_icao},
          {"name", r.name},
          {"type", r.category},
          {"category", r.category},
          {"geo_collaborated", r.geo_collaborated},
          {"recommend_procedures", r.recommend_procedures},
          {"recommend_runways", r.recommend_runways},
          {"url", ""},
          {"created_at", r.created_at},
          {"source", imported ? "imported" : "generated"},
          {"generated", r.generated},
          {"airac_cycle", r.airac_cycle},
          {"revision_date", r.revision_date}};
}

// Holds the rendered files and is the directory handed to ChartFileCache with the byte limit.
// Imported files have a directory of their own, which the cache is not given.
fs::path chart_files_dir(const fs::path& data_dir) {
  return data_dir / "charts";
}

fs::path imported_charts_dir(const fs::path& data_dir) {
  return data_dir / "charts-imported";
}

// The file cache is built from the members sources_ and now_s_, because the parameters have been
// moved from by then. Members are initialised in the order of their declaration, so both have to
// be declared before files_.
ChartService::ChartService(ChartSources sources, const fs::path& data_dir,
                           std::uint64_t cache_bytes, const std::vector<unsigned char>& signing_key,
                           std::function<std::int64_t()> now_s)
    : sources_(std::move(sources)),
      imported_dir_(imported_charts_dir(data_dir)),
      signer_(signing_key),
      now_s_(std::move(now_s)),
      files_(std::make_unique<ChartFileCache>(chart_files_dir(data_dir), cache_bytes,
                                              sources_.charts, now_s_)) {}

ChartService::~ChartService() = default;

// Names the state of the data behind the lists, so that comparing two strings tells whether a list
// is out of date. It joins the data set's id, the procedure revision if there is a source for one,
// and the time and size of the chart import, as in "12|p3|import 500 40". The result is kept for
// kRevisionRecheck, so a change in the data can go unnoticed for that long.
std::string ChartService::revision() {
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(mutex_);
    // An empty text means the revision has not been read yet.
    if (!revision_.empty() && now - revision_read_ < kRevisionRecheck) return revision_;
  }
  // Read without the lock, so other threads are not held up by the sources. Two threads may both
  // read here, and the last one to finish is kept.
  std::string r = std::to_string(sources_.navdata.current_dataset_id());
  if (sources_.procedure_revision) r += '|' + sources_.procedure_revision();
  if (const auto i = sources_.charts.chart_import())
    r += "|import " + std::to_string(i->imported_at) + ' ' + std::to_string(i->charts);
  std::lock_guard lock(mutex_);
  revision_ = r;
  // Stores the time taken before the sources were read, so a slow read shortens the time the value
  // is kept rather than hiding a change made during it.
  revision_read_ = now;
  return r;
}

// Lists are kept under the text asked for, not under the code build settles on, so an airport
// asked for by two identifiers can have two entries. Returns null for an airport with neither
// stored data nor imported charts, and that answer is not kept.
std::shared_ptr<const AirportCharts> ChartService::airport(std::string_view icao) {
  const std::string key(icao);
  const std::string rev = revision();
  {
    std::lock_guard lock(mutex_);
    if (const auto it = lists_.find(key); it != lists_.end() && it->second->revision == rev)
      return it->second;
  }
  // Built outside the lock, as it reads several sources and can take a while.
  auto built = build(key, rev);
  if (!built) return nullptr;
  std::lock_guard lock(mutex_);
  // A key enters order_ only when it is new, so the queue and the map hold the same keys.
  // Refreshing an out-of-date list leaves its place unchanged, and so does a hit: the list dropped
  // is the one first added longest ago, not the one least used. Holders of a dropped list keep it
  // through their shared pointer.
  if (!lists_.contains(key)) {
    order_.push_front(key);
    while (order_.size() > kAirportListsKept) {
      lists_.erase(order_.back());
      order_.pop_back();
    }
  }
  lists_[key] = built;
  return built;
}

std::shared_ptr<const AirportCharts> ChartService::build(const std::string& ident,
                                                         const std::string& rev) {
  auto out = std::make_shared<AirportCharts>();
  out->revision = rev;
  const auto stored = sources_.navdata.airport_by_ident(ident);
  // The code shown is the airport's ICAO code, else its stored identifier, else the text asked
  // for.
  std::string icao = ident;
  if (stored) icao = stored->icao_code.empty() ? stored->ident : stored->icao_code;
  out->icao = icao;
  auto imported = sources_.charts.imported_charts(icao);
  // Imported charts may be filed under the stored identifier instead. That is tried only when the
  // ICAO code finds none and the two differ.
  if (imported.empty() && stored && icao != stored->ident)
    imported = sources_.charts.imported_charts(stored->ident);
  if (!stored && imported.empty()) return nullptr;

  if (stored) {
    const auto dataset = sources_.navdata.current_dataset().value_or(navdata::DatasetInfo{});
    auto runways = sources_.navdata.runways(stored->id);
    auto layout = sources_.navdata.layout(stored->id);
    // Goes into the ids of the generated charts. A new data set or a new kDrawingRevision thus
    // changes the ids, and with them the cache keys, so a file drawn the old way is not found
    // under the new id.
    const std::string nav_revision =
        std::to_string(dataset.id) + '|' + std::string(kDrawingRevision);
    // A diagram needs something to draw: at least one runway or a layout with rows. Without either
    // there is no diagram record, though procedures and imported charts can still follow.
    if (!runways.empty() || (layout && layout->rows > 0)) {
      auto input = std::make_shared<DiagramInput>();
      input->airport = *stored;
      input->runways = runways;
      if (layout) input->layout = *layout;
      input->dataset = dataset;
      input->frequencies = sources_.navdata.frequencies(stored->id);
      out->diagram = input;
      ChartRecord r;
      r.kind = ChartRecord::Kind::diagram;
      r.chart_id = make_chart_id(icao, "APT", "", nav_revision);
      r.airport_icao = icao;
      r.name = icao + " AIRPORT DIAGRAM";
      r.category = "APT";
      r.geo_collaborated = true;
      for (const auto& rw : runways) r.recommend_runways.push_back(rw.ident);
      r.created_at = dataset.imported_at;
      r.generated = true;
      r.airac_cycle = dataset.cycle;
      r.revision_date = data_revision_date(dataset);
      out->records.push_back(std::move(r));
    }

    // The procedure source is optional, and one that is set may still return no catalogue for this
    // airport.
    const auto catalogue = sources_.procedures ? sources_.procedures(*stored) : std::nullopt;
    if (catalogue && catalogue->data.contains("runways") &&
        catalogue->data["runways"].is_object()) {
      struct Group {
        std::vector<ProcedureChartRunway> uses;
      };
      // Ordered by kind (departures, arrivals, approaches), then identifier.
      std::map<std::pair<int, std::string>, Group> groups;
      const std::vector<std::pair<const char*, std::string>> lists = {
          {"sids", "SID"}, {"stars", "STAR"}, {"apps", "APP"}};
      for (const auto& [key, entry] : catalogue->data["runways"].items()) {
        // Each use carries its runway's entry without the three procedure lists, which would
        // otherwise be copied along with each procedure.
        json runway_entry = entry;
        for (const auto& [list, kind] : lists) runway_entry.erase(list);
        for (int k = 0; k < static_cast<int>(lists.size()); ++k) {
          const auto it = entry.find(lists[k].first);
          if (it == entry.end() || !it->is_array()) continue;
          for (const auto& procedure : *it) {
            const std::string id = procedure.value("procedure_identifier", "");
            if (id.empty()) continue;
            // Gathers a procedure found under several runways into one group, so it becomes one
            // chart. "ABC1" in the SIDs of RW05L and RW05R gives a single record named "ABC1
            // DEPARTURE (RWY 05L/05R)". The same identifier under another kind stays separate,
            // because the kind is part of the key.
            groups[{k, id}].uses.push_back({key, runway_entry, procedure});
          }
        }
      }
      // Where the airport has no position of its own, its first runway's position is the centre of
      // the navaid search.
      const double lat = stored->lat.value_or(runways.empty() ? 0.0 : runways.front().lat);
      const double lon = stored->lon.value_or(runways.empty() ? 0.0 : runways.front().lon);
      // Fetched once for the airport and then copied into the input of each procedure chart.
      auto navaids = sources_.navaids ? sources_.navaids(lat, lon) : std::vector<ChartNavaid>{};
      // The airport's own localizers, which its approaches are flown on.
      for (const auto& ils : sources_.navdata.ils_by_airport(stored->ident)) {
        char frequency[16];
        std::snprintf(frequency, sizeof frequency, "%.2f", ils.frequency_mhz);
        navaids.push_back({ils.ident, ils.name, ils.kind, frequency, ils.lat, ils.lon});
      }
      for (auto& [which, group] : groups) {
        const std::string& kind = lists[static_cast<std::size_t>(which.first)].second;
        const std::string& id = which.second;
        ProcedureChartInput input;
        input.airport = *stored;
        input.runways = runways;
        input.kind = kind;
        input.procedure_identifier = id;
        input.navaids = navaids;
        input.source_line = catalogue->source_line;
        input.generated = catalogue->generated;
        input.dataset = dataset;
        ChartRecord r;
        r.kind = ChartRecord::Kind::procedure;
        r.airport_icao = icao;
        r.category = kind;
        r.geo_collaborated = true;
        r.recommend_procedures = {id};
        for (const auto& use : group.uses) {
          // A runway can hold several entries with the same identifier, such as separate
          // transitions, and is listed once all the same.
          if (std::find(r.recommend_runways.begin(), r.recommend_runways.end(), use.runway_key) ==
              r.recommend_runways.end())
            r.recommend_runways.push_back(use.runway_key);
        }
        // Sorted before the name is made from the list, so the order of the catalogue does not
        // show in it.
        std::sort(r.recommend_runways.begin(), r.recommend_runways.end());
        if (kind == "APP")
          r.name = approach_name(id);
        else
          r.name = id + (kind == "SID" ? " DEPARTURE" : " ARRIVAL") + " (RWY " +
                   runway_text(r.recommend_runways) + ")";
        // The catalogue's revision is part of the id as well, so imported procedures that change
        // get new ids while the navigation data stays the same.
        r.chart_id = make_chart_id(icao, kind, id, catalogue->revision + '|' + nav_revision);
        r.created_at = dataset.imported_at;
        r.generated = true;
        // Samples are made from the navigation data, so they carry its cycle; imported
        // procedures carry their own, which stays empty when their files name none.
        r.airac_cycle = catalogue->generated ? dataset.cycle : catalogue->airac_cycle;
        r.revision_date = catalogue->revision_date.empty() ? data_revision_date(dataset)
                                                           : catalogue->revision_date;
        // The index the input is about to get, so it must be taken before the push below. The
        // record and its input are tied together by this number alone.
        r.procedure = out->procedures.size();
        // Moves the uses out, so this has to come after the loop that reads the runways from them.
        input.uses = std::move(group.uses);
        out->procedures.push_back(std::move(input));
        out->records.push_back(std::move(r));
      }
    }
  }

  const auto summary = sources_.charts.chart_import();
  for (const auto& row : imported) {
    ChartRecord r;
    r.kind = ChartRecord::Kind::imported;
    r.chart_id = row.chart_id;
    r.airport_icao = icao;
    r.name = row.name;
    r.category = row.category;
    r.recommend_runways = string_list(row.runways_json);
    r.recommend_procedures = string_list(row.procedures_json);
    if (row.georeference_json) {
      // Text that does not parse to an object leaves the chart without a georeference. The chart
      // is still listed, with geo_collaborated false.
      const json g = json::parse(*row.georeference_json, nullptr, false);
      if (g.is_object()) r.georeference = g;
    }
    r.geo_collaborated = r.georeference.has_value();
    // The time of the import as a whole, so the imported records share one value.
    r.created_at = summary ? iso8601_utc(summary->imported_at) : "";
    r.revision_date = row.revision_date;
    r.file_name = row.file_name;
    r.file_format = row.content_type == "application/pdf" ? "pdf" : "png";
    out->records.push_back(std::move(r));
  }
  return out;
}

// The id names its airport, so only that airport's list is built and searched. An id that is
// malformed, belongs to an unknown airport or was made from data since replaced gives nullopt.
std::optional<FoundChart> ChartService::find(std::string_view chart_id) {
  const auto icao = chart_id_airport(chart_id);
  if (!icao) return std::nullopt;
  auto list = airport(*icao);
  if (!list) return std::nullopt;
  for (const auto& r : list->records) {
    // The result holds the list along with the pointer into it, which keeps the record alive after
    // the list is dropped or rebuilt.
    if (r.chart_id == chart_id) return FoundChart{list, &r};
  }
  return std::nullopt;
}

// An imported chart exists in one format only, so the wish for a vector file counts just for
// generated charts.
std::string ChartService::served_format(const ChartRecord& r, bool vector) {
  if (r.kind == ChartRecord::Kind::imported) return r.file_format;
  return std::string(vector ? kPdf : kPng);
}

// Takes generated records only, as file deals with imported ones before it gets here. Anything but
// PDF is drawn as PNG, so the format has to be checked beforehand.
std::string ChartService::render(const AirportCharts& a, const ChartRecord& r,
                                 std::string_view format) const {
  const bool pdf = format == kPdf;
  if (r.kind == ChartRecord::Kind::diagram) {
    return pdf ? render_diagram_pdf(*a.diagram)
               : render_diagram_png(*a.diagram, kServedPngWidth, kServedPngHeight);
  }
  const auto& input = a.procedures.at(r.procedure);
  return pdf ? render_procedure_chart_pdf(input)
             : render_procedure_chart_png(input, kServedPngWidth, kServedPngHeight);
}

// Throws std::invalid_argument for a format the chart does not come in and std::runtime_error when
// an imported file cannot be read from disk, so a caller can tell a wrong request from a lost
// file.
ChartFile ChartService::file(const FoundChart& chart, std::string_view format) {
  const ChartRecord& r = *chart.record;
  if (r.kind == ChartRecord::Kind::imported) {
    if (format != r.file_format) throw std::invalid_argument("the chart has no such file");
    const fs::path path = imported_dir_ / r.file_name;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) throw std::runtime_error("the imported chart file is missing");
    return ChartFile{path, content_type_of(format), static_cast<std::int64_t>(size)};
  }
  if (format != kPng && format != kPdf) throw std::invalid_argument("the chart has no such file");
  const auto list = chart.airport;
  // Drawing is passed as a callback and happens only if the cache calls it. The key is the chart
  // id and the format; the airport, cycle and date go along as details of the file.
  const auto cached =
      files_->get(r.chart_id, std::string(format), {r.airport_icao, r.airac_cycle, r.revision_date},
                  [&] { return render(*list, r, format); });
  return ChartFile{cached.path, content_type_of(format), cached.size};
}

std::optional<json> ChartService::planview(const FoundChart& chart) {
  const ChartRecord& r = *chart.record;
  if (r.kind == ChartRecord::Kind::imported) {
    if (!r.georeference) return std::nullopt;
    const json& g = *r.georeference;
    return json{
        {"latlng",
         {{"lat1", g["lat1"]}, {"lng1", g["lng1"]}, {"lat2", g["lat2"]}, {"lng2", g["lng2"]}}},
        {"pixels", {{"x1", g["x1"]}, {"y1", g["y1"]}, {"x2", g["x2"]}, {"y2", g["y2"]}}}};
  }
  // The size must be the one render uses for PNGs, since the pixel positions returned refer to
  // that image.
  const double w = kServedPngWidth, h = kServedPngHeight;
  std::optional<Georeference> geo;
  try {
    if (r.kind == ChartRecord::Kind::diagram)
      geo = diagram_georeference(*chart.airport->diagram, w, h);
    else
      geo = procedure_chart_georeference(chart.airport->procedures.at(r.procedure), w, h);
  } catch (const std::exception&) {
    return std::nullopt;  // nothing of it can be placed
  }
  // Two reference points well inside the page, south-west and north-east; the mapping is
  // linear, so any two points that differ on both axes give the whole page.
  const double x1 = std::round(w * 0.1), y1 = std::round(h * 0.9);
  // The pixels are rounded before they are turned into coordinates, so each pair matches exactly.
  // On a page of 1000 by 1400 the points are (100, 1260) and (900, 140); y grows downwards, so the
  // first is the southern one.
  const double x2 = std::round(w * 0.9), y2 = std::round(h * 0.1);
  const GeoPoint sw = geo->to_geo(x1, y1), ne = geo->to_geo(x2, y2);
  return json{{"latlng", {{"lat1", sw.lat}, {"lng1", sw.lon}, {"lat2", ne.lat}, {"lng2", ne.lon}}},
              {"pixels", {{"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}}}};
}

// Gathers airports from the cached files, the imported charts and the lists in memory. The set
// removes duplicates and sorts the result by code.
std::vector<CachedAirport> ChartService::cached_airports() {
  std::set<std::string> icaos;
  for (const auto& row : files_->rows()) icaos.insert(row.airport_icao);
  for (const auto& icao : sources_.charts.imported_chart_airports()) icaos.insert(icao);
  {
    // The lock ends with this block, before the loop below, because airport_status takes the same
    // mutex through airport.
    std::lock_guard lock(mutex_);
    for (const auto& [key, list] : lists_) icaos.insert(list->icao);
  }
  std::vector<CachedAirport> out;
  for (const auto& icao : icaos) {
    CachedAirport a;
    a.icao = icao;
    if (const auto status = airport_status(icao)) {
      a.metadata_exists = true;
      a.total_charts = static_cast<int>(status->size());
      for (const auto& c : *status) {
        // A chart counts once if it has either file, while the sizes of both are added up.
        if (c.has_png || c.has_pdf) ++a.cached_charts;
        a.data_size += c.png_size + c.pdf_size;
      }
    } else {
      // No list can be built for this airport any more, but its cached files still take up space,
      // so their sizes are summed from the rows. metadata_exists is left as it was initialised.
      for (const auto& row : files_->rows()) {
        if (row.airport_icao == icao) a.data_size += row.size;
      }
    }
    out.push_back(std::move(a));
  }
  return out;
}

// Reports which files exist, with their sizes. It asks the cache through find, which is given no
// callback to render with, though the airport's list may be built on the way.
std::optional<std::vector<CachedChart>> ChartService::airport_status(std::string_view icao) {
  const auto list = airport(icao);
  if (!list) return std::nullopt;
  std::vector<CachedChart> out;
  for (const auto& r : list->records) {
    CachedChart c{r.chart_id, r.name, r.category, r.airac_cycle, r.revision_date};
    if (r.kind == ChartRecord::Kind::imported) {
      // An imported file that cannot be read is reported as not there, with size 0, instead of
      // failing the whole airport.
      std::error_code ec;
      const auto size = fs::file_size(imported_dir_ / r.file_name, ec);
      const bool pdf = r.file_format == kPdf;
      (pdf ? c.has_pdf : c.has_png) = !ec;
      (pdf ? c.pdf_size : c.png_size) = ec ? 0 : static_cast<std::int64_t>(size);
    } else {
      if (const auto f = files_->find(r.chart_id, std::string(kPng))) {
        c.has_png = true;
        c.png_size = f->size;
      }
      if (const auto f = files_->find(r.chart_id, std::string(kPdf))) {
        c.has_pdf = true;
        c.pdf_size = f->size;
      }
    }
    out.push_back(std::move(c));
  }
  return out;
}

std::optional<std::vector<std::string>> ChartService::chart_ids(std::string_view icao) {
  const auto list = airport(icao);
  if (!list) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& r : list->records) out.push_back(r.chart_id);
  return out;
}

// Makes sure a chart's files are there and drops the results. Both formats are requested for a
// generated chart; for an imported one the call amounts to a check, which throws if its file is
// gone.
void ChartService::fill(std::string_view chart_id) {
  const auto chart = find(chart_id);
  if (!chart) throw std::runtime_error("no chart " + std::string(chart_id));
  if (chart->record->kind == ChartRecord::Kind::imported) {
    file(*chart, chart->record->file_format);
    return;
  }
  file(*chart, kPng);
  file(*chart, kPdf);
}

// Malformed and unknown ids both come back as nullopt, since find does not tell them apart.
std::optional<json> ChartService::chart_by_id(std::string_view chart_id) const {
  // The lookup builds lists on demand; its state is guarded by the mutex.
  auto* self = const_cast<ChartService*>(this);
  const auto chart = self->find(chart_id);
  if (!chart) return std::nullopt;
  return chart_record_json(*chart->record);
}

}  // namespace crewdesk::charts
