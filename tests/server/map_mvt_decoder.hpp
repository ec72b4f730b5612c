// A small Mapbox Vector Tile decoder for the map tests, written against the 2.1 format with
// protozero's reader (not with the encoder under test).
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <protozero/pbf_reader.hpp>
#include <string>
#include <variant>
#include <vector>

namespace crewdesk::testing {

using MvtValue = std::variant<std::string, double, std::int64_t, bool>;

struct MvtFeature {
  std::uint64_t id = 0;
  int type = 0;  // 1 point, 2 line, 3 polygon
  std::map<std::string, MvtValue> props;
  std::vector<std::uint32_t> commands;                  // raw geometry stream
  std::vector<std::vector<std::pair<int, int>>> parts;  // decoded: points, lines or rings

  std::string text(const std::string& key) const {
    auto it = props.find(key);
    return it != props.end() && std::holds_alternative<std::string>(it->second)
               ? std::get<std::string>(it->second)
               : "";
  }
  // A number of any encoding; NaN when the key is missing or not a number.
  double number(const std::string& key) const {
    auto it = props.find(key);
    if (it == props.end()) return std::numeric_limits<double>::quiet_NaN();
    if (const auto* d = std::get_if<double>(&it->second)) return *d;
    if (const auto* i = std::get_if<std::int64_t>(&it->second)) return static_cast<double>(*i);
    return std::numeric_limits<double>::quiet_NaN();
  }
};

struct MvtLayer {
  std::string name;
  std::uint32_t version = 0, extent = 0;
  std::vector<MvtFeature> features;
};

inline std::int32_t unzigzag(std::uint32_t v) {
  return static_cast<std::int32_t>((v >> 1) ^ (~(v & 1) + 1));
}

inline std::map<std::string, MvtLayer> decode_mvt(const std::string& bytes) {
  std::map<std::string, MvtLayer> out;
  protozero::pbf_reader tile(bytes);
  while (tile.next(3)) {
    protozero::pbf_reader layer = tile.get_message();
    MvtLayer l;
    std::vector<std::string> keys;
    std::vector<MvtValue> values;
    std::vector<std::string> raw_features;
    while (layer.next()) {
      switch (layer.tag()) {
        case 1:
          l.name = layer.get_string();
          break;
        case 2:
          raw_features.push_back(layer.get_string());
          break;
        case 3:
          keys.push_back(layer.get_string());
          break;
        case 4: {
          protozero::pbf_reader v = layer.get_message();
          while (v.next()) {
            switch (v.tag()) {
              case 1:
                values.emplace_back(v.get_string());
                break;
              case 2:
                values.emplace_back(static_cast<double>(v.get_float()));
                break;
              case 3:
                values.emplace_back(v.get_double());
                break;
              case 4:
                values.emplace_back(v.get_int64());
                break;
              case 5:
                values.emplace_back(static_cast<std::int64_t>(v.get_uint64()));
                break;
              case 6:
                values.emplace_back(v.get_sint64());
                break;
              case 7:
                values.emplace_back(v.get_bool());
                break;
              default:
                v.skip();
            }
          }
          break;
        }
        case 5:
          l.extent = layer.get_uint32();
          break;
        case 15:
          l.version = layer.get_uint32();
          break;
        default:
          layer.skip();
      }
    }
    for (const auto& raw : raw_features) {
      protozero::pbf_reader f(raw);
      MvtFeature feat;
      std::vector<std::uint32_t> tags;
      while (f.next()) {
        switch (f.tag()) {
          case 1:
            feat.id = f.get_uint64();
            break;
          case 2:
            for (auto t : f.get_packed_uint32()) tags.push_back(t);
            break;
          case 3:
            feat.type = f.get_enum();
            break;
          case 4:
            for (auto c : f.get_packed_uint32()) feat.commands.push_back(c);
            break;
          default:
            f.skip();
        }
      }
      for (std::size_t i = 0; i + 1 < tags.size(); i += 2)
        feat.props[keys.at(tags[i])] = values.at(tags[i + 1]);
      int x = 0, y = 0;
      std::vector<std::pair<int, int>>* current = nullptr;
      for (std::size_t i = 0; i < feat.commands.size();) {
        const std::uint32_t cmd = feat.commands[i] & 7, count = feat.commands[i] >> 3;
        ++i;
        if (cmd == 7) continue;
        for (std::uint32_t k = 0; k < count; ++k) {
          x += unzigzag(feat.commands[i]), y += unzigzag(feat.commands[i + 1]);
          i += 2;
          if (cmd == 1) {
            feat.parts.emplace_back();
            current = &feat.parts.back();
          }
          current->emplace_back(x, y);
        }
      }
      l.features.push_back(std::move(feat));
    }
    out[l.name] = std::move(l);
  }
  return out;
}

/// Area by the surveyor's formula in tile coordinates (positive = clockwise on screen).
inline double ring_area(const std::vector<std::pair<int, int>>& r) {
  double s = 0;
  for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
    s += static_cast<double>(r[j].first) * r[i].second -
         static_cast<double>(r[i].first) * r[j].second;
  return s / 2;
}

}  // namespace crewdesk::testing
