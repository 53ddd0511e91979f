// ODS: a zipped OpenDocument spreadsheet, its XML written by libxml2's
// xmlTextWriter and zipped by libzip.  The rows of each sheet stream into a
// temporary file as they come; the columns' widths come before the rows in
// the document, so content.xml is put together at the finish (styles and
// column widths, then each sheet's rows copied in), and zipped after the
// mimetype, the manifest and the settings that freeze the header rows.
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <memory>

#include "formats/sheet_plan.h"
#include "formats/temp_file.h"
#include "formats/text_fields.h"
#include "formats/xml_stream.h"

namespace debitor {
namespace {

// Used twice, as the archive's mimetype entry and as the manifest's media type for "/"; the two
// have to agree.
constexpr std::string_view kMimeType = "application/vnd.oasis.opendocument.spreadsheet";

// One sheet's rows, as a fragment of content.xml in a file of their own.
struct SheetRows {
  // Members are destroyed in reverse order: the XML writer goes first, while the output it writes
  // to still lives, and the output goes before its file.
  TempFile file;
  FdOutput out;
  XmlStream xml;
};

// Twenty hundredths are added as a margin, and the two decimals are put together digit by digit,
// which keeps their zeros: 12 characters give 12 * 19 + 20 = 248, so 2.48cm, and 20 characters
// give 400, so 4.00cm.
std::string Centimetres(double characters) {
  // A character of the default 10-point font is about 0.19 cm wide.
  auto hundredths = static_cast<long>(characters * 19 + 20);
  std::string text = std::to_string(hundredths / 100) + ".";
  long rest = hundredths % 100;
  text += static_cast<char>('0' + rest / 10);
  text += static_cast<char>('0' + rest % 10);
  return text + "cm";
}

// The point is fixed because office:value holds a plain number for programs; the look of an amount
// on the screen comes from the cell's style.
std::string Figure(int64_t kopecks) {
  std::string text;
  AppendAmount(text, kopecks, '.');
  return text;
}

void Item(XmlStream& xml, const char* name, const char* type, std::string_view value) {
  xml.Start("config:config-item");
  xml.Attr("config:name", name);
  xml.Attr("config:type", type);
  xml.Text(value);
  xml.End();
}

// Text in cells: one paragraph per line.
void Paragraphs(XmlStream& xml, std::string_view utf8) {
  std::string safe = XmlSafeText(utf8);
  std::string_view text = safe;
  size_t from = 0;
  // Runs at least once, so an empty text still gives one empty paragraph; a line feed at the very
  // end gives an empty last one.
  for (;;) {
    size_t end = text.find('\n', from);
    xml.Start("text:p");
    xml.Text(text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
    xml.End();
    if (end == std::string_view::npos) break;
    from = end + 1;
  }
}

// A null style leaves the attribute out, and the cell keeps the default look.
void StringCell(XmlStream& xml, std::string_view text, const char* style) {
  xml.Start("table:table-cell");
  if (style) xml.Attr("table:style-name", style);
  xml.Attr("office:value-type", "string");
  Paragraphs(xml, text);
  xml.End();
}

// Row only appends to the rows file of the last sheet. Nothing goes into the archive before
// Finish, because the widths and the totals are known only after the last row. The plan and
// sheets_ grow together in NewSheet, and Content pairs them by index, so sheet s of the plan must
// be element s of sheets_.
class OdsSink final : public TableSink {
 public:
  TableResult OpenFd(int fd) override {
    // The archive is opened by path in Assemble, so for a descriptor it is made in a temporary
    // file first, and Finish copies it over.
    int error = temp_.Create("debitor-ods");
    if (error) return OpenFailure(error);
    fd_ = fd;
    path_ = temp_.path();
    return {};
  }

  TableResult OpenPath(const std::string& path) override {
    // Tried at the start so that an unusable path is reported before any row is worked through;
    // the archive itself is made there only in Assemble.
    int error = ProbeWritable(path);
    if (error) return OpenFailure(error);
    path_ = path;
    return {};
  }

  TableResult Begin(const std::vector<SinkColumn>& columns, std::string_view title, uint32_t sheet_rows) override {
    plan_.Start(columns, title, sheet_rows);
    return {};
  }

  TableResult Row(std::span<const Cell> cells) override {
    // Must come before TakeRow, which counts the row on the sheet opened last. It also has to open
    // the first sheet, as sheets_.back() below needs an element.
    if (plan_.SheetFull()) {
      TableResult result = NewSheet();
      if (!result.ok()) return result;
    }
    // Done before any XML of the row is written, so a row that overflows a sum leaves no
    // half-written element in the rows file.
    if (!plan_.Account(cells)) return LibraryFailure("the sum of a column is beyond 64 bits of kopecks");
    plan_.TakeRow();
    XmlStream& xml = sheets_.back()->xml;
    xml.Start("table:table-row");
    for (const Cell& cell : cells) {
      switch (cell.kind) {
        case CellKind::Text:
          // Without a value type the cell is truly blank, not a text of no characters.
          if (cell.text.empty()) {
            xml.Start("table:table-cell");
            xml.End();
          } else {
            StringCell(xml, cell.text, nullptr);
          }
          break;
        case CellKind::Flag:
          xml.Start("table:table-cell");
          xml.Attr("office:value-type", "float");
          xml.Attr("office:value", cell.kopecks != 0 ? "1" : "0");
          Paragraphs(xml, cell.kopecks != 0 ? "1" : "0");
          xml.End();
          break;
        case CellKind::Amount: {
          std::string figure = Figure(cell.kopecks);
          xml.Start("table:table-cell");
          xml.Attr("table:style-name", "amount");
          xml.Attr("office:value-type", "float");
          // No paragraph is written: the shown text follows from the value and the style "amount".
          // That name is only a reference here; Styles defines it later, in content.xml.
          xml.Attr("office:value", figure);
          xml.End();
          break;
        }
        case CellKind::Date:
          // Year 0 marks a date with no valid value, whose text is shown as it stands;
          // office:date-value needs a real date.
          if (cell.year == 0) {
            StringCell(xml, cell.text, nullptr);
          } else {
            std::string iso;
            AppendIsoDate(iso, cell.year, cell.month, cell.day);
            xml.Start("table:table-cell");
            xml.Attr("table:style-name", "date");
            xml.Attr("office:value-type", "date");
            xml.Attr("office:date-value", iso);
            xml.End();
          }
          break;
      }
    }
    xml.End();
    return Check(*sheets_.back());
  }

  TableResult Finish(bool failed) override {
    TableResult result;
    // A failed table skips the assembly but still runs all the removals below, and the result is
    // then a plain success, since the failure is already known to the caller.
    if (!failed) result = Assemble();
    sheets_.clear();
    content_.Remove();
    // Copied only once the archive is complete, so a failed assembly puts no bytes on the
    // descriptor. It has to precede the removal of temp_, which is the source.
    if (result.ok() && !failed && fd_ >= 0) {
      int error = CopyFileTo(temp_.path(), fd_);
      if (error) result = WriteFailure(error);
    }
    temp_.Remove();
    return result;
  }

 private:
  static TableResult Check(SheetRows& sheet) {
    // The output is asked first because its errno names the cause, while the XML writer can only
    // say that it failed.
    if (sheet.out.error()) return WriteFailure(sheet.out.error());
    if (!sheet.xml.ok()) return LibraryFailure("the XML writer failed");
    return {};
  }

  TableResult NewSheet() {
    if (!sheets_.empty()) {
      // The finished sheet is flushed and closed here, so only the last sheet ever has an open
      // writer and descriptor, however many sheets there are.
      TableResult result = CloseRows(*sheets_.back());
      if (!result.ok()) return result;
    }
    plan_.OpenSheet();
    auto sheet = std::make_unique<SheetRows>();
    int error = sheet->file.Create("debitor-ods-rows");
    if (!error) error = sheet->out.OpenPath(sheet->file.path());
    if (error) return WriteFailure(error);
    if (!sheet->xml.OpenOn(sheet->out, false)) return LibraryFailure("the XML writer failed");
    sheets_.push_back(std::move(sheet));
    return {};
  }

  static TableResult CloseRows(SheetRows& sheet) {
    // The XML writer is closed before the output, since closing may still send it bytes; the other
    // way round they would miss the file.
    if (!sheet.xml.Close()) {
      return sheet.out.error() ? WriteFailure(sheet.out.error()) : LibraryFailure("the XML writer failed");
    }
    int error = sheet.out.Close();
    return error ? WriteFailure(error) : TableResult{};
  }

  void HeaderRow(XmlStream& xml) {
    xml.Start("table:table-row");
    for (const SinkColumn& column : plan_.columns()) StringCell(xml, column.title, "header");
    xml.End();
  }

  // The first column holds the label, so the loop starts at 1 and an amount in column 0 shows no
  // total. Columns of other kinds still get an empty cell, which keeps the later totals under
  // their own columns.
  void TotalsRow(XmlStream& xml) {
    xml.Start("table:table-row");
    StringCell(xml, "Итого", "header");
    for (size_t i = 1; i < plan_.columns().size(); ++i) {
      xml.Start("table:table-cell");
      if (plan_.columns()[i].kind == CellKind::Amount) {
        xml.Attr("table:style-name", "total");
        // With no data rows the formula would be a SUM of no ranges, so only the value is given.
        // Otherwise the value stands beside the formula as its ready result.
        if (plan_.any_rows()) xml.Attr("table:formula", plan_.OdfSum(i));
        xml.Attr("office:value-type", "float");
        xml.Attr("office:value", Figure(plan_.sum(i)));
      }
      xml.End();
    }
    xml.End();
  }

  // Called from Content after the last row, when the widths are final. The names given here are
  // what the cells, columns and totals refer to, so a renamed style must be changed in both
  // places.
  void Styles(XmlStream& xml) {
    xml.Start("office:automatic-styles");
    // Amounts: grouped thousands, two decimals, as Russian shows them.
    xml.Start("number:number-style");
    xml.Attr("style:name", "N1");
    xml.Attr("number:language", "ru");
    xml.Attr("number:country", "RU");
    xml.Start("number:number");
    xml.Attr("number:decimal-places", "2");
    xml.Attr("number:min-integer-digits", "1");
    xml.Attr("number:grouping", "true");
    xml.End();
    xml.End();
    xml.Start("number:date-style");
    xml.Attr("style:name", "N2");
    xml.Start("number:day");
    xml.Attr("number:style", "long");
    xml.End();
    xml.Start("number:text");
    xml.Text(".");
    xml.End();
    xml.Start("number:month");
    xml.Attr("number:style", "long");
    xml.End();
    xml.Start("number:text");
    xml.Text(".");
    xml.End();
    xml.Start("number:year");
    xml.Attr("number:style", "long");
    xml.End();
    xml.End();
    // The data style links a cell style to N1 or N2 above; null means the content is plain text.
    struct CellStyle {
      const char* name;
      const char* data_style;
      bool bold;
    };
    const CellStyle styles[] = {{"amount", "N1", false}, {"date", "N2", false}, {"header", nullptr, true},
                                {"total", "N1", true}};
    for (const CellStyle& style : styles) {
      xml.Start("style:style");
      xml.Attr("style:name", style.name);
      xml.Attr("style:family", "table-cell");
      if (style.data_style) xml.Attr("style:data-style-name", style.data_style);
      if (style.bold) {
        xml.Start("style:text-properties");
        xml.Attr("fo:font-weight", "bold");
        xml.End();
      }
      xml.End();
    }
    for (size_t i = 0; i < plan_.columns().size(); ++i) {
      xml.Start("style:style");
      // Counted from 1, as in Content, where the columns refer to co1, co2 and so on by the same
      // sum.
      xml.Attr("style:name", "co" + std::to_string(i + 1));
      xml.Attr("style:family", "table-column");
      xml.Start("style:table-column-properties");
      xml.Attr("style:column-width", Centimetres(plan_.Width(i)));
      xml.End();
      xml.End();
    }
    xml.End();
  }

  TableResult Content() {
    int error = content_.Create("debitor-ods-content");
    FdOutput out;
    if (!error) error = out.OpenPath(content_.path());
    if (error) return WriteFailure(error);
    XmlStream xml;
    xml.OpenOn(out, true);
    xml.Start("office:document-content");
    const std::pair<const char*, const char*> spaces[] = {
        {"xmlns:office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
        {"xmlns:style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
        {"xmlns:text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
        {"xmlns:table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
        {"xmlns:fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
        {"xmlns:number", "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"},
        {"xmlns:of", "urn:oasis:names:tc:opendocument:xmlns:of:1.2"},
    };
    // Declared once on the root, these prefixes also serve the row fragments copied in below,
    // which carry no declarations of their own. The prefix "of" is needed by the formulas, which
    // begin with "of:=".
    for (const auto& [name, uri] : spaces) xml.Attr(name, uri);
    xml.Attr("office:version", "1.2");
    Styles(xml);
    xml.Start("office:body");
    xml.Start("office:spreadsheet");
    auto buffer = std::make_unique<char[]>(1 << 16);
    for (size_t s = 0; s < plan_.sheets(); ++s) {
      xml.Start("table:table");
      xml.Attr("table:name", plan_.sheet_name(s));
      for (size_t i = 0; i < plan_.columns().size(); ++i) {
        xml.Start("table:table-column");
        xml.Attr("table:style-name", "co" + std::to_string(i + 1));
        xml.End();
      }
      HeaderRow(xml);
      int in = open(sheets_[s]->file.path().c_str(), O_RDONLY | O_CLOEXEC);
      if (in < 0) return WriteFailure(errno);
      for (;;) {
        ssize_t n = read(in, buffer.get(), 1 << 16);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          // Saved first, because close may change errno.
          int cause = errno;
          close(in);
          return WriteFailure(cause);
        }
        if (n == 0) break;
        // The fragment is XML already; Text would escape its tags and show them as characters.
        xml.Raw(std::string_view(buffer.get(), static_cast<size_t>(n)));
      }
      close(in);
      // Removed as soon as it is copied, so the rows of all sheets do not lie on the disk twice
      // for longer than needed.
      sheets_[s]->file.Remove();
      // The totals cover all sheets but stand only once, below the rows of the last one.
      if (s + 1 == plan_.sheets()) TotalsRow(xml);
      xml.End();
    }
    xml.End();
    xml.End();
    xml.End();
    // Both are closed whatever the first returns, and the errno of the output is preferred as the
    // more exact cause.
    bool written = xml.Close();
    error = out.Close();
    if (error) return WriteFailure(error);
    return written ? TableResult{} : LibraryFailure("the XML writer failed");
  }

  std::string Manifest() {
    std::string text;
    XmlStream xml;
    xml.OpenOn(text, true);
    xml.Start("manifest:manifest");
    xml.Attr("xmlns:manifest", "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
    xml.Attr("manifest:version", "1.2");
    const std::pair<const char*, std::string_view> entries[] = {
        {"/", kMimeType}, {"content.xml", "text/xml"}, {"settings.xml", "text/xml"}};
    for (const auto& [path, type] : entries) {
      xml.Start("manifest:file-entry");
      xml.Attr("manifest:full-path", path);
      if (std::string_view(path) == "/") xml.Attr("manifest:version", "1.2");
      xml.Attr("manifest:media-type", type);
      xml.End();
    }
    xml.End();
    xml.Close();
    return text;
  }

  // The view settings: on every sheet the rows below the header scroll
  // under it (the header row frozen).
  std::string Settings() {
    std::string text;
    XmlStream xml;
    xml.OpenOn(text, true);
    xml.Start("office:document-settings");
    xml.Attr("xmlns:office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0");
    xml.Attr("xmlns:config", "urn:oasis:names:tc:opendocument:xmlns:config:1.0");
    xml.Attr("office:version", "1.2");
    xml.Start("office:settings");
    xml.Start("config:config-item-set");
    xml.Attr("config:name", "ooo:view-settings");
    xml.Start("config:config-item-map-indexed");
    xml.Attr("config:name", "Views");
    xml.Start("config:config-item-map-entry");
    Item(xml, "ViewId", "string", "view1");
    xml.Start("config:config-item-map-named");
    xml.Attr("config:name", "Tables");
    for (size_t s = 0; s < plan_.sheets(); ++s) {
      xml.Start("config:config-item-map-entry");
      xml.Attr("config:name", plan_.sheet_name(s));
      Item(xml, "HorizontalSplitMode", "short", "0");
      Item(xml, "VerticalSplitMode", "short", "2");
      Item(xml, "HorizontalSplitPosition", "int", "0");
      // One row down, the height of the single row HeaderRow writes; the lower pane starts at row
      // 1 counted from 0. A taller header would need both positions changed.
      Item(xml, "VerticalSplitPosition", "int", "1");
      Item(xml, "ActiveSplitRange", "short", "2");
      Item(xml, "PositionLeft", "int", "0");
      Item(xml, "PositionRight", "int", "0");
      Item(xml, "PositionTop", "int", "0");
      Item(xml, "PositionBottom", "int", "1");
      xml.End();
    }
    xml.End();
    // Needs at least one sheet in the plan, which Assemble sees to before it calls this.
    Item(xml, "ActiveTable", "string", plan_.sheet_name(0));
    xml.End();
    xml.End();
    xml.End();
    xml.End();
    xml.End();
    xml.Close();
    return text;
  }

  // Must be called before zip_discard, which frees the archive together with the error read here.
  // The system's code is used only when libzip says the error is of that type.
  static TableResult ZipFailure(zip_t* archive) {
    zip_error_t* error = zip_get_error(archive);
    int system = zip_error_code_system(error);
    if (zip_error_system_type(error) == ZIP_ET_SYS && system != 0) return WriteFailure(system);
    return LibraryFailure(zip_error_strerror(error));
  }

  TableResult Assemble() {
    // Rows that exactly fill the last sheet lead to one more sheet with just the header and the
    // totals. A table of no rows at all takes the other branch and gets its single sheet there.
    if (plan_.SheetFull() && plan_.sheets() > 0) {
      // The totals row needs a row of its own on a sheet of its own.
      TableResult result = NewSheet();
      if (!result.ok()) return result;
    } else if (plan_.sheets() == 0) {
      TableResult result = NewSheet();
      if (!result.ok()) return result;
    }
    // Earlier sheets were closed by NewSheet; the last one is still open, and Content reads it
    // back from its file.
    TableResult result = CloseRows(*sheets_.back());
    if (!result.ok()) return result;
    result = Content();
    if (!result.ok()) return result;
    // Kept in members because zip_source_buffer does not copy: libzip reads the bytes at
    // zip_close. For the same reason the content file must stay until then, and Finish removes it
    // only after this method.
    manifest_ = Manifest();
    settings_ = Settings();

    int error = 0;
    zip_t* archive = zip_open(path_.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
      zip_error_t cause;
      // For a system failure this call takes the cause from errno, so nothing that could change
      // errno may come between it and zip_open.
      zip_error_init_with_code(&cause, error);
      int system = zip_error_code_system(&cause);
      zip_error_fini(&cause);
      return system ? OpenFailure(system) : LibraryFailure("the zip archive could not be made");
    }
    struct Part {
      const char* name;
      std::string_view bytes;  // empty for content.xml, which is a file
      bool stored;
    };
    // The order is the order in the archive. OpenDocument wants mimetype first and uncompressed,
    // so that the type can be read at a fixed place near the start of the file.
    const Part parts[] = {{"mimetype", kMimeType, true},
                          {"META-INF/manifest.xml", manifest_, false},
                          {"settings.xml", settings_, false},
                          {"content.xml", {}, false}};
    for (const Part& part : parts) {
      zip_source_t* source = part.bytes.empty()
                                 ? zip_source_file(archive, content_.path().c_str(), 0, -1)
                                 : zip_source_buffer(archive, part.bytes.data(), part.bytes.size(), 0);
      if (!source) {
        result = ZipFailure(archive);
        zip_discard(archive);
        return result;
      }
      zip_int64_t index = zip_file_add(archive, part.name, source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
      if (index < 0) {
        // The archive owns a source only after a successful add; until then it has to be freed by
        // hand, and after that it must not be.
        zip_source_free(source);
        result = ZipFailure(archive);
        zip_discard(archive);
        return result;
      }
      if (part.stored) zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0) {
      result = ZipFailure(archive);
      // A failed zip_close leaves the archive open, so it still has to be discarded.
      zip_discard(archive);
      return result;
    }
    return {};
  }

  SheetPlan plan_;
  std::vector<std::unique_ptr<SheetRows>> sheets_;
  TempFile temp_;
  TempFile content_;
  std::string path_;
  std::string manifest_;
  std::string settings_;
  // Set only by OpenFd; below zero means path_ is the caller's own path and nothing is copied at
  // the finish.
  int fd_ = -1;
};

}  // namespace

std::unique_ptr<TableSink> MakeOdsSink() { return std::make_unique<OdsSink>(); }

}  // namespace debitor
