/*
 * Sets CP866 text on PDF pages through one State object and sends the bytes to a descriptor, a
 * path or a callback. The three Open methods choose the target and meet in State::Start, which
 * loads the font, works out the geometry and creates the cairo surface. Add gathers bytes into a
 * line, PutLine and PageBreak turn lines into pages, and cairo hands the finished bytes to
 * WriteOut. The first failure stays in State::failed and answers later calls, so a caller may
 * leave the checking to Finish. The order is one Open, then Add as often as needed, then Finish.
 */
#include "pdf/text_pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

#include "common/cp866.h"

namespace debitor {

namespace {

constexpr const char* kDebianFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* kFamily = "DejaVu Sans Mono";

constexpr double kMm = 72.0 / 25.4;
constexpr double kSideMargin = 20 * kMm;    // at least, left and right
constexpr double kTopMargin = 15 * kMm;     // to the top of the first line
// Falls in the bottom 20 mm that Start keeps free of text, so the number cannot run into the last
// line.
constexpr double kNumberBaseline = 12 * kMm;  // above the bottom edge
constexpr double kFullSize = 10.0;          // points, for 80 columns or fewer
// DejaVu Sans Mono: every glyph advances 0.602 em; the box-drawing glyphs
// reach from 0.928 em above the baseline to 0.236 em below it, 1.164 em in
// all.  A pitch of 1.16 em lets a vertical stroke overlap the next line's by
// a hair, so that no seam shows between them at any zoom.
constexpr double kPitchEm = 1.16;
// Start puts the first baseline this far below the top margin, so a box stroke begins right at the
// margin: 42.52 + 9.28 = 51.80 points at full size.
constexpr double kAscentEm = 0.928;

// Writes all the bytes; 0 or errno.
int WriteAllBytes(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // write() may take only part of the data, hence the loop; a result of 0 counts as EIO, since
    // retrying it could go on for ever.
    if (n <= 0) return n < 0 ? errno : EIO;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

PdfResult Failure(PdfError status, int error = 0, std::string detail = {}) {
  PdfResult r;
  r.status = status;
  r.error = error;
  r.detail = std::move(detail);
  return r;
}

// The font file: the one asked for, else Debian's, else the one the system's
// font configuration names for the family.
std::string FindFontFile(const std::string& asked) {
  // A file asked for is not tested here; one that cannot be loaded fails in Start with
  // PdfError::Font.
  if (!asked.empty()) return asked;
  struct stat st;
  if (::stat(kDebianFont, &st) == 0 && S_ISREG(st.st_mode)) return kDebianFont;
  std::string found;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFamily));
  if (!pattern) return found;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* family = nullptr;
  FcChar8* file = nullptr;
  // Fontconfig answers with the nearest font when the family is not installed, so the name must be
  // compared. Both strings belong to match and are copied before it is destroyed.
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
      FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
      std::string_view(reinterpret_cast<const char*>(family)) == kFamily)
    found = reinterpret_cast<const char*>(file);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return found;
}

// "2026-12-30T10:51:41Z", the form cairo takes, from seconds in UTC.
std::string IsoDateUtc(int64_t seconds) {
  time_t t = seconds < 0 ? std::time(nullptr) : static_cast<time_t>(seconds);
  struct tm tm {};
  gmtime_r(&t, &tm);
  // Room for six ints at their longest: 6 * 11 characters, 6 separators and the final zero make
  // 73.
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

}  // namespace

std::string PdfCreator() { return std::string("debitor ") + DEBITOR_VERSION; }

std::string DescribePdfResult(const PdfResult& result) {
  switch (result.status) {
    case PdfError::None:
      return "готово";
    case PdfError::Font:
      return "не найден шрифт DejaVu Sans Mono (пакет fonts-dejavu-core)";
    case PdfError::Open:
    case PdfError::Write:
      // These errno values read the same for Open and Write; only the fallback tells the two
      // apart. The EIO of a refusing taker ends up there.
      if (result.error == ENOSPC || result.error == EDQUOT) return "нет места на диске";
      if (result.error == EACCES || result.error == EPERM || result.error == EROFS) return "нет доступа к файлу";
      if (result.error == EFBIG) return "файл слишком велик";
      return result.status == PdfError::Open ? "файл не удалось создать" : "ошибка записи файла";
    case PdfError::Library:
      return "ошибка построения PDF: " + result.detail;
    case PdfError::Order:
      return "внутренняя ошибка PDF: " + result.detail;
  }
  return "ошибка PDF";
}

// Cairo keeps a pointer to this object as the closure of WriteOut, so it must stay at one address
// while the surface lives; the writer's unique_ptr sees to that.
struct TextPdfWriter::State {
  int fd = -1;
  bool ownsFd = false;
  TextPdfWriter::ByteTaker taker;
  // The errno behind a failed write, kept here because cairo's own status says only that writing
  // failed.
  int writeError = 0;
  bool open = false;
  bool finished = false;
  PdfResult failed;

  FcConfig* fonts = nullptr;
  PangoFontMap* fontMap = nullptr;
  PangoContext* context = nullptr;
  PangoFontDescription* font = nullptr;
  PangoLayout* layout = nullptr;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;

  double size = kFullSize;
  double pitch = kFullSize * kPitchEm;
  double left = 0;
  double firstBaseline = 0;
  uint32_t linesPerPage = kPdfLinesPerPage;

  // Outlives a single Add, so a line may arrive in several pieces.
  std::string line;  // CP866 bytes of the line being gathered
  std::string utf8;
  std::vector<cairo_glyph_t> glyphs;
  bool pageOpen = false;
  uint32_t lineOnPage = 0;
  uint32_t pages = 0;

  ~State() { Release(); }

  // Safe to repeat, as each handle is nulled once released: Finish calls it and the destructor
  // calls it again. Finishing the surface can still write bytes, so it comes before the descriptor
  // is closed and the taker dropped.
  void Release() {
    if (cr) cairo_destroy(cr);
    cr = nullptr;
    if (surface) {
      cairo_surface_finish(surface);
      cairo_surface_destroy(surface);
    }
    surface = nullptr;
    if (layout) g_object_unref(layout);
    layout = nullptr;
    if (font) pango_font_description_free(font);
    font = nullptr;
    if (context) g_object_unref(context);
    context = nullptr;
    if (fontMap) g_object_unref(fontMap);
    fontMap = nullptr;
    if (fonts) FcConfigDestroy(fonts);
    fonts = nullptr;
    if (ownsFd && fd >= 0) ::close(fd);
    fd = -1;
    ownsFd = false;
    taker = nullptr;
  }

  static cairo_status_t WriteOut(void* closure, const unsigned char* data, unsigned int length) {
    auto* self = static_cast<State*>(closure);
    // After one failed write nothing more is sent, so the output never continues past a gap.
    if (self->writeError) return CAIRO_STATUS_WRITE_ERROR;
    if (self->taker)
      self->writeError = self->taker(data, length) ? 0 : EIO;
    else
      self->writeError = WriteAllBytes(self->fd, data, length);
    return self->writeError ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
  }

  PdfResult Fail(PdfResult r) {
    // Only the first failure is recorded; later ones are mostly its consequences and would hide
    // the cause.
    if (failed.ok()) failed = std::move(r);
    return failed;
  }

  // The surface's state as a result: a write error as such, anything else
  // as the library's complaint.
  PdfResult Check() {
    if (!failed.ok()) return failed;
    // Tested before cairo's status, which would lose the errno.
    if (writeError) return Fail(Failure(PdfError::Write, writeError));
    cairo_status_t s = surface ? cairo_surface_status(surface) : CAIRO_STATUS_SUCCESS;
    if (s == CAIRO_STATUS_SUCCESS && cr) s = cairo_status(cr);
    if (s != CAIRO_STATUS_SUCCESS) {
      if (s == CAIRO_STATUS_WRITE_ERROR) return Fail(Failure(PdfError::Write, writeError ? writeError : EIO));
      return Fail(Failure(PdfError::Library, 0, cairo_status_to_string(s)));
    }
    return {};
  }

  PdfResult Start(const PdfOptions& options) {
    std::string file = FindFontFile(options.fontFile);
    if (file.empty()) return Fail(Failure(PdfError::Font));
    fonts = FcConfigCreate();
    // The private configuration gets just this one file, so fonts installed on the machine cannot
    // change the result.
    if (!fonts || !FcConfigAppFontAddFile(fonts, reinterpret_cast<const FcChar8*>(file.c_str())))
      return Fail(Failure(PdfError::Font));
    fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (!fontMap) return Fail(Failure(PdfError::Library, 0, "no FreeType font map"));
    pango_fc_font_map_set_config(reinterpret_cast<PangoFcFontMap*>(fontMap), fonts);
    pango_cairo_font_map_set_resolution(reinterpret_cast<PangoCairoFontMap*>(fontMap), 72.0);
    context = pango_font_map_create_context(fontMap);
    pango_context_set_language(context, pango_language_from_string("ru"));
    pango_context_set_base_dir(context, PANGO_DIRECTION_LTR);
    // With rounding, an advance of 6.02 points could become 6, and 80 columns would drift by about
    // 1.6 points.
    pango_context_set_round_glyph_positions(context, FALSE);
    cairo_font_options_t* fontOptions = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fontOptions, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fontOptions, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(fontOptions, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, fontOptions);
    cairo_font_options_destroy(fontOptions);

    // Narrower requests are laid out as 80 columns, so short reports keep the full size and the
    // usual left edge.
    uint32_t columns = options.columns < 80 ? 80 : options.columns;
    double fullWidth = columns * 0.6020508 * kFullSize;
    double room = kPdfPageWidth - 2 * kSideMargin;
    // 80 columns need 481.64 of the 481.89 points between the margins and stay at 10 pt; 132 would
    // need 794.71, so the size drops to about 6.06 pt.
    size = fullWidth <= room ? kFullSize : kFullSize * room / fullWidth;
    font = pango_font_description_new();
    pango_font_description_set_family(font, kFamily);
    // An absolute size is in device units, here PDF points, times PANGO_SCALE: 10 pt is passed as
    // 10240.
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_context_set_font_description(context, font);

    PangoFont* loaded = pango_font_map_load_font(fontMap, context, font);
    if (!loaded) return Fail(Failure(PdfError::Font));
    PangoFontDescription* used = pango_font_describe(loaded);
    const char* family = pango_font_description_get_family(used);
    // The loaded font is asked for its family, so a file holding some other font is refused, even
    // one named in the options.
    bool right = family && std::string_view(family) == kFamily;
    // The advance, measured: the columns are placed by it.
    PangoFontMetrics* metrics = pango_font_get_metrics(loaded, pango_language_from_string("ru"));
    double advance = pango_font_metrics_get_approximate_char_width(metrics) / double(PANGO_SCALE);
    pango_font_metrics_unref(metrics);
    pango_font_description_free(used);
    g_object_unref(loaded);
    if (!right || advance <= 0) return Fail(Failure(PdfError::Font));

    layout = pango_layout_new(context);
    pitch = size * kPitchEm;
    left = (kPdfPageWidth - advance * columns) / 2;
    firstBaseline = kTopMargin + size * kAscentEm;
    double textBottom = kPdfPageHeight - 20 * kMm;
    // At full size 742.68 / 11.6 = 64.02, cut to 64. The spare is tiny: a pitch of 11.61 would
    // already give 63 and break kPdfLinesPerPage. At 132 columns the smaller pitch gives 105.
    linesPerPage = static_cast<uint32_t>((textBottom - kTopMargin) / pitch);
    if (linesPerPage == 0) linesPerPage = 1;

    // Cairo reports a failed creation through the status of the object it returns, not by null, so
    // Check follows here and again after cairo_create.
    surface = cairo_pdf_surface_create_for_stream(&State::WriteOut, this, kPdfPageWidth, kPdfPageHeight);
    if (PdfResult r = Check(); !r.ok()) return r;
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, options.title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, options.creator.c_str());
    std::string date = IsoDateUtc(options.createdAt);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, date.c_str());
    cr = cairo_create(surface);
    open = true;
    return Check();
  }

  // Makes no cairo call: a new surface, and one after cairo_show_page, already stands at a blank
  // page. Counting here gives EndPage the number of its own page, from 1.
  void BeginPage() {
    pageOpen = true;
    lineOnPage = 0;
    ++pages;
  }

  // The page number, centred below the text, as outlines.
  void EndPage() {
    std::string number = "— " + std::to_string(pages) + " —";
    // Shares the layout with ShowLine, so each of them must set its text before reading anything
    // from it.
    pango_layout_set_text(layout, number.data(), static_cast<int>(number.size()));
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    double width = logical.width / double(PANGO_SCALE);
    cairo_move_to(cr, (kPdfPageWidth - width) / 2, kPdfPageHeight - kNumberBaseline);
    pango_cairo_layout_line_path(cr, pango_layout_get_line_readonly(layout, 0));
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill(cr);
    cairo_show_page(cr);
    pageOpen = false;
  }

  // Sets utf8 at the baseline: the glyphs pango shapes for it, placed one
  // after the other, carrying the whole line as their text.  (Drawn by
  // pango, every glyph would carry its own character, and a reader that
  // takes text out of the page leaves the blanks out and guesses at the
  // gaps, so that a run of blanks comes back as one.)
  void ShowLine(double baseline) {
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    PangoLayoutLine* shaped = pango_layout_get_line_readonly(layout, 0);
    glyphs.clear();
    cairo_scaled_font_t* scaled = nullptr;
    double x = left;
    for (GSList* r = shaped ? shaped->runs : nullptr; r; r = r->next) {
      auto* run = static_cast<PangoGlyphItem*>(r->data);
      cairo_scaled_font_t* runFont =
          pango_cairo_font_get_scaled_font(reinterpret_cast<PangoCairoFont*>(run->item->analysis.font));
      // One font serves the whole line, because cairo_show_text_glyphs draws with a single scaled
      // font.
      if (!scaled) scaled = runFont;
      for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
        const PangoGlyphInfo& g = run->glyphs->glyphs[i];
        // A character the font lacks keeps its place as a blank.
        if (!(g.glyph & PANGO_GLYPH_UNKNOWN_FLAG) && g.glyph != PANGO_GLYPH_EMPTY)
          glyphs.push_back({g.glyph, x + g.geometry.x_offset / double(PANGO_SCALE),
                            baseline + g.geometry.y_offset / double(PANGO_SCALE)});
        // Pango measures in 1/1024 of a point here, so a width of 6165 units moves x by 6.02.
        x += g.geometry.width / double(PANGO_SCALE);
      }
    }
    if (!scaled || glyphs.empty()) return;
    cairo_set_scaled_font(cr, scaled);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // The cluster must cover exactly the bytes and glyphs passed, or cairo refuses the call. For
    // "─ A" it is 5 bytes, three of them for the rule, and 3 glyphs.
    cairo_text_cluster_t whole{static_cast<int>(utf8.size()), static_cast<int>(glyphs.size())};
    cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(),
                           static_cast<int>(glyphs.size()), &whole, 1, cairo_text_cluster_flags_t{});
  }

  // Sets the gathered line on the page, a new page first when needed.
  void PutLine() {
    if (!pageOpen) BeginPage();
    if (lineOnPage == linesPerPage) {
      EndPage();
      BeginPage();
    }
    // Blanks and zero bytes at the end are not drawn; "AB" with three blanks is set as two
    // characters.
    size_t end = line.size();
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\0')) --end;
    if (end > 0) {
      utf8.clear();
      for (size_t i = 0; i < end; ++i) AppendUtf8(utf8, Cp866Glyph(static_cast<uint8_t>(line[i])));
      // Computed from the line's index, not summed up: the third line at full size lies at 51.80 +
      // 2 * 11.6 = 75.00 points.
      ShowLine(firstBaseline + lineOnPage * pitch);
    }
    // A blank line draws nothing but still takes its place on the page.
    ++lineOnPage;
    line.clear();
  }

  void PageBreak() {
    // Text before a form feed without a line end still belongs to the page being closed.
    if (!line.empty()) PutLine();
    // With no page open, a form feed yields an empty one, so "A\f\fB" makes three pages.
    if (!pageOpen) BeginPage();
    EndPage();
  }
};

TextPdfWriter::TextPdfWriter() : state_(std::make_unique<State>()) {}
// Defined here, where State is complete, as unique_ptr needs. Without Finish the resources are
// still released, but a gathered last line is not set and write errors go unreported.
TextPdfWriter::~TextPdfWriter() = default;

uint32_t TextPdfWriter::Pages() const { return state_->pages; }

PdfResult TextPdfWriter::OpenFd(int fd, const PdfOptions& options) {
  State& s = *state_;
  if (s.open || s.finished) return s.Fail(Failure(PdfError::Order, 0, "opened twice"));
  s.fd = fd;
  s.ownsFd = false;
  return s.Start(options);
}

PdfResult TextPdfWriter::OpenPath(const std::string& path, const PdfOptions& options) {
  State& s = *state_;
  if (s.open || s.finished) return s.Fail(Failure(PdfError::Order, 0, "opened twice"));
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return s.Fail(Failure(PdfError::Open, errno));
  s.fd = fd;
  // Owned from here on, so the descriptor is closed by Finish or Release even if Start fails.
  s.ownsFd = true;
  return s.Start(options);
}

PdfResult TextPdfWriter::OpenTaker(ByteTaker taker, const PdfOptions& options) {
  State& s = *state_;
  if (s.open || s.finished) return s.Fail(Failure(PdfError::Order, 0, "opened twice"));
  // WriteOut picks its target by whether a taker is set, so an empty one would send the bytes to
  // the descriptor, which is -1 here.
  if (!taker) return s.Fail(Failure(PdfError::Order, 0, "no taker"));
  s.taker = std::move(taker);
  return s.Start(options);
}

PdfResult TextPdfWriter::Add(std::string_view cp866) {
  State& s = *state_;
  if (!s.failed.ok()) return s.failed;
  if (!s.open) return s.Fail(Failure(PdfError::Order, 0, "text before open or after finish"));
  for (char c : cp866) {
    if (c == '\n') {
      s.PutLine();
    } else if (c == '\f') {
      s.PageBreak();
      // Looking at each page break ends a long piece early once the output has failed.
      if (PdfResult r = s.Check(); !r.ok()) return r;
    } else if (c != '\r') {
      s.line.push_back(c);
    }
  }
  return s.Check();
}

PdfResult TextPdfWriter::Finish() {
  State& s = *state_;
  // A repeated call returns the recorded failure or, after a success, an Order error that is not
  // recorded.
  if (s.finished) return s.failed.ok() ? Failure(PdfError::Order, 0, "finished twice") : s.failed;
  s.finished = true;
  if (s.open && s.failed.ok()) {
    if (!s.line.empty()) s.PutLine();
    // Only a text that began no page gets this one; after "A\f" the count is 1 and no page is
    // added.
    if (s.pages == 0) s.BeginPage();
    if (s.pageOpen) s.EndPage();
    cairo_destroy(s.cr);
    s.cr = nullptr;
    // Writes the rest of the PDF through WriteOut, so the descriptor must still be open; Check
    // then records a failure of these last bytes in failed, which is why its result can be
    // ignored.
    cairo_surface_finish(s.surface);
    s.Check();
  }
  s.open = false;
  if (s.surface) {
    cairo_surface_destroy(s.surface);
    s.surface = nullptr;
  }
  if (s.ownsFd && s.fd >= 0) {
    // close() can report a write that failed late, which counts if nothing failed before. Either
    // branch closes the descriptor once.
    if (s.failed.ok() && ::close(s.fd) != 0) s.Fail(Failure(PdfError::Write, errno));
    else if (!s.failed.ok()) ::close(s.fd);
    s.fd = -1;
    s.ownsFd = false;
  }
  PdfResult result = s.failed;
  s.Release();
  return result;
}

void LineWidths::Add(std::string_view cp866) {
  for (char c : cp866) {
    if (c == '\n' || c == '\f') {
      current_ = 0;
    } else if (c != '\r') {
      // Counts trailing blanks too, although PutLine does not draw them. The count carries over
      // between pieces: "ab" and then "cd" make 4.
      if (++current_ > widest_) widest_ = current_;
    }
  }
}

uint32_t WidestLine(std::string_view cp866) {
  LineWidths widths;
  widths.Add(cp866);
  return widths.Widest();
}

namespace {

PdfResult WriteWhole(TextPdfWriter& writer, PdfResult opened, std::string_view cp866) {
  // The result of Add can be dropped because Finish returns the first failure; Finish also runs
  // after a failed open, to release what was acquired.
  if (opened.ok()) writer.Add(cp866);
  return writer.Finish();
}

PdfOptions FittedTo(std::string_view cp866, const PdfOptions& options) {
  PdfOptions fitted = options;
  uint32_t widest = WidestLine(cp866);
  // Only ever widens: a widest line of 132 raises 80 to 132, while one of 60 leaves 80.
  if (widest > fitted.columns) fitted.columns = widest;
  return fitted;
}

}  // namespace

PdfResult WriteTextPdf(std::string_view cp866, const PdfOptions& options, int fd) {
  TextPdfWriter writer;
  return WriteWhole(writer, writer.OpenFd(fd, FittedTo(cp866, options)), cp866);
}

PdfResult WriteTextPdfFile(std::string_view cp866, const PdfOptions& options, const std::string& path) {
  TextPdfWriter writer;
  return WriteWhole(writer, writer.OpenPath(path, FittedTo(cp866, options)), cp866);
}

}  // namespace debitor
