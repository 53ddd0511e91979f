/*
 * Sends a text file to the printer as one job, as a PDF of its lines or as its raw bytes,
 * depending on what the destination takes. PrintFile falls back on the shared g_printerName when a
 * request names no destination, so SelectPrinter or SetPrinterName has to set it before such a
 * request. It describes the destination, opens the job and passes it to SendPdf or SendRaw; both
 * read through ReadThrough and end the job with Close or Abort. PrintOutcomeText turns the outcome
 * into the operator's line.
 */
#include "output/printing.h"

#include <cstdint>
#include <string>

#include "common/strings.h"
#include "files/file_services.h"
#include "pdf/text_pdf.h"
#include "platform/backend.h"
#include "platform/printer.h"

namespace debitor {

// The printer chosen at start-up, NUL-terminated.
static std::array<char, 128> g_printerName{'P', 'R', 'N', 0};

const std::array<char, 128>& PrinterName() { return g_printerName; }

// A name longer than 127 bytes is cut to 127, so the terminator always has its byte: a 200-byte
// name ends with the 0 at index 127.
void SetPrinterName(std::string_view name) {
  size_t n = name.size() < g_printerName.size() - 1 ? name.size() : g_printerName.size() - 1;
  CopyBytes(name.data(), g_printerName.data(), static_cast<uint16_t>(n));
  g_printerName[n] = 0;
}

namespace {

void SetLocalPrinter() {
  // The zeros clear what SelectPrinter may have left and also terminate the name, as only the
  // name's own bytes are copied after them.
  g_printerName.fill(0);
  CopyBytes(kLocalPrinter.data(), g_printerName.data(), static_cast<uint16_t>(kLocalPrinter.size()));
}

PrintOutcome OutcomeOf(PrintStatus status) {
  switch (status) {
    case PrintStatus::Ok:
      return PrintOutcome::Done;
    case PrintStatus::NoPrinter:
      return PrintOutcome::NoPrinter;
    case PrintStatus::Unreachable:
      return PrintOutcome::Unreachable;
    case PrintStatus::NotAccepting:
      return PrintOutcome::NotAccepting;
    case PrintStatus::NoSuchPrinter:
      return PrintOutcome::NoSuchPrinter;
    case PrintStatus::Failed:
      break;
  }
  return PrintOutcome::Failed;
}

// Reads the file from start to its end in blocks, handing each to take;
// false when it could not be read to its end or take refused a block.
template <class Take>
bool ReadThrough(FileHandle handle, uint64_t start, uint64_t end, std::string& block, Take take) {
  // Seeking on each call lets a caller read the same stretch again, for a further copy or for the
  // second pass of the PDF.
  FileSeek(handle, start);
  uint64_t position = start;
  for (;;) {
    uint32_t got = FileReadSome(handle, static_cast<uint32_t>(block.size()), block.data());
    if (got == 0) break;
    position += got;
    if (!take(std::string_view(block.data(), got))) return false;
  }
  return position >= end;  // short of the end: a failed read
}

PrintOutcome SendRaw(Printer& printer, FileHandle handle, uint64_t start, uint64_t end, std::string& block,
                     int copies) {
  for (int copy = 0; copy < copies; ++copy) {
    bool sent = ReadThrough(handle, start, end, block,
                            [&](std::string_view bytes) { return printer.Write(bytes.data(), bytes.size()); });
    // The form feed ends each copy, so the next starts on a new page: two copies go as file, form
    // feed, file, form feed, before the single Close.
    const char formFeed = 0x0C;
    if (!sent || !printer.Write(&formFeed, 1)) {
      printer.Abort();
      return PrintOutcome::Failed;
    }
  }
  return printer.Close() ? PrintOutcome::Done : PrintOutcome::Failed;
}

PrintOutcome SendPdf(Printer& printer, FileHandle handle, uint64_t start, uint64_t end, std::string& block,
                     const std::string& title) {
  // The widest line first: it decides the font size before the first page.
  LineWidths widths;
  bool read = ReadThrough(handle, start, end, block, [&](std::string_view bytes) {
    widths.Add(bytes);
    return true;
  });
  if (!read) {
    printer.Abort();
    return PrintOutcome::Failed;
  }
  PdfOptions options;
  options.title = title;
  // Only lines wider than the default column count change it; narrower text keeps the default.
  if (widths.Widest() > options.columns) options.columns = widths.Widest();
  TextPdfWriter writer;
  PdfResult made = writer.OpenTaker([&](const void* data, size_t count) { return printer.Write(data, count); },
                                    options);
  if (made.ok())
    read = ReadThrough(handle, start, end, block, [&](std::string_view bytes) { return writer.Add(bytes).ok(); });
  // Finish runs even when opening failed or the second pass stopped, and its status alone tells a
  // missing font from other failures.
  PdfResult finished = writer.Finish();
  if (!read || !finished.ok()) {
    printer.Abort();
    return finished.status == PdfError::Font ? PrintOutcome::NoFont : PrintOutcome::Failed;
  }
  return printer.Close() ? PrintOutcome::Done : PrintOutcome::Failed;
}

}  // namespace

void SelectPrinter() {
  FileHandle setup = kNoFile;
  if (FileOpen(setup, "PRINTER.STP")) {
    uint8_t marker[3];
    bool read = FileRead(setup, 3, marker);
    FileClose(setup);
    if (read && EntriesEqual(marker, "Net", 3)) {
      g_printerName.fill(' ');
      std::string name;
      if (Plat().printer->FindNetworkPrinter(name) && !name.empty()) {
        size_t n = name.size() < g_printerName.size() - 1 ? name.size() : g_printerName.size() - 1;
        CopyBytes(name.data(), g_printerName.data(), static_cast<uint16_t>(n));
        g_printerName[n] = 0;
        return;
      }
    }
  }
  // Reached when PRINTER.STP is absent or unreadable, when its first three bytes are not Net, or
  // when no network printer name is found.
  SetLocalPrinter();
}

PrintOutcome PrintFile(FileHandle handle, uint16_t blockLength, const PrintRequest& request) {
  Printer& printer = *Plat().printer;
  DestinationInfo info;
  PrintStatus described =
      printer.Describe(request.destination.empty() ? std::string(g_printerName.data()) : request.destination, info);
  if (described != PrintStatus::Ok) return OutcomeOf(described);
  // Checked before Open, so a stopped queue is given no job.
  if (!info.accepting) return PrintOutcome::NotAccepting;
  PrintJob job;
  job.destination = info.name;
  job.format = info.takesPdf ? JobFormat::Pdf : JobFormat::Raw;
  // A count below 1 prints one copy: 0 and -3 both become 1.
  job.copies = request.copies < 1 ? 1 : request.copies;
  job.title = request.title;
  // The file's end, to tell the end of the copy from a failed read.
  uint64_t start = FilePosition(handle);
  uint64_t end = FileSize(handle);
  // FileSize moves the position to the end; this puts it back even if Open then refuses the job.
  FileSeek(handle, start);
  PrintStatus opened = printer.Open(job);
  if (opened != PrintStatus::Ok) return OutcomeOf(opened);
  // A zero length still gives a one-byte block; an empty one would read nothing and look like the
  // end of the file at once.
  std::string block(blockLength == 0 ? 1 : blockLength, '\0');
  return info.takesPdf ? SendPdf(printer, handle, start, end, block, job.title)
                       : SendRaw(printer, handle, start, end, block, job.copies);
}

bool PrintTextFile(FileHandle handle, uint16_t blockLength) {
  return PrintFile(handle, blockLength, PrintRequest{}) == PrintOutcome::Done;
}

std::string PrintOutcomeText(PrintOutcome outcome) {
  switch (outcome) {
    case PrintOutcome::Done:
      return {};
    case PrintOutcome::NoPrinter:
      return "Принтер не настроен";
    case PrintOutcome::Unreachable:
      return "Нет связи с сервером печати";
    case PrintOutcome::NotAccepting:
      return "Очередь принтера остановлена";
    case PrintOutcome::NoSuchPrinter:
      return "Принтер не найден";
    case PrintOutcome::NoFont:
      return "Нет шрифта DejaVu Sans Mono";
    case PrintOutcome::Failed:
      break;
  }
  return "Ошибка печатающего устройства !";
}

}  // namespace debitor
