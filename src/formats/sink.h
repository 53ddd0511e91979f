// What one table format does behind the writer.  The writer checks the order
// of the steps and the shape of each row; a sink only writes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/table.h"

namespace debitor {

struct SinkColumn {
  std::string key;
  std::string title;
  CellKind kind;
};

class TableSink {
 public:
  virtual ~TableSink() = default;
  // Exactly one of the two opens is called.  A descriptor is not closed by
  // the sink; a path is.
  virtual TableResult OpenFd(int fd) = 0;
  virtual TableResult OpenPath(const std::string& path) = 0;
  virtual TableResult Begin(const std::vector<SinkColumn>& columns, std::string_view sheet_title,
                            uint32_t sheet_rows) = 0;
  virtual TableResult Row(std::span<const Cell> cells) = 0;
  // Called once, also after a failure (then only to release: failed is set).
  virtual TableResult Finish(bool failed) = 0;
};

std::unique_ptr<TableSink> MakeCsvSink();
std::unique_ptr<TableSink> MakeCsvExcelSink();
std::unique_ptr<TableSink> MakeXlsxSink();
std::unique_ptr<TableSink> MakeOdsSink();

TableResult WriteFailure(int error);
TableResult OpenFailure(int error);
TableResult LibraryFailure(std::string detail);

}  // namespace debitor
