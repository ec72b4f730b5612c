/*
 * Compares the built-in World Magnetic Model with its published values and checks the edges of its
 * use: years outside its validity, the poles, malformed coefficient text and the conversion of
 * dates to decimal years. Field tests share the one built-in model by const reference. Parser
 * tests build their own from short texts and compare the exact error message.
 */
#include "navdata/magnetic_model.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace crewdesk::navdata {
namespace {

// The model's published test values (WMM2025 report, test value table): decimal year, height above
// the ellipsoid (km), latitude, longitude, then X, Y, Z, H, F (nT), I and D (degrees).
struct WmmCase {
  // Rows are filled by position, so the fields must keep the order of the table. The last four
  // follow from x, y and z: in the first row, atan2(145.9, 6521.6) is 1.28 degrees, the
  // declination.
  double year, height_km, lat, lon, x, y, z, h, f, i, d;
};

// The rows cover two dates, two heights and three places. The 2027.5 rows also exercise the yearly
// change of the coefficients, which has no effect at the epoch.
constexpr WmmCase kWmm2025TestValues[] = {
    {2025.0, 0, 80, 0, 6521.6, 145.9, 54791.5, 6523.2, 55178.5, 83.21, 1.28},
    {2025.0, 0, 0, 120, 39677.8, -109.6, -10580.2, 39677.9, 41064.3, -14.93, -0.16},
    {2025.0, 0, -80, 240, 6117.5, 15751.9, -52022.5, 16898.1, 54698.2, -72.00, 68.78},
    {2025.0, 100, 80, 0, 6216.0, 92.4, 52598.8, 6216.7, 52964.9, 83.26, 0.85},
    {2025.0, 100, 0, 120, 37688.6, -96.2, -10152.1, 37688.7, 39032.1, -15.08, -0.15},
    {2025.0, 100, -80, 240, 5907.6, 14780.3, -49540.7, 15917.1, 52035.0, -72.19, 68.21},
    {2027.5, 0, 80, 0, 6500.8, 294.5, 54869.4, 6507.5, 55253.9, 83.24, 2.59},
    {2027.5, 0, 0, 120, 39701.6, -167.4, -10381.8, 39702.0, 41036.9, -14.65, -0.24},
    {2027.5, 0, -80, 240, 6200.7, 15730.3, -51783.7, 16908.3, 54474.2, -71.92, 68.49},
    {2027.5, 100, 80, 0, 6196.7, 233.8, 52670.5, 6201.1, 53034.3, 83.29, 2.16},
    {2027.5, 100, 0, 120, 37711.5, -148.7, -9969.8, 37711.8, 39007.4, -14.81, -0.23},
    {2027.5, 100, -80, 240, 5984.0, 14760.1, -49317.7, 15927.0, 51825.7, -72.10, 67.93},
};

TEST(MagneticModel, ReproducesThePublishedTestValues) {
  const MagneticModel& model = MagneticModel::builtin();
  // Half a unit of the table's last digit, plus floating-point slack.
  constexpr double kNt = 0.05 + 1e-6;
  constexpr double kDeg = 0.005 + 1e-6;
  for (const WmmCase& c : kWmm2025TestValues) {
    // The comparisons below carry no message of their own, so this trace is what identifies the
    // failing row.
    SCOPED_TRACE(testing::Message()
                 << c.year << " " << c.height_km << " km " << c.lat << "," << c.lon);
    // The argument order differs from WmmCase, where year and height come first.
    const MagneticField f = model.field(c.lat, c.lon, c.height_km, c.year);
    EXPECT_NEAR(f.north_nt, c.x, kNt);
    EXPECT_NEAR(f.east_nt, c.y, kNt);
    EXPECT_NEAR(f.down_nt, c.z, kNt);
    EXPECT_NEAR(f.horizontal_nt, c.h, kNt);
    EXPECT_NEAR(f.total_nt, c.f, kNt);
    EXPECT_NEAR(f.inclination_deg, c.i, kDeg);
    EXPECT_NEAR(f.declination_deg, c.d, kDeg);
  }
}

TEST(MagneticModel, CarriesItsEpochAndValidity) {
  const MagneticModel& model = MagneticModel::builtin();
  EXPECT_EQ(model.name(), "WMM-2025");
  EXPECT_EQ(model.release_date(), "11/13/2024");
  EXPECT_DOUBLE_EQ(model.epoch(), 2025.0);
  EXPECT_DOUBLE_EQ(model.valid_until(), 2030.0);
  // Data older than the model is evaluated at the model's epoch, newer data inside its validity.
  EXPECT_DOUBLE_EQ(model.clamp_year(2013.7), 2025.0);
  EXPECT_DOUBLE_EQ(model.clamp_year(2026.25), 2026.25);
  // The upper limit is exclusive: a later year lands just below 2030, not on it.
  EXPECT_LT(model.clamp_year(2031.0), 2030.0);
  EXPECT_GT(model.clamp_year(2031.0), 2029.99);
}

// The usual formula for the east component divides by the cosine of the latitude, which vanishes
// at the poles, so they need separate handling.
TEST(MagneticModel, StaysFiniteAtTheGeographicPoles) {
  const MagneticModel& model = MagneticModel::builtin();
  for (const double lat : {90.0, -90.0}) {
    const MagneticField f = model.field(lat, 30.0, 0.0, 2026.0);
    EXPECT_TRUE(std::isfinite(f.declination_deg)) << lat;
    EXPECT_GT(f.total_nt, 50000.0) << lat;
  }
  // Just off the pole the east component must agree with its polar limit.
  const MagneticField near_pole = model.field(89.99999999, 30.0, 0.0, 2026.0);
  const MagneticField pole = model.field(90.0, 30.0, 0.0, 2026.0);
  EXPECT_NEAR(near_pole.east_nt, pole.east_nt, 1.0);
}

TEST(MagneticModel, RejectsBrokenCoefficientFiles) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "empty coefficient file"},
      {"abc WMM\n", "line 1: expected the header \"EPOCH NAME DATE\""},
      {"2025.0 WMM-X 01/01/2025\n  1  0  -29351.8  0.0  12.0\n",
       "line 2: expected n m g h g_dot h_dot"},
      {"2025.0 WMM-X 01/01/2025\n 13  0  1.0  0.0  0.0  0.0\n",
       "line 2: degree or order out of range"},
      {"2025.0 WMM-X 01/01/2025\n  1  0  -29351.8  0.0  12.0  0.0\n9999\n",
       "coefficient n=1 m=1 is missing"},
  };
  for (const auto& c : cases) {
    // Declared inside the loop so that a message from the previous case cannot satisfy this one.
    std::string error;
    EXPECT_FALSE(MagneticModel::parse(c.text, error).has_value()) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(MagneticModel, CountsDecimalYearsByDay) {
  using namespace std::chrono;
  EXPECT_DOUBLE_EQ(decimal_year(sys_days{2025y / January / 1}), 2025.0);
  // July 2 comes 182 days after January 1, and 182 / 365 is 0.4986.
  EXPECT_NEAR(decimal_year(sys_days{2027y / July / 2}), 2027.4986, 1e-4);
  // A leap year divides by 366, so its last day still falls short of 2029.
  EXPECT_NEAR(decimal_year(sys_days{2028y / December / 31}), 2028 + 365.0 / 366.0, 1e-9);
}

}  // namespace
}  // namespace crewdesk::navdata
