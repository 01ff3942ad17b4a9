#pragma once
// A result matrix printed into the test log: one row per operation, one column per knob, each
// cell the result codes of the knob aimed at the first and at the last packet ("1/0"), with a
// '!' after a cell that broke a rule.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace zr::faults {

class MatrixTable {
 public:
  MatrixTable(std::string title, std::vector<std::string> columns)
      : title_(std::move(title)), columns_(std::move(columns)) {}

  void set(const std::string& row, const std::string& column, const std::string& text) {
    if (cells_.find(row) == cells_.end()) {
      rows_.push_back(row);
    }
    cells_[row][column] = text;
  }

  std::string render() const {
    std::size_t rowWidth = 4;
    for (const std::string& row : rows_) {
      rowWidth = std::max(rowWidth, row.size());
    }
    std::vector<std::size_t> widths;
    for (const std::string& column : columns_) {
      std::size_t width = column.size();
      for (const auto& [row, cells] : cells_) {
        if (auto it = cells.find(column); it != cells.end()) {
          width = std::max(width, it->second.size());
        }
      }
      widths.push_back(width);
    }
    std::string out = title_ + "\n";
    out += pad("", rowWidth);
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      out += " | " + pad(columns_[c], widths[c]);
    }
    out += "\n";
    for (const std::string& row : rows_) {
      out += pad(row, rowWidth);
      const auto& cells = cells_.at(row);
      for (std::size_t c = 0; c < columns_.size(); ++c) {
        const auto it = cells.find(columns_[c]);
        out += " | " + pad(it == cells.end() ? "" : it->second, widths[c]);
      }
      out += "\n";
    }
    return out;
  }

 private:
  static std::string pad(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
  }

  std::string title_;
  std::vector<std::string> columns_;
  std::vector<std::string> rows_;
  std::map<std::string, std::map<std::string, std::string>> cells_;
};

}  // namespace zr::faults
