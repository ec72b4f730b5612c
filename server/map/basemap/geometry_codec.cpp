#include "map/basemap/geometry_codec.hpp"

#include <cstdint>
#include <cstring>

namespace crewdesk::basemap {
namespace {

template <class T>
void put(std::string& out, T v) {
  char buf[sizeof(T)];
  std::memcpy(buf, &v, sizeof(T));
  out.append(buf, sizeof(T));
}

template <class T>
bool get(std::string_view& in, T& v) {
  if (in.size() < sizeof(T)) return false;
  std::memcpy(&v, in.data(), sizeof(T));
  in.remove_prefix(sizeof(T));
  return true;
}

}  // namespace

std::string encode_geometry(const tiles::Feature& f) {
  std::string out;
  put<std::uint8_t>(out, static_cast<std::uint8_t>(f.type));
  put<std::uint32_t>(out, static_cast<std::uint32_t>(f.parts.size()));
  for (const auto& part : f.parts) {
    put<std::uint32_t>(out, static_cast<std::uint32_t>(part.size()));
    for (const auto& p : part) {
      put<double>(out, p.x);
      put<double>(out, p.y);
    }
  }
  return out;
}

bool decode_geometry(std::string_view in, tiles::Feature& f) {
  std::uint8_t type;
  std::uint32_t parts;
  if (!get(in, type) || type < 1 || type > 3 || !get(in, parts)) return false;
  f.type = static_cast<tiles::GeomType>(type);
  f.parts.clear();
  f.parts.reserve(parts);
  for (std::uint32_t i = 0; i < parts; ++i) {
    std::uint32_t n;
    if (!get(in, n) || in.size() < static_cast<std::size_t>(n) * 16) return false;
    std::vector<tiles::WorldPoint> pts(n);
    for (auto& p : pts) get(in, p.x), get(in, p.y);
    f.parts.push_back(std::move(pts));
  }
  f.update_bbox();
  return in.empty();
}

}  // namespace crewdesk::basemap
