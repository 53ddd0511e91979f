/*
 * Makes a report's text in a temporary file and passes it to put in blocks once the report is
 * finished.
 */
#include "cli/quiet_text.h"

#include <string_view>
#include <vector>

#include "files/temporary_file.h"

namespace debitor {

void PutFileText(FileHandle file, const TextPut& put) {
  std::vector<char> buffer(1 << 16);
  FileSeek(file, 0);
  // Each block holds at most 65536 bytes; a read of 0 bytes ends the loop.
  for (uint32_t got; (got = FileReadSome(file, static_cast<uint32_t>(buffer.size()), buffer.data())) > 0;)
    if (!put(std::string_view(buffer.data(), got))) break;
}

Outcome QuietReportText(const std::function<LedgerStatus(ReportRun& run, const LedgerBooks& books, FileHandle text)>& write,
                        const std::function<Outcome(LedgerStatus status)>& failure, const TextPut& put) {
  LedgerBooks books;
  if (LedgerStatus s = OpenLedgerBooks(books); s != LedgerStatus::Done) return failure(s);
  FileHandle text = kNoFile;
  if (!FileCreateTemporary(text)) {
    CloseLedgerBooks(books);
    return Failure("cannot make a private file");
  }
  ReportRun run(ReportRun::Quiet);
  LedgerStatus s = write(run, books, text);
  Outcome outcome = s == LedgerStatus::Done ? Done() : failure(s);
  // Only a report that ended in Done is handed on, so a failed one puts out no partial text.
  if (outcome.Ok()) PutFileText(text, put);
  FileClose(text);
  return outcome;
}

}  // namespace debitor
