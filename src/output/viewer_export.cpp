#include "output/viewer_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/cp866.h"
#include "common/strings.h"
#include "console/screen.h"
#include "dialogs/form.h"
#include "dialogs/message_box.h"
#include "files/known_files.h"
#include "formats/temp_file.h"
#include "output/pdf_export.h"

namespace debitor {

namespace {

// The table formats first; a format of text lines (a PDF of the shown
// lines) joins as a row with its TextExporter.
constexpr ExportChoice kChoices[] = {
    {"CSV для Excel", ".csv", "csv-excel", nullptr},
    {"CSV", ".csv", "csv", nullptr},
    {"XLSX", ".xlsx", "xlsx", nullptr},
    {"ODS", ".ods", "ods", nullptr},
    {"PDF", ".pdf", "", &ExportPdf},
};

constexpr uint8_t kNameWidth = 40;
constexpr size_t kButtonsPerRow = 3;

// The shown lines as one Text column.
constexpr Column kLineColumns[] = {{"text", "Текст", CellKind::Text}};

std::string Centred(std::string_view utf8, size_t width) {
  size_t length = 0;
  for (unsigned char c : utf8) length += (c & 0xC0) != 0x80;
  std::string out;
  size_t left = length < width ? (width - length) / 2 : 0;
  out.append(left, ' ');
  out.append(utf8);
  if (length + left < width) out.append(width - length - left, ' ');
  return out;
}

uint8_t g_name[kNameWidth];

FormDescriptor& ExportForm() {
  static FormDescriptor form = [] {
    FormDescriptor f;
    f.Title = Cp("Экспорт в файл");
    f.TitleCol = 33, f.TitleRow = 8;
    f.WinX1 = 9, f.WinY1 = 7, f.WinX2 = 70, f.WinY2 = 18;
    f.WinAttr = 0x31;
    f.FrameAttr = 0x99;
    std::span<const ExportChoice> choices = ExportChoices();
    size_t buttons = choices.size() + 1;
    f.ButtonCount = static_cast<uint8_t>(buttons);
    for (size_t i = 0; i < buttons; ++i) {
      f.ButtonPos[i] = {static_cast<uint8_t>(13 + 18 * (i % kButtonsPerRow)), static_cast<uint8_t>(13 + 2 * (i / kButtonsPerRow))};
      f.ButtonCaptions[i] = Cp(Centred(i < choices.size() ? choices[i].caption : "Выход", 15));
    }
    f.ButtonAttr = 0x1F;
    f.ButtonSelAttr = 0x4F;
    f.FieldCount = 1;
    f.Fields[0].Pos = {25, 10};
    f.Fields[0].Kind = KindText;
    f.Fields[0].Width = kNameWidth;
    f.Fields[0].Label = Cp("Имя файла:");
    f.Fields[0].LabelPos = {13, 10};
    f.DataBuffer = g_name;
    f.StartField = 1;
    return f;
  }();
  return form;
}

// The last part of a path.
std::string_view BaseName(std::string_view name) {
  size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// A name of the books or the work files: an export never takes its place
// (nor that of the file shown).
bool IsKnownFileName(std::string_view name) {
  for (const KnownFile& known : kKnownFiles) {
    if (NamesEqualIgnoringCase(BaseName(name), known.Name)) return true;
  }
  return false;
}

// Every line of the shown file as a row of one Text cell.
TableResult WriteLines(TableWriter& writer, FileHandle file, uint16_t lineLength) {
  uint64_t lines = lineLength ? FileSize(file) / lineLength : 0;  // (FileSize moves to the end)
  FileSeek(file, 0);
  std::vector<char> line(lineLength);
  Cell row[1] = {TextCell("")};
  for (uint64_t i = 0; i < lines; ++i) {
    if (!FileRead(file, lineLength, line.data())) return {TableError::Write, EIO, "the shown file could not be read"};
    size_t shown = lineLength >= 2 ? lineLength - 2u : 0u;
    while (shown > 0 && line[shown - 1] == ' ') --shown;
    row[0].text = Cp866ToUtf8(std::string_view(line.data(), shown));
    TableResult result = writer.Row(row);
    if (!result.ok()) return result;
  }
  return {};
}

// The message window holds 34 characters: a longer name shows its end.
constexpr size_t kMessageRoom = 34;

std::string ShortName(const std::string& cp866) {
  constexpr size_t kRoom = kMessageRoom - 14;  // after "Файл записан: "
  if (cp866.size() <= kRoom) return cp866;
  return ".." + cp866.substr(cp866.size() - (kRoom - 2));
}

// The reason in a few words: a system's reason as it is, a library's
// without its detail.
std::string ShortReason(const TableResult& result) {
  if (result.status == TableError::Shape || result.status == TableError::Library) return "ошибка записи таблицы";
  return TableFailureReason(result);
}

}  // namespace

std::span<const ExportChoice> ExportChoices() { return kChoices; }

std::string ExportStem(std::string_view fileName) {
  std::string_view base = BaseName(fileName);
  size_t dot = base.rfind('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? base : base.substr(0, dot));
}

std::string ExportFileName(std::string_view typed, const ExportChoice& choice) {
  std::string name(typed);
  if (BaseName(name).find('.') != std::string_view::npos) return name;
  for (char c : choice.extension) name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return name;
}

TableResult WriteExport(const ExportChoice& choice, const std::string& path, FileHandle file, uint16_t lineLength,
                        std::string_view title, const ViewerTable* table) {
  // Written by the writers into a private draft, then copied through the
  // file services into a file beside the name, under a name no book has
  // (held, so that no other export takes it meanwhile), made durable and
  // renamed over the name, and the name made durable before "Файл записан"
  // is said: the name holds the old file or the whole new one.
  TempFile draft;
  if (int error = draft.Create("debitor-export")) return {TableError::Open, error, {}};
  const std::string aside = AsideName(path);
  ScopedFile held;
  errno = 0;
  if (!FileCreateAside(held.Ref(), aside)) return {TableError::Open, errno ? errno : EIO, {}};
  TableResult result;
  if (choice.fromText) {
    result = choice.fromText(file, lineLength, draft.path(), title);
  } else {
    TableWriter writer;
    result = writer.OpenPath(choice.tableFormat, draft.path());
    std::span<const Column> columns = table ? table->columns : std::span<const Column>(kLineColumns);
    std::string sheet = table ? table->sheetTitle : Cp866ToUtf8(title);
    if (result.ok()) result = writer.Begin(columns, sheet);
    if (result.ok()) result = table ? table->rows(writer) : WriteLines(writer, file, lineLength);
    TableResult finished = writer.Finish();
    if (result.ok()) result = finished;
  }
  if (result.ok()) {
    // (A writer may have made the draft anew: opened by its name now.)
    const int made = ::open(draft.path().c_str(), O_RDONLY | O_CLOEXEC);
    errno = 0;
    if (made < 0 || !FileCopyFrom(held.Get(), made) || !FileSync(held.Get()))
      result = {TableError::Write, errno ? errno : EIO, {}};
    if (made >= 0) ::close(made);
  }
  errno = 0;
  if (result.ok() && !FileRenamePath(aside, path)) result = {TableError::Write, errno ? errno : EIO, {}};
  if (!result.ok()) {
    FileDeletePath(aside);
    return result;
  }
  held.Close();
  errno = 0;
  if (!FileSyncDirectoryAt(DirectoryOfPath(path))) result = {TableError::Write, errno ? errno : EIO, {}};
  return result;
}

void RunViewerExport(FileHandle file, uint16_t lineLength, std::string_view fileName, std::string_view title,
                     const ViewerTable* table) {
  FormDescriptor& form = ExportForm();
  std::memset(g_name, ' ', sizeof g_name);
  std::string stem = ExportStem(fileName);
  std::memcpy(g_name, stem.data(), std::min(stem.size(), sizeof g_name));
  std::span<const ExportChoice> choices = ExportChoices();
  for (;;) {
    RunForm(form);
    if (form.Result < 1 || form.Result > choices.size()) return;
    const ExportChoice& choice = choices[form.Result - 1u];
    size_t length = sizeof g_name;
    while (length > 0 && g_name[length - 1] == ' ') --length;
    if (length == 0) {
      ShowMessage(Cp("Не указано имя файла !"));
      continue;
    }
    std::string name = ExportFileName(std::string_view(reinterpret_cast<const char*>(g_name), length), choice);
    if (IsKnownFileName(Cp866ToUtf8(name)) || NamesEqualIgnoringCase(BaseName(name), BaseName(fileName))) {
      ShowMessage(Cp("Не записан: это имя файла данных"));
      continue;
    }
    SaveScreen();
    TableResult result = WriteExport(choice, Cp866ToUtf8(name), file, lineLength, title, table);
    RestoreScreen();
    if (result.ok()) {
      ShowMessage(Cp("Файл записан: ") + ShortName(name));
      return;
    }
    // The form again, for another name or another format.
    ShowMessage(Cp("Не записан: " + ShortReason(result)));
  }
}

}  // namespace debitor
