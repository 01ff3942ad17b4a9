#pragma once
// The report rates the mouse's report-rate index 0-4 stands for (the index goes to byte 11 of
// the settings block; the mouse interprets it).

#include <array>

namespace zr::pages {

inline constexpr std::array<int, 5> kReportRateHz{125, 250, 500, 1000, 2000};

}  // namespace zr::pages
