// The chart file cache: its byte bound removes the least recently used files, a failed drawing
// or write leaves no file and no row, one drawing serves concurrent requests, and a reopened
// cache keeps its files and their order.
#include "charts/chart_file_cache.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <latch>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "charts/chart_signing.hpp"

namespace crewdesk::charts {
namespace {

namespace fs = std::filesystem;

// The cache's rows in memory, as the database keeps them.
class MemoryRows : public store::ChartStore {
 public:
  std::vector<store::ChartFileRow> chart_files() override {
    std::lock_guard lock(mutex_);
    std::vector<store::ChartFileRow> out;
    for (const auto& [k, r] : rows_) out.push_back(r);
    return out;
  }
  void put_chart_file(const store::ChartFileRow& row) override {
    std::lock_guard lock(mutex_);
    rows_[{row.chart_id, row.format}] = row;
  }
  void touch_chart_file(std::string_view id, std::string_view format, std::int64_t t) override {
    std::lock_guard lock(mutex_);
    rows_[{std::string(id), std::string(format)}].last_used = t;
  }
  void remove_chart_file(std::string_view id, std::string_view format) override {
    std::lock_guard lock(mutex_);
    rows_.erase({std::string(id), std::string(format)});
  }
  std::vector<store::ImportedChartRow> imported_charts(std::string_view) override { return {}; }
  std::optional<store::ImportedChartRow> imported_chart(std::string_view) override {
    return std::nullopt;
  }
  std::vector<std::string> imported_chart_airports() override { return {}; }
  std::optional<store::ChartImportSummary> chart_import() override { return std::nullopt; }
  void replace_imported_charts(const std::vector<store::ImportedChartRow>&,
                               const store::ChartImportSummary&) override {}

  std::size_t size() {
    std::lock_guard lock(mutex_);
    return rows_.size();
  }

 private:
  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, store::ChartFileRow> rows_;
};

class ChartFileCacheTest : public ::testing::Test {
 protected:
  ChartFileCacheTest() : dir_(next_dir()) {}
  ~ChartFileCacheTest() override { fs::remove_all(dir_); }

  // A folder of its own for each test.
  static fs::path next_dir() {
    static int counter = 0;
    return fs::temp_directory_path() /
           ("chart-cache-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  }
  std::unique_ptr<ChartFileCache> open(std::uint64_t bound) {
    return std::make_unique<ChartFileCache>(dir_, bound, rows_, [this] { return now_.load(); });
  }
  static ChartFileCache::Render bytes(std::size_t n) {
    return [n] { return std::string(n, 'x'); };
  }
  std::set<std::string> files() const {
    std::set<std::string> out;
    for (const auto& f : fs::directory_iterator(dir_)) out.insert(f.path().filename().string());
    return out;
  }

  fs::path dir_;
  MemoryRows rows_;
  std::atomic<std::int64_t> now_{1000};
  const ChartFileFacts facts_{"ZSSS", "2513", "2025-12-25"};
};

TEST_F(ChartFileCacheTest, TheBoundRemovesTheLeastRecentlyUsedFiles) {
  auto cache = open(100);
  cache->get("zsss-a", "png", facts_, bytes(40));
  now_ += 100;
  cache->get("zsss-b", "png", facts_, bytes(40));
  now_ += 100;
  cache->get("zsss-a", "png", facts_, bytes(40));  // a is now the more recent
  now_ += 100;
  cache->get("zsss-c", "png", facts_, bytes(40));
  EXPECT_EQ(files(), (std::set<std::string>{"zsss-a.png", "zsss-c.png"}));
  EXPECT_EQ(cache->total_bytes(), 80u);
  EXPECT_EQ(rows_.size(), 2u);
  EXPECT_EQ(cache->renders(), 3u) << "a was served from disk the second time";

  // Reopened (a restart), the order read back from the rows still decides.
  cache.reset();
  cache = open(100);
  EXPECT_EQ(cache->total_bytes(), 80u);
  now_ += 100;
  cache->get("zsss-d", "png", facts_, bytes(40));
  EXPECT_EQ(files(), (std::set<std::string>{"zsss-c.png", "zsss-d.png"}));
}

TEST_F(ChartFileCacheTest, AFailedDrawingOrWriteLeavesNoFileAndNoRow) {
  auto cache = open(1000);
  EXPECT_THROW(cache->get("zsss-a", "png", facts_,
                          []() -> std::string { throw std::runtime_error("cannot draw"); }),
               std::runtime_error);
  // The write fails at the rename: a folder stands where the file should go.
  fs::create_directories(dir_ / "zsss-b.pdf" / "in-the-way");
  EXPECT_THROW(cache->get("zsss-b", "pdf", facts_, bytes(10)), std::runtime_error);
  EXPECT_EQ(files(), (std::set<std::string>{"zsss-b.pdf"})) << "only the folder, no temporary file";
  EXPECT_EQ(rows_.size(), 0u);
  EXPECT_FALSE(cache->find("zsss-a", "png"));
  // The next request draws again.
  EXPECT_EQ(cache->get("zsss-a", "png", facts_, bytes(5)).size, 5);
}

TEST_F(ChartFileCacheTest, ConcurrentRequestsForOneMissingFileDrawItOnce) {
  auto cache = open(1000);
  std::atomic<int> drawings{0};
  std::latch started(1);
  std::latch release(1);
  const auto slow = [&] {
    ++drawings;
    started.count_down();
    release.wait();
    return std::string(7, 'p');
  };
  std::vector<std::thread> threads;
  std::atomic<int> answered{0};
  threads.emplace_back([&] {
    if (cache->get("zsss-a", "png", facts_, slow).size == 7) ++answered;
  });
  started.wait();
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      if (cache->get("zsss-a", "png", facts_, slow).size == 7) ++answered;
    });
  }
  release.count_down();
  for (auto& t : threads) t.join();
  EXPECT_EQ(drawings.load(), 1);
  EXPECT_EQ(answered.load(), 5);
}

TEST(ChartAddressSigner, SignsForOneChartFormatAndTime) {
  const AddressSigner signer(std::vector<unsigned char>(32, 7));
  const std::string path = signer.sign({"zsss-abcdefghijklmnopqrst", "png", 2000});
  const auto q = path.find('?');
  const std::string name = path.substr(kChartFilePath.size(), q - kChartFilePath.size());
  const std::string sig = path.substr(path.find("sig=") + 4);
  EXPECT_TRUE(signer.verify(name, "2000", sig, 1999));
  EXPECT_FALSE(signer.verify(name, "2000", sig, 2000)) << "expired at its time";
  const AddressSigner other(std::vector<unsigned char>(32, 8));
  EXPECT_FALSE(other.verify(name, "2000", sig, 1999)) << "another install's key";
}

}  // namespace
}  // namespace crewdesk::charts
