/*
 * Sends an answer out in the chosen format. Deliver hands print commands on, finds the format,
 * checks the output path against the books' files, and only then opens the output. The format
 * decides whether the answer is asked for rows, which go to a table writer, or for text, which
 * goes straight out or through a private file to a converter. The output is committed only after
 * every step has succeeded; a failure on the way abandons it.
 */
#include "cli/answer.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cli/output_file.h"
#include "cli/pdf_answer.h"
#include "cli/print_command.h"
#include "common/strings.h"
#include "files/known_files.h"

namespace debitor {

namespace {

// Table formats come from the table writers' own list, so a new one there appears here without a
// change.
std::vector<OutputFormat> BuildFormats() {
  std::vector<OutputFormat> formats{{"txt", false, false, nullptr}};
  for (const TableFormat& f : TableFormats()) formats.push_back({f.name, f.binary, true, nullptr});
  formats.push_back({"pdf", true, false, &PdfFromText});
  return formats;
}

// An error of 0 is shown as EIO, so the message always gives a cause. An empty path means the
// standard output.
Outcome WriteFailure(const OutputFile& out, int error) {
  std::string where = out.Path().empty() ? "the standard output" : out.Path();
  return Failure("cannot write " + where + ": " + ErrorText(error ? error : EIO));
}

// A private file for a text layout that is turned into another format.
struct PrivateFile {
  int fd = -1;
  ~PrivateFile() {
    if (fd >= 0) close(fd);
  }
  bool Create() {
    const char* dir = getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/debitor-text.XXXXXX";
    // mkstemp writes the final name over the X's, so it needs a writable buffer ending in a zero
    // byte.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd = mkstemp(name.data());
    if (fd < 0) return false;
    // With its name gone the file lives only through fd: it disappears on close, even if the
    // program dies midway.
    unlink(name.data());
    return true;
  }
};

Outcome DeliverText(const Answer& answer, const OutputFormat& format, OutputFile& out) {
  PrivateFile text;
  if (format.FromText && !text.Create()) return Failure("cannot make a private file: " + ErrorText(errno));
  BufferedOut put(format.FromText ? text.fd : out.Fd());
  Outcome made = answer.Text([&](std::string_view bytes) {
    put.Put(bytes);
    return put.Error() == 0;
  });
  // The producer's own failure is told first, ahead of any trouble with the output.
  if (!made.Ok()) return made;
  if (!put.Flush()) return format.FromText ? Failure("cannot write a private file: " + ErrorText(put.Error()))
                                           : WriteFailure(out, put.Error());
  if (!format.FromText) return Done();
  // Writing left the offset at the end of the text; without going back the converter would read
  // nothing.
  if (lseek(text.fd, 0, SEEK_SET) != 0) return Failure("cannot read a private file: " + ErrorText(errno));
  return format.FromText(text.fd, answer.DocumentTitle.empty() ? answer.Title : answer.DocumentTitle, out.Fd());
}

Outcome TableFailure(const OutputFile& out, const TableResult& result) {
  if (result.status == TableError::Write || result.status == TableError::Open) return WriteFailure(out, result.error);
  return Failure("cannot write the table: " + (result.detail.empty() ? std::string("the writer refused") : result.detail));
}

Outcome DeliverTable(const Answer& answer, const OutputFormat& format, OutputFile& out) {
  TableWriter writer;
  TableResult result = writer.OpenFd(format.Name, out.Fd());
  if (result.ok()) result = writer.Begin(answer.Columns, answer.Title);
  if (!result.ok()) {
    // The writer is finished on this path too, but the message comes from the earlier result,
    // which holds the cause.
    writer.Finish();
    return TableFailure(out, result);
  }
  Outcome made = answer.Rows([&](std::span<const Cell> cells) {
    // Kept outside the lambda, because the producer only learns that it must stop, not why.
    result = writer.Row(cells);
    return result.ok();
  });
  // Finished before any return, while the output is still open. The failures are then told in
  // order of cause: the producer, a row, the finish.
  TableResult finished = writer.Finish();
  if (!made.Ok()) return made;
  if (!result.ok()) return TableFailure(out, result);
  if (!finished.ok()) return TableFailure(out, finished);
  return Done();
}

bool KnownName(const char* name) {
  for (const KnownFile& f : kKnownFiles)
    if (NamesEqualIgnoringCase(f.Name, name)) return true;
  return false;
}

// An answer must never take the place of a book or of a file the program
// keeps beside the books: not by its name in the data directory, nor
// through another name of the same file.
Outcome RefuseBooksAsOutput(const std::string& dataDir, const std::string& path) {
  size_t slash = path.rfind('/');
  std::string dir = slash == 0 ? "/" : path.substr(0, slash), base = path.substr(slash + 1);
  char* real = realpath(dir.c_str(), nullptr);
  // A plain text comparison, so dataDir has to arrive already resolved, as realpath gives it.
  bool inData = real && dataDir == real;
  free(real);
  if (inData && KnownName(base.c_str()))
    return Failure("the output " + path + " is a file of the books in the data directory");
  // stat follows symbolic links, so the file behind the path is compared. A path that does not
  // exist yet cannot be another name of a book.
  struct stat target;
  if (stat(path.c_str(), &target) != 0) return Done();
  DIR* d = opendir(dataDir.c_str());
  if (!d) return Done();
  bool same = false;
  while (dirent* e = readdir(d)) {
    struct stat st;
    // The same device and inode mean the same file, whether reached by a hard or a symbolic link.
    if (KnownName(e->d_name) && stat((dataDir + "/" + e->d_name).c_str(), &st) == 0 && st.st_dev == target.st_dev &&
        st.st_ino == target.st_ino)
      same = true;
  }
  closedir(d);
  if (same) return Failure("the output " + path + " is another name of a file of the books");
  return Done();
}

}  // namespace

std::span<const OutputFormat> OutputFormats() {
  // Built on first use and kept to the program's end, so pointers from FindOutputFormat stay
  // valid.
  static const std::vector<OutputFormat> formats = BuildFormats();
  return formats;
}

const OutputFormat* FindOutputFormat(std::string_view name) {
  for (const OutputFormat& f : OutputFormats())
    if (f.Name == name) return &f;
  return nullptr;
}

Outcome Deliver(const Invocation& inv, const Answer& answer) {
  if (IsPrintCommand(inv)) return PrintAnswer(inv, answer);
  const std::string* name = inv.Value("--format");
  const OutputFormat* format = FindOutputFormat(name ? *name : "txt");
  // Reading name is sound here: without --format the lookup is for txt, which is always in the
  // list, so a missing format implies a given name.
  if (!format) return WrongCommandLine("unknown format '" + *name + "'");
  const std::string* path = inv.Value("--output");
  if (path) {
    if (Outcome refused = RefuseBooksAsOutput(inv.DataDir, *path); !refused.Ok()) return refused;
  }
  OutputFile out;
  Outcome opened = out.Open(path ? *path : std::string(), format->Binary);
  if (!opened.Ok()) return opened;
  Outcome made = format->Table ? DeliverTable(answer, *format, out) : DeliverText(answer, *format, out);
  if (!made.Ok()) {
    out.Abandon();
    return made;
  }
  return out.Commit();
}

}  // namespace debitor
