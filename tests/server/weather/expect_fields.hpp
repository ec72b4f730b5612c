// A test helper that checks a decoded record field by field.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace crewdesk::weather::testing {

/// Checks every member of `expected` against `record`; a null member means "must be absent".
inline void expect_fields(const nlohmann::json& record, const nlohmann::json& expected,
                          const std::string& what) {
  for (const auto& [key, value] : expected.items()) {
    if (value.is_null()) {
      EXPECT_FALSE(record.contains(key))
          << what << ": unexpected " << key << " = " << record[key].dump();
      continue;
    }
    ASSERT_TRUE(record.contains(key)) << what << ": missing " << key << " in " << record.dump();
    if (value.is_number_float()) {
      EXPECT_NEAR(record[key].get<double>(), value.get<double>(), 0.05) << what << ": " << key;
    } else {
      EXPECT_EQ(record[key], value) << what << ": " << key;
    }
  }
}

}  // namespace crewdesk::weather::testing
