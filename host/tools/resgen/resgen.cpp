// resgen: turns files into C++ sources at build time.
//
//   resgen table <input-dir> <output.cpp> <function> [--depfile <file>] [--cache <dir>]
//       every file under <input-dir> (names starting with "." skipped), Brotli-compressed,
//       keyed by its absolute path, in a perfect-hash table returned by
//       `const ResourceTable& crewdesk::host::generated::<function>()`. With --cache, the
//       compressed form of each content is kept in <dir> and reused by later runs.
//   resgen embed <input-file> <output.cpp> <namespace> <name>
//       the file's bytes as `extern const std::string_view <namespace>::<name>`.
//
// Outputs are rewritten only when their content changes, so dependants rebuild only then.

#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numeric>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/resources/perfect_hash.hpp"

namespace fs = std::filesystem;
namespace phf = crewdesk::host::phf;

namespace {

constexpr int kBrotliQuality = 11;
constexpr int kBrotliWindowBits = 24;
constexpr std::size_t kLiteralBytesPerLine = 96;
constexpr std::uint64_t kMaxSeedAttempts = 1000;

struct InputFile {
  std::string key;  // "/assets/app.js"
  fs::path path;
  std::string bytes;
  std::string compressed;
};

[[noreturn]] void die(const std::string& message) {
  std::cerr << "resgen: " << message << '\n';
  std::exit(1);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) die("cannot read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  return std::move(out).str();
}

void write_if_changed(const fs::path& path, const std::string& content) {
  std::error_code ec;
  if (fs::exists(path, ec) && read_file(path) == content) return;
  fs::create_directories(path.parent_path(), ec);
  const fs::path tmp = path.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) die("cannot write " + tmp.string());
  }
  fs::rename(tmp, path, ec);
  if (ec) die("cannot replace " + path.string() + ": " + ec.message());
}

// Octal escapes are always three digits, so a following digit can never extend them.
void append_literal(std::string& out, std::string_view bytes) {
  out += '"';
  std::size_t on_line = 0;
  for (unsigned char c : bytes) {
    if (on_line == kLiteralBytesPerLine) {
      out += "\"\n    \"";
      on_line = 0;
    }
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
    } else {
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\%03o", c);
      out += esc;
    }
    ++on_line;
  }
  out += '"';
}

bool is_text(std::string_view key) {
  for (std::string_view ext : {".html", ".js", ".mjs", ".css", ".json", ".svg", ".txt", ".map"}) {
    if (key.ends_with(ext)) return true;
  }
  return false;
}

std::string compress(const InputFile& file) {
  std::string out(BrotliEncoderMaxCompressedSize(file.bytes.size()) + 64, '\0');
  std::size_t out_size = out.size();
  const bool ok = BrotliEncoderCompress(
      kBrotliQuality, kBrotliWindowBits, is_text(file.key) ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC,
      file.bytes.size(), reinterpret_cast<const std::uint8_t*>(file.bytes.data()), &out_size,
      reinterpret_cast<std::uint8_t*>(out.data()));
  if (!ok) die("Brotli compression failed for " + file.path.string());
  out.resize(out_size);
  return out;
}

// The cache name covers the content, its size, the compression settings and the mode.
fs::path cache_entry(const fs::path& cache_dir, const InputFile& file) {
  char name[96];
  std::snprintf(name, sizeof name, "%016llx%016llx-%zu-q%dw%d%c.br",
                static_cast<unsigned long long>(phf::hash64(file.bytes, 0x243F6A8885A308D3ull)),
                static_cast<unsigned long long>(phf::hash64(file.bytes, 0x13198A2E03707344ull)),
                file.bytes.size(), kBrotliQuality, kBrotliWindowBits,
                is_text(file.key) ? 't' : 'g');
  return cache_dir / name;
}

std::string compress_cached(const InputFile& file, const fs::path& cache_dir) {
  if (cache_dir.empty()) return compress(file);
  const fs::path entry = cache_entry(cache_dir, file);
  std::error_code ec;
  if (fs::exists(entry, ec)) return read_file(entry);
  std::string compressed = compress(file);
  write_if_changed(entry, compressed);
  return compressed;
}

// Keeps the cache to the current contents, so it never grows beyond one table's worth.
void prune_cache(const fs::path& cache_dir, const std::vector<InputFile>& files) {
  std::vector<fs::path> keep;
  keep.reserve(files.size());
  for (const auto& f : files) keep.push_back(cache_entry(cache_dir, f));
  std::sort(keep.begin(), keep.end());
  for (const auto& entry : fs::directory_iterator(cache_dir)) {
    if (!std::binary_search(keep.begin(), keep.end(), entry.path())) fs::remove(entry.path());
  }
}

void compress_all(std::vector<InputFile>& files, const fs::path& cache_dir) {
  std::atomic<std::size_t> next{0};
  const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < workers; ++w) {
    pool.emplace_back([&] {
      for (std::size_t i; (i = next.fetch_add(1)) < files.size();) {
        files[i].compressed = compress_cached(files[i], cache_dir);
      }
    });
  }
  for (auto& t : pool) t.join();
}

std::vector<InputFile> collect(const fs::path& root) {
  std::vector<InputFile> files;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) die("input directory " + root.string() + " does not exist");
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(".")) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    std::string key = "/" + fs::relative(it->path(), root).generic_string();
    files.push_back({std::move(key), it->path(), read_file(it->path()), {}});
  }
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
  return files;
}

struct Layout {
  std::uint64_t seed = 0;
  std::vector<phf::Displacement> displacements;
  std::vector<std::size_t> slot_to_file;
};

// Places the buckets largest first; each takes the first displacement pair under which all
// of its keys land in distinct free slots.
bool try_layout(const std::vector<InputFile>& files, std::uint64_t seed, Layout& layout) {
  const auto n = static_cast<std::uint32_t>(files.size());
  const std::size_t bucket_count =
      std::max<std::size_t>(1, (n + phf::kKeysPerBucket - 1) / phf::kKeysPerBucket);
  std::vector<phf::KeyHashes> hashes(n);
  std::vector<std::vector<std::uint32_t>> buckets(bucket_count);
  for (std::uint32_t i = 0; i < n; ++i) {
    hashes[i] = phf::key_hashes(files[i].key, seed);
    buckets[phf::bucket_of(hashes[i], static_cast<std::uint32_t>(bucket_count))].push_back(i);
  }
  std::vector<std::size_t> order(bucket_count);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return buckets[a].size() > buckets[b].size();
  });

  layout.seed = seed;
  layout.displacements.assign(bucket_count, {0, 0});
  constexpr std::size_t kFree = SIZE_MAX;
  layout.slot_to_file.assign(n, kFree);
  std::vector<std::uint32_t> taken;
  for (std::size_t b : order) {
    const auto& keys = buckets[b];
    if (keys.empty()) break;
    bool placed = false;
    for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
        taken.clear();
        bool fits = true;
        for (std::uint32_t k : keys) {
          const std::uint32_t s = phf::slot_of(hashes[k], {d1, d2}, n);
          if (layout.slot_to_file[s] != kFree ||
              std::find(taken.begin(), taken.end(), s) != taken.end()) {
            fits = false;
            break;
          }
          taken.push_back(s);
        }
        if (!fits) continue;
        for (std::size_t j = 0; j < keys.size(); ++j) layout.slot_to_file[taken[j]] = keys[j];
        layout.displacements[b] = {d1, d2};
        placed = true;
      }
    }
    if (!placed) return false;
  }
  return true;
}

Layout build_layout(const std::vector<InputFile>& files) {
  Layout layout;
  for (std::uint64_t seed = 0; seed < kMaxSeedAttempts; ++seed) {
    if (try_layout(files, seed, layout)) return layout;
  }
  die("no perfect hash found for " + std::to_string(files.size()) + " keys");
}

std::string emit_table(const std::vector<InputFile>& files, const Layout& layout,
                       const std::string& function, const fs::path& root) {
  std::string out;
  out += "// Generated by resgen from " + root.generic_string() + ": " +
         std::to_string(files.size()) + " resources. Do not edit.\n";
  out +=
      "#include \"core/resources/resource_table.hpp\"\n\n"
      "namespace crewdesk::host::generated {\nnamespace {\n\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    out += "// " + files[i].key + "\nconstexpr char kData" + std::to_string(i) + "[] =\n    ";
    append_literal(out, files[i].compressed);
    out += ";\n";
  }
  if (files.empty()) {
    out += "constinit const PerfectHashTable kTable{{}, {}, 0};\n";
  } else {
    out += "\nconstexpr ResourceEntry kSlots[] = {\n";
    for (std::size_t file_index : layout.slot_to_file) {
      const InputFile& f = files[file_index];
      out += "    {std::string_view(";
      append_literal(out, f.key);
      out += ", " + std::to_string(f.key.size()) + "), std::string_view(kData" +
             std::to_string(file_index) + ", " + std::to_string(f.compressed.size()) + "), " +
             std::to_string(f.bytes.size()) + "},\n";
    }
    out += "};\n\nconstexpr phf::Displacement kDisplacements[] = {\n";
    for (const auto& d : layout.displacements) {
      out += "    {" + std::to_string(d.d1) + "u, " + std::to_string(d.d2) + "u},\n";
    }
    out += "};\n\nconstinit const PerfectHashTable kTable{kSlots, kDisplacements, " +
           std::to_string(layout.seed) + "ull};\n";
  }
  out += "\n}  // namespace\n\nconst ResourceTable& " + function +
         "() noexcept { return kTable; }\n\n";
  out += "}  // namespace crewdesk::host::generated\n";
  return out;
}

std::string depfile_path(const fs::path& p) {
  std::string out;
  for (char c : p.generic_string()) {
    if (c == ' ' || c == '#' || c == '\\') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

int run_table(const fs::path& root, const fs::path& output, const std::string& function,
              const fs::path& depfile, const fs::path& cache_dir) {
  std::vector<InputFile> files = collect(root);
  if (!cache_dir.empty()) fs::create_directories(cache_dir);
  compress_all(files, cache_dir);
  if (!cache_dir.empty()) prune_cache(cache_dir, files);
  const Layout layout = build_layout(files);
  write_if_changed(output, emit_table(files, layout, function, root));
  if (!depfile.empty()) {
    std::string deps = depfile_path(output) + ":";
    for (const auto& f : files) deps += " \\\n  " + depfile_path(fs::absolute(f.path));
    write_if_changed(depfile, deps + "\n");
  }
  std::size_t raw = 0, packed = 0;
  for (const auto& f : files) raw += f.bytes.size(), packed += f.compressed.size();
  std::cout << "resgen: " << files.size() << " resources, " << raw << " bytes, " << packed
            << " compressed\n";
  return 0;
}

int run_embed(const fs::path& input, const fs::path& output, const std::string& ns,
              const std::string& name) {
  const std::string bytes = read_file(input);
  std::string out =
      "// Generated by resgen from " + input.filename().generic_string() + ". Do not edit.\n";
  out += "#include <string_view>\n\nnamespace " + ns + " {\n\nextern const std::string_view " +
         name + ";\n";
  out += "const std::string_view " + name + "(\n    ";
  append_literal(out, bytes);
  out += ",\n    " + std::to_string(bytes.size()) + ");\n\n}  // namespace " + ns + "\n";
  write_if_changed(output, out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 4 && args[0] == "table") {
    fs::path depfile, cache_dir;
    for (std::size_t i = 4; i < args.size(); i += 2) {
      if (i + 1 >= args.size()) die("option " + args[i] + " needs a value");
      if (args[i] == "--depfile")
        depfile = args[i + 1];
      else if (args[i] == "--cache")
        cache_dir = args[i + 1];
      else
        die("unknown option " + args[i]);
    }
    return run_table(args[1], args[2], args[3], depfile, cache_dir);
  }
  if (args.size() == 5 && args[0] == "embed") return run_embed(args[1], args[2], args[3], args[4]);
  die("usage: resgen table <input-dir> <output.cpp> <function> [--depfile <file>] [--cache <dir>]\n"
      "       resgen embed <input-file> <output.cpp> <namespace> <name>");
}
