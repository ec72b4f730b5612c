// The chart service through the real server, over data the command line imported: the chart
// list of an airport with imported procedures, an airport with sample procedures and imported
// chart files; the served files and their signed addresses; the georeference against the
// drawn PNG; ids across a restart; imports with a broken sidecar; pinboard records.
#include <cairo/cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "api/messages.hpp"
#include "charts/chart_service.hpp"
#include "core/clock.hpp"
#include "support/commands.hpp"
#include "support/imported_server.hpp"

namespace crewdesk::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kPngWidth = 1654;
constexpr int kPngHeight = 2339;

// The interface's runway grouping patterns.
const std::regex kRunwayPair(R"(RWY?\s*(\d{1,2}[LRC]?)\s*[/-]\s*(\d{1,2}[LRC]?))");
const std::regex kRunway(R"(RWY?\s*(\d{1,2}[LRC]?))");

std::set<std::string> procedure_ids(const json& catalogue) {
  std::set<std::string> out;
  for (const auto& [key, entry] : catalogue["runways"].items()) {
    for (const char* list : {"sids", "stars", "apps"}) {
      for (const auto& p : entry[list]) out.insert(p["procedure_identifier"].get<std::string>());
    }
  }
  return out;
}

class ChartsApi : public ImportedServerTest {
 protected:
  void SetUp() override {
    std::string out;
    const std::string p = fixture_path("procedures");
    ASSERT_EQ(run_server_command("import xplane " + fixture_path("e2e/airports/apt.dat") + " " + p +
                                     "/navdata/fix.dat " + p + "/navdata/nav.dat --data " +
                                     data_.string(),
                                 out),
              0)
        << out;
    ASSERT_EQ(run_server_command("import cifp " + p + "/cifp --data " + data_.string(), out), 0)
        << out;
    import_output_.clear();
    ASSERT_EQ(
        run_server_command("import charts " + fixture_path("charts") + " --data " + data_.string(),
                           import_output_),
        0)
        << import_output_;
    start();
  }

  HttpResult get(const std::string& target, const Headers& headers = {}) {
    return client_->get(target, headers);
  }
  HttpResult get_keyed(const std::string& target, const std::string& language = "en-US") {
    return client_->get("/crewdesk-api" + target,
                        server_->client_headers({{"Accept-Language", language}}));
  }
  json charts_of(const std::string& icao) {
    const json body = get_api("/charts/jeppesen/" + icao);
    EXPECT_EQ(status_, 200) << body.dump();
    return body["data"]["charts"];
  }
  json first_of(const json& charts, const std::string& category) {
    for (const auto& c : charts) {
      if (c["category"] == category) return c;
    }
    ADD_FAILURE() << "no " << category << " chart";
    return json::object();
  }
  // The path and query of a signed address answered for `chart_id`.
  std::string signed_path(const std::string& chart_id, bool vector = false) {
    const json body = get_api((vector ? "/charts/image/" : "/charts/jeppesen/image/") + chart_id);
    EXPECT_EQ(status_, 200) << body.dump();
    std::string url = body["data"]["url"];
    // Root-relative, so the client resolves it against the server's own address.
    EXPECT_TRUE(url.starts_with("/charts/file/")) << url;
    return url;
  }
  charts::ChartService& service() { return *server_->app().services().chart_service; }

  std::string import_output_;
};

TEST_F(ChartsApi, ListsTheDiagramOneChartPerProcedureAndTheImportedCharts) {
  const json zsss = charts_of("zsss");
  ASSERT_FALSE(zsss.empty());
  const json& apt = zsss[0];
  EXPECT_EQ(apt["name"], "ZSSS AIRPORT DIAGRAM");
  EXPECT_EQ(apt["category"], "APT");

  const std::set<std::string> fields = {"chart_id",
                                        "airport_icao",
                                        "name",
                                        "type",
                                        "category",
                                        "geo_collaborated",
                                        "recommend_procedures",
                                        "recommend_runways",
                                        "url",
                                        "created_at",
                                        "source",
                                        "generated",
                                        "airac_cycle",
                                        "revision_date"};
  std::set<std::string> ids, charted;
  for (const auto& c : zsss) {
    SCOPED_TRACE(c.dump());
    std::set<std::string> keys;
    for (const auto& [k, v] : c.items()) keys.insert(k);
    EXPECT_EQ(keys, fields);
    EXPECT_TRUE(ids.insert(c["chart_id"].get<std::string>()).second) << "ids are unique";
    EXPECT_TRUE(std::regex_match(c["chart_id"].get<std::string>(), std::regex("^[a-z0-9-]+$")));
    EXPECT_EQ(c["airport_icao"], "ZSSS");
    EXPECT_EQ(c["type"], c["category"]);
    EXPECT_EQ(c["url"], "") << "never a file path";
    EXPECT_EQ(c["source"], "generated");
    EXPECT_EQ(c["generated"], true);
    EXPECT_EQ(c["geo_collaborated"], true);
    EXPECT_FALSE(c["revision_date"].get<std::string>().empty());
    if (c["category"] == "APT") continue;
    // One chart per procedure, whose name carries its runway for the interface's groups.
    ASSERT_EQ(c["recommend_procedures"].size(), 1u);
    EXPECT_TRUE(charted.insert(c["recommend_procedures"][0].get<std::string>()).second);
    ASSERT_FALSE(c["recommend_runways"].empty());
    const std::string name = c["name"];
    std::smatch m;
    ASSERT_TRUE(std::regex_search(name, m, kRunwayPair) || std::regex_search(name, m, kRunway));
    EXPECT_EQ("RW" + std::string(m[1]).insert(0, m[1].length() == 1 ? "0" : ""),
              c["recommend_runways"][0])
        << "the name's first runway is the chart's";
    EXPECT_EQ(c["airac_cycle"], "") << "the CIFP folder names no cycle, and no other is claimed";
  }
  const json catalogue = get_api("/airport/ZSSS/procedures?type=ALL")["data"];
  EXPECT_EQ(charted, procedure_ids(catalogue));
  EXPECT_EQ(first_of(zsss, "APP")["name"], "ILS RWY 36");

  // Imported chart files are listed with their sidecars' facts after the generated charts.
  const json zsam = charts_of("ZSAM");
  std::vector<json> imported;
  for (const auto& c : zsam) {
    if (c["source"] == "imported") imported.push_back(c);
  }
  ASSERT_EQ(imported.size(), 2u) << zsam.dump();
  EXPECT_EQ(imported[0]["name"], "ZSAM AIRPORT CHART");
  EXPECT_EQ(imported[0]["generated"], false);
  EXPECT_EQ(imported[0]["geo_collaborated"], true);
  EXPECT_EQ(imported[0]["recommend_runways"], json({"RW05", "RW23"}));
  EXPECT_EQ(imported[1]["category"], "APP");
  EXPECT_EQ(imported[1]["geo_collaborated"], false);
  EXPECT_EQ(imported[1]["recommend_procedures"], json({"I05"}));

  // Sample procedures of an airport no import covers are charted the same way.
  const json ksfo = charts_of("KSFO");
  EXPECT_GT(ksfo.size(), 1u);

  // The same answer by the other path, revalidated by its ETag and gzipped on request.
  const auto plain = get_keyed("/charts/ZSSS");
  EXPECT_EQ(plain.json()["data"]["charts"], zsss);
  const auto again =
      client_->get("/crewdesk-api/charts/jeppesen/ZSSS",
                   server_->client_headers({{"If-None-Match", plain.header("etag")}}));
  EXPECT_EQ(again.status, 304);
  const auto packed = client_->get("/crewdesk-api/charts/jeppesen/ZSSS",
                                   server_->client_headers({{"Accept-Encoding", "gzip"}}));
  EXPECT_EQ(packed.header("content-encoding"), "gzip");
  EXPECT_EQ(json::parse(gunzip(packed.body))["data"]["charts"], zsss);
}

TEST_F(ChartsApi, UnknownAirportsAndChartsAre404InTheClientsLanguage) {
  const std::string unknown_chart = "zsss-aaaaaaaaaaaaaaaaaaaa";
  struct Case {
    std::string target;
    api::Message message;
    std::string value;
  };
  const std::vector<Case> cases = {
      {"/charts/jeppesen/XXXX", api::Message::airport_not_found, "XXXX"},
      {"/charts/XXXX", api::Message::airport_not_found, "XXXX"},
      {"/charts/detail/" + unknown_chart, api::Message::chart_not_found, unknown_chart},
      {"/charts/jeppesen/image/" + unknown_chart, api::Message::chart_not_found, unknown_chart},
      {"/charts/jeppesen/geo/ZSSS/coordinate/" + unknown_chart, api::Message::chart_not_found,
       unknown_chart},
      {"/charts/detail/not-an-id", api::Message::chart_not_found, "not-an-id"},
  };
  for (const auto& [language, lang] :
       std::vector<std::pair<std::string, Lang>>{{"zh-CN", Lang::zh_cn}, {"ja-JP", Lang::ja_jp}}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(language + " " + c.target);
      const auto res = get_keyed(c.target, language);
      EXPECT_EQ(res.status, 404);
      EXPECT_EQ(res.json()["message"], api::message(lang, c.message, c.value));
    }
  }
  // The client key is required as on every operation.
  EXPECT_EQ(get("/crewdesk-api/charts/jeppesen/ZSSS").status, 403);
}

// The width and height a PNG's header gives.
std::pair<int, int> png_size(const std::string& png) {
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  const auto be32 = [&](std::size_t at) {
    return (std::uint8_t(png[at]) << 24) | (std::uint8_t(png[at + 1]) << 16) |
           (std::uint8_t(png[at + 2]) << 8) | std::uint8_t(png[at + 3]);
  };
  return {be32(16), be32(20)};
}

TEST_F(ChartsApi, DownloadsTheDiagramAsPngAtTheServedSizeAndAsAOnePagePdf) {
  const std::string id = charts_of("ZSSS")[0]["chart_id"];
  const json address = get_api("/charts/jeppesen/image/" + id)["data"];
  EXPECT_EQ(address["type"], "image/png");
  EXPECT_EQ(address["expire_in"], 600);

  // Neither the client key nor a session: the signed address is the authority.
  const auto png = get(signed_path(id), {{"Origin", "https://elsewhere.example"}});
  ASSERT_EQ(png.status, 200) << png.body.substr(0, 200);
  EXPECT_EQ(png.header("content-type"), "image/png");
  EXPECT_EQ(png.header("access-control-allow-origin"), "*");
  const std::regex cache(R"(private, max-age=(\d+))");
  std::smatch m;
  const std::string cache_control = png.header("cache-control");
  ASSERT_TRUE(std::regex_match(cache_control, m, cache)) << cache_control;
  EXPECT_LE(std::stoi(m[1]), 600);
  EXPECT_GE(std::stoi(m[1]), 590);
  EXPECT_EQ(png_size(png.body), std::make_pair(kPngWidth, kPngHeight));

  const json vector = get_api("/charts/image/" + id)["data"];
  EXPECT_EQ(vector["type"], "application/pdf");
  const auto pdf = get(signed_path(id, true));
  ASSERT_EQ(pdf.status, 200);
  EXPECT_EQ(pdf.header("content-type"), "application/pdf");
  EXPECT_TRUE(pdf.body.starts_with("%PDF"));
  const std::regex page(R"(/Type\s*/Page[^s])");
  EXPECT_EQ(std::distance(std::sregex_iterator(pdf.body.begin(), pdf.body.end(), page),
                          std::sregex_iterator()),
            1);

  // An imported PDF is served as the file it is.
  std::string imported_pdf;
  for (const auto& c : charts_of("ZSAM")) {
    if (c["source"] == "imported" && c["category"] == "APP") imported_pdf = c["chart_id"];
  }
  EXPECT_EQ(get_api("/charts/jeppesen/image/" + imported_pdf)["data"]["type"], "application/pdf");
  EXPECT_FALSE(
      get_api("/charts/jeppesen/geo/ZSAM/coordinate/" + imported_pdf)["data"].contains("planview"))
      << "an imported PDF has no georeference";
  const auto file = get(signed_path(imported_pdf));
  EXPECT_EQ(file.status, 200);
  EXPECT_TRUE(file.body.starts_with("%PDF-1.4"));
}

TEST_F(ChartsApi, SignedAddressesAreCheckedWholeAndExpire) {
  const std::string id = charts_of("ZSSS")[0]["chart_id"];
  const std::string other = charts_of("KSFO")[0]["chart_id"];
  const std::string good = signed_path(id);
  const std::string others = signed_path(other);
  const auto query = [](const std::string& path, const std::string& name) {
    const std::regex r(name + "=([^&]*)");
    std::smatch m;
    return std::regex_search(path, m, r) ? std::string(m[1]) : std::string();
  };
  const std::string expires = query(good, "expires"), sig = query(good, "sig");
  std::string flipped = sig;
  flipped[3] = flipped[3] == 'A' ? 'B' : 'A';
  const std::string base = "/charts/file/" + id + ".png";
  const auto expired_at = Clock().now_s() - 1;
  const std::string expired = service().signer().sign({id, "png", expired_at});

  struct Case {
    std::string what, path;
    int status;
  };
  const std::vector<Case> cases = {
      {"valid", good, 200},
      {"expired", expired, 403},
      {"tampered signature", base + "?expires=" + expires + "&sig=" + flipped, 403},
      {"tampered expiry",
       base + "?expires=" + std::to_string(std::stoll(expires) + 1) + "&sig=" + sig, 403},
      {"another chart's signature",
       base + "?expires=" + query(others, "expires") + "&sig=" + query(others, "sig"), 403},
      {"another format", "/charts/file/" + id + ".pdf?expires=" + expires + "&sig=" + sig, 403},
      {"no signature", base + "?expires=" + expires, 403},
      {"no query", base, 403},
      {"not an id", "/charts/file/..%2Fcrewdesk.db.png?expires=" + expires + "&sig=" + sig, 403},
      {"expiry not a number", base + "?expires=12x&sig=" + sig, 403},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what + ": " + c.path);
    const auto res = get(c.path);
    EXPECT_EQ(res.status, c.status);
    if (c.status == 403) {
      EXPECT_EQ(res.json()["code"], 403) << "an envelope and nothing else";
      EXPECT_EQ(res.json()["message"],
                api::message(Lang::en_us, api::Message::chart_address_invalid));
      EXPECT_EQ(res.header("content-type").find("image"), std::string::npos);
    }
  }
}

TEST_F(ChartsApi, IdsResolveAfterARestartWithoutListingFirst) {
  std::vector<std::string> ids;
  for (const auto& c : charts_of("ZSSS")) ids.push_back(c["chart_id"]);
  start();  // a new server over the same data directory
  const json detail = get_api("/charts/detail/" + ids[0]);
  ASSERT_EQ(status_, 200) << detail.dump();
  EXPECT_EQ(detail["data"]["name"], "ZSSS AIRPORT DIAGRAM");
  std::vector<std::string> again;
  for (const auto& c : charts_of("ZSSS")) again.push_back(c["chart_id"]);
  EXPECT_EQ(again, ids);
}

TEST_F(ChartsApi, ImportReportsABrokenSidecarAndARerunReplacesTheCharts) {
  EXPECT_NE(import_output_.find("12-1.png: its sidecar is not a JSON object"), std::string::npos)
      << import_output_;
  EXPECT_NE(import_output_.find("Imported 2 charts of 1 airport; 1 left out"), std::string::npos)
      << import_output_;

  // A folder with one chart left: the rerun replaces the import, and its old file goes.
  const fs::path folder = dir_.path() / "charts" / "ZSAM";
  fs::create_directories(folder);
  for (const char* f : {"11-1.pdf", "11-1.pdf.json"})
    fs::copy_file(fixture_path("charts/ZSAM/") + f, folder / f);
  std::string out;
  ASSERT_EQ(
      run_server_command(
          "import charts " + (dir_.path() / "charts").string() + " --data " + data_.string(), out),
      0)
      << out;
  start();
  std::vector<std::string> names;
  for (const auto& c : charts_of("ZSAM")) {
    if (c["source"] == "imported") names.push_back(c["name"]);
  }
  EXPECT_EQ(names, std::vector<std::string>{"ILS RWY 05"});
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& f : fs::directory_iterator(charts::imported_charts_dir(data_)))
    ++files;
  EXPECT_EQ(files, 1u);
  const json sources = get_api("/info/sources")["data"]["sources"];
  EXPECT_NE(
      sources.dump().find(R"({"edition":null,"id":"charts","mode":"imported","name":"charts")"),
      std::string::npos)
      << sources.dump();

  // A folder whose every chart is broken changes nothing.
  fs::remove(folder / "11-1.pdf.json");
  EXPECT_NE(
      run_server_command(
          "import charts " + (dir_.path() / "charts").string() + " --data " + data_.string(), out),
      0);
  EXPECT_EQ(charts_of("ZSAM").back()["name"], "ILS RWY 05");
}

TEST_F(ChartsApi, PinboardEntriesCarryTheChartRecord) {
  const json chart = charts_of("ZSSS")[1];
  server_->create_user("alice", "correct horse");
  server_->create_user("bobby", "battery staple");
  const std::string alice = server_->session("alice", "correct horse")["access_token"];
  const std::string bob = server_->session("bobby", "battery staple")["access_token"];
  ASSERT_EQ(client_
                ->post("/crewdesk-api/user/pinboard",
                       {{"action", "pin"}, {"chart_id", chart["chart_id"]}}, server_->bearer(alice))
                .status,
            200);
  const json board = client_->get("/crewdesk-api/user/pinboard", server_->bearer(alice))
                         .json()["data"]["pinboard"];
  ASSERT_EQ(board.size(), 1u);
  EXPECT_EQ(board[0]["data"], chart);
  EXPECT_TRUE(client_->get("/crewdesk-api/user/pinboard", server_->bearer(bob))
                  .json()["data"]["pinboard"]
                  .empty());
}

// KSEA of the X-Plane fixture: two north-south runways, drawn with a white threshold bar
// centred on each runway end.
class ChartGeo : public ImportedServerTest {
 protected:
  void SetUp() override {
    std::string out;
    ASSERT_EQ(import_xplane_fixtures(data_, out), 0) << out;
    start();
  }
};

struct Pixels {
  cairo_surface_t* surface;
  ~Pixels() { cairo_surface_destroy(surface); }
  // The red, green and blue of a pixel (Cairo keeps them in a native-endian word).
  std::array<int, 3> at(int x, int y) const {
    const auto* row = cairo_image_surface_get_data(surface) +
                      static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface);
    const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(row)[x];
    return {static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255),
            static_cast<int>(v & 255)};
  }
};

Pixels decode(const std::string& png) {
  struct Reader {
    const std::string* bytes = nullptr;
    std::size_t at = 0;
  } reader{&png};
  const auto read = [](void* closure, unsigned char* out, unsigned int n) {
    auto* r = static_cast<Reader*>(closure);
    if (r->at + n > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->bytes->data() + r->at, n);
    r->at += n;
    return CAIRO_STATUS_SUCCESS;
  };
  return Pixels{cairo_image_surface_create_from_png_stream(read, &reader)};
}

TEST_F(ChartGeo, TheImageBoundsPutARunwayThresholdWhereThePngDrawsIt) {
  const json list = get_api("/charts/jeppesen/KSEA")["data"]["charts"];
  const std::string id = list[0]["chart_id"];
  const json geo = get_api("/charts/jeppesen/geo/KSEA/coordinate/" + id)["data"];
  ASSERT_TRUE(geo.contains("planview")) << geo.dump();
  const json& ll = geo["planview"]["latlng"];
  const json& px = geo["planview"]["pixels"];

  // The viewer's image bounds from the reference rectangle.
  const double w = kPngWidth, h = kPngHeight;
  const double x1 = px["x1"], y1 = px["y1"], x2 = px["x2"], y2 = px["y2"];
  const double lat1 = ll["lat1"], lng1 = ll["lng1"], lat2 = ll["lat2"], lng2 = ll["lng2"];
  const double r = std::abs(lng2 - lng1) / (x2 - x1), i = std::abs(lat2 - lat1) / (y1 - y2);
  const double sw_lng = lng1 - x1 * r, sw_lat = lat1 - (h - y1) * i;
  const double ne_lng = lng2 + std::abs(w - x2) * r, ne_lat = lat2 + y2 * i;

  const json body = get_api("/charts/jeppesen/image/" + id);
  const std::string url = body["data"]["url"];
  const auto res = client_->get(url.substr(url.find("/charts/file/")));
  ASSERT_EQ(res.status, 200);
  const Pixels image = decode(res.body);
  ASSERT_EQ(cairo_surface_status(image.surface), CAIRO_STATUS_SUCCESS);

  const json runways = get_api("/airport/KSEA/runways")["data"];
  for (const auto& rw : runways) {
    if (rw["runway_identifier"] != "RW16L" && rw["runway_identifier"] != "RW16C") continue;
    SCOPED_TRACE(rw["runway_identifier"].get<std::string>());
    const double lat = rw["runway_latitude"], lon = rw["runway_longitude"];
    const double ex = (lon - sw_lng) / (ne_lng - sw_lng) * w;
    const double ey = (ne_lat - lat) / (ne_lat - sw_lat) * h;
    // Down the centre line from above the end: the threshold bar's white rows.
    const int cx = static_cast<int>(std::lround(ex));
    int first = -1, last = -1;
    for (int y = static_cast<int>(ey) - 12; y <= static_cast<int>(ey) + 12; ++y) {
      const auto p = image.at(cx, y);
      const bool white = p[0] >= 254 && p[1] >= 254 && p[2] >= 254;
      if (white && first < 0) first = y;
      if (white) last = y;
      if (!white && first >= 0) break;
    }
    ASSERT_GE(first, 0) << "no threshold bar near " << ex << ", " << ey;
    EXPECT_NEAR((first + last) / 2.0, ey, 2.0);
    // Across the runway well inside it: the pavement's middle.
    const int row = static_cast<int>(ey) + 60;
    int left = -1, right = -1;
    for (int x = cx - 40; x <= cx + 40; ++x) {
      const auto p = image.at(x, row);
      if (p[0] < 100 && p[1] < 100 && p[2] < 100) {
        if (left < 0) left = x;
        right = x;
      }
    }
    ASSERT_GE(left, 0);
    EXPECT_NEAR((left + right) / 2.0, ex, 2.0);
  }
}

}  // namespace
}  // namespace crewdesk::testing
