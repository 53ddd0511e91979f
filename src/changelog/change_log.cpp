/*
 * Turns each insert, delete, edit or undo on a book into a hash-chained line of text, and reads
 * such lines back, forward through LogReader and backward through LogTail. ChangeBook drives the
 * writing: it settles the log first, derives the new entry from the last one (number, previous
 * hash, running digest), makes it durable and then passes the change to ChangeRecords. Settle
 * compares the last entry with the book's own bytes to decide whether it stays. EntryBody and
 * ParseEntry are two sides of one format and have to change together.
 */
#include "changelog/change_log.h"

#include <openssl/evp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "common/strings.h"
#include "files/book_locks.h"
#include "files/known_files.h"
#include "files/sequential_reader.h"

namespace debitor {

namespace {

// The fifteen fields that EntryBody writes, plus the hash. ParseEntry accepts exactly this many,
// so a field added to the body has to be counted here too.
constexpr size_t kFields = 16;
constexpr size_t kBlock = 64 * 1024;

// Scrambles one word. Each step can be reversed (a xor with a right shift, a multiplication by an
// odd number), so two different inputs never give the same output.
uint64_t Mix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ull;
  x ^= x >> 33;
  return x;
}

// Two 64-bit hashes of one record.
void RecordHashes(const uint8_t* p, uint32_t n, uint64_t& a, uint64_t& b) {
  // The length goes into both starting values, so a record differs from the same bytes with zeros
  // added at the end. The results are stored in the log through the digests: changing a constant
  // or a step here would make stored digests disagree with those computed from the books.
  a = 0x243F6A8885A308D3ull ^ (uint64_t{n} * 0x9E3779B97F4A7C15ull);
  b = 0x13198A2E03707344ull ^ (uint64_t{n} * 0xC2B2AE3D27D4EB4Full);
  uint32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w = 0;
    // The word is put together byte by byte, lowest address in the lowest bits, so the hash does
    // not depend on the machine's byte order.
    for (int k = 7; k >= 0; --k) w = (w << 8) | p[i + static_cast<uint32_t>(k)];
    a = Mix(a ^ w);
    b = Mix(b + w * 0x9FB21C651E98DF25ull);
  }
  // The last 0 to 7 bytes, in the same order. With n = 20 the loop above takes bytes 0-7 and 8-15,
  // leaves i at 16, and this one takes 16-19. When n is a multiple of 8, w stays 0 and the closing
  // mix still runs.
  uint64_t w = 0;
  for (uint32_t k = n; k > i; --k) w = (w << 8) | p[k - 1];
  a = Mix(a ^ w ^ 0xA5);
  b = Mix(b + w * 0x9FB21C651E98DF25ull + 0x5A);
}

// The mask lets callers pass a wider value and get its lowest four bits.
char HexDigit(unsigned v) { return "0123456789abcdef"[v & 15]; }

// Lower case only, so a hash or record in capitals does not parse. Unescape lowers its digits
// before calling, because Escape writes capitals.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// On false, out may hold the bytes decoded before the bad digit.
bool FromHex(std::string_view hex, std::string& out) {
  if (hex.size() % 2 != 0) return false;
  out.clear();
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexValue(hex[i]), lo = HexValue(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<char>(hi << 4 | lo));
  }
  return true;
}

bool FromHex64(std::string_view hex, uint64_t& v) {
  if (hex.size() != 16) return false;
  v = 0;
  for (char c : hex) {
    int d = HexValue(c);
    if (d < 0) return false;
    v = v << 4 | static_cast<uint64_t>(d);
  }
  return true;
}

// A visible ASCII byte stays; any other byte and '%' become %XX.
std::string Escape(std::string_view s) {
  std::string out;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    // TAB and newline fall outside this range, so no name can split a field or a line of the log.
    // "a b%" becomes "a%20b%25".
    if (c > 0x20 && c < 0x7F && c != '%') {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(static_cast<char>(std::toupper(HexDigit(c >> 4))));
      out.push_back(static_cast<char>(std::toupper(HexDigit(c))));
    }
  }
  if (out.empty()) out = "%";  // an empty text (a lone % is no escape)
  return out;
}

bool Unescape(std::string_view s, std::string& out) {
  out.clear();
  if (s == "%") return true;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out.push_back(s[i]);
      continue;
    }
    // Both digits must lie inside the text: in "%4" i + 2 is 2, equal to the size, and the text is
    // refused, while "%41" passes.
    if (i + 2 >= s.size()) return false;
    int hi = HexValue(static_cast<char>(std::tolower(static_cast<unsigned char>(s[i + 1]))));
    int lo = HexValue(static_cast<char>(std::tolower(static_cast<unsigned char>(s[i + 2]))));
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<char>(hi << 4 | lo));
    i += 2;
  }
  return true;
}

bool ParseUnsigned(std::string_view s, uint64_t& v) {
  // Nineteen digits reach at most 10^19 - 1, which is below 2^64, so the sum below cannot overflow
  // and needs no check at each digit.
  if (s.empty() || s.size() > 19) return false;
  v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

bool ParseIndex(std::string_view s, int64_t& v) {
  if (s == "-") {
    v = -1;
    return true;
  }
  uint64_t u = 0;
  // Nineteen digits can still exceed the signed range, hence the second test before the cast.
  if (!ParseUnsigned(s, u) || u > static_cast<uint64_t>(INT64_MAX)) return false;
  v = static_cast<int64_t>(u);
  return true;
}

std::string IndexText(int64_t v) { return v < 0 ? "-" : std::to_string(v); }

std::string RecordHex(const std::string& bytes) { return bytes.empty() ? "-" : HexOf(bytes.data(), bytes.size()); }

// An empty field is refused, so "-" is the one spelling of "no record" and a blank field counts as
// damage.
bool ParseRecord(std::string_view s, std::string& bytes) {
  if (s == "-") {
    bytes.clear();
    return true;
  }
  return FromHex(s, bytes) && !bytes.empty();
}

bool ParseSha(std::string_view s, Sha256& out) {
  std::string bytes;
  // The 64 digits guarantee the 32 bytes that memcpy takes from the decoded string.
  if (s.size() != 64 || !FromHex(s, bytes)) return false;
  std::memcpy(out.data(), bytes.data(), 32);
  return true;
}

bool ParseOperation(std::string_view s, LogOperation& op) {
  // Compares with the names that LogOperationName gives, so the spelling lives in one place. A new
  // operation must also be added to this list, or its entries would be written but not parsed.
  for (LogOperation o : {LogOperation::Insert, LogOperation::Delete, LogOperation::Edit, LogOperation::Undo}) {
    if (s == LogOperationName(o)) {
      op = o;
      return true;
    }
  }
  return false;
}

// Civil date from days since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  // Moves day 0 to 1 March of year 0. With years starting in March the leap day comes last, and
  // month lengths follow one formula. For 1970-01-01, z becomes 719468, era 4, doe 135080, yoe 369
  // and doy 306; that gives mp 10 and d 1, so month 1 of 1969, and the last step moves the year on
  // to 1970.
  z += 719468;
  // Division truncates toward zero, so a negative z is lowered first to round down. That keeps doe
  // within 0 to 146096, the days of one 400-year cycle.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Counted from March, each run of five months has 153 days, which gives the month (0 is March)
  // without a table.
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
}

std::string MachineUser() {
  // The real user id, not the effective one. The name found points into buffer, and the return
  // copies it into a string before buffer goes away.
  uid_t uid = getuid();
  std::vector<char> buffer(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
      found->pw_name[0] != '\0')
    return found->pw_name;
  return "uid " + std::to_string(uid);
}

std::string MachineTerminal() {
  // Tries all three standard streams, so a program with its input redirected still finds its
  // terminal through its output or error stream.
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    char name[256];
    if (ttyname_r(fd, name, sizeof name) == 0) return name;
  }
  return "-";
}

bool ReadAt(FileHandle h, uint64_t at, uint32_t n, uint8_t* out) {
  FileSeek(h, at);
  // A short read counts as a failure, so callers never compare or hash a partly filled buffer. The
  // call also moves the file's position, which is why ChangeBook seeks again before it writes.
  return FileReadSome(h, n, out) == n;
}

// The log file open for a change.
struct OpenLog {
  FileHandle handle = kNoFile;
  // Tells ChangeBook that the file's name is new and the directory has to be synced as well.
  bool created = false;
  ~OpenLog() { FileClose(handle); }
};

bool OpenForAppend(OpenLog& log) {
  if (FileOpen(log.handle, kChangeLogName)) return true;
  log.handle = kNoFile;
  if (FileExists(kChangeLogName)) return false;  // there, but not a file we may open
  if (!FileCreateNew(log.handle, kChangeLogName)) {
    log.handle = kNoFile;
    return false;
  }
  log.created = true;
  return true;
}

// No entry is longer (two records of the largest size in hex and the rest).
constexpr size_t kMaxLine = 1 << 20;

// The last whole line of the first `size` bytes of the file: its offset and
// bytes (without the newline), and the offset after the last newline (where
// a torn piece begins; 0 when there is no newline).  any: a line was found
// (not when it would be longer than any entry).  False when a read fails.
bool LastLine(FileHandle h, uint64_t size, uint64_t& lineAt, std::string& line, uint64_t& wholeEnd, bool& any) {
  any = false;
  wholeEnd = 0;
  std::vector<uint8_t> block(kBlock);
  uint64_t from = size;
  // Looks for the last newline, block by block from the end. For "ab\ncd\nx" (7 bytes) it stands
  // at 5, so wholeEnd is 6 and the "x" is the torn piece.
  while (from > 0 && wholeEnd == 0) {
    uint64_t take = std::min<uint64_t>(from, kBlock);
    from -= take;
    if (!ReadAt(h, from, static_cast<uint32_t>(take), block.data())) return false;
    for (size_t i = take; i-- > 0;) {
      if (block[i] == '\n') {
        wholeEnd = from + i + 1;
        break;
      }
    }
  }
  if (wholeEnd == 0) return true;
  std::string tail;  // the line's bytes found so far, from `at` on
  // Starts at the closing newline itself, so the backward search sees only bytes before it. In the
  // example, at is 5, the newline at 2 is found, and the line is "cd" with lineAt 2 + 1 = 3.
  uint64_t at = wholeEnd - 1;
  while (at > 0) {
    uint64_t take = std::min<uint64_t>(at, kBlock);
    at -= take;
    if (!ReadAt(h, at, static_cast<uint32_t>(take), block.data())) return false;
    for (size_t i = take; i-- > 0;) {
      if (block[i] == '\n') {
        line.assign(reinterpret_cast<const char*>(block.data()) + i + 1, take - i - 1);
        line += tail;
        lineAt = at + i + 1;
        any = true;
        return true;
      }
    }
    // No newline in this block: all of it belongs to the line, in front of what was collected
    // before.
    tail.insert(0, reinterpret_cast<const char*>(block.data()), take);
    if (tail.size() > kMaxLine) return true;
  }
  line = tail;
  lineAt = 0;
  any = true;
  return true;
}

// The sync makes the cut itself durable; without it a crash could bring the removed entry back.
bool CutLog(FileHandle h, uint64_t size) { return FileTruncate(h, size) && FileSync(h); }

// The whole entry that ends the first `at` bytes of the log.
bool EntryBefore(FileHandle h, uint64_t at, LogEntry& e) {
  uint64_t lineAt = 0, wholeEnd = 0;
  std::string line;
  bool any = false;
  // The last test demands that `at` stands right after a newline, as the start of a cut line does.
  // At 0 nothing is left, so haveLast becomes false and numbering starts again at 1.
  if (at == 0 || !LastLine(h, at, lineAt, line, wholeEnd, any) || !any || wholeEnd != at) return false;
  if (ParseEntry(line, e) != ParseResult::Ok) return false;
  e.Offset = lineAt;
  e.Length = at - lineAt;
  return true;
}

// Brings the open log to agreement with the books; on success `last` is the
// last entry (haveLast) and `end` the log's length after it.
SettleResult Settle(FileHandle h, LogEntry& last, bool& haveLast, uint64_t& end) {
  haveLast = false;
  SettleResult result = SettleResult::Clean;
  uint64_t size = FileSize(h);
  end = size;
  if (size == 0) return result;
  uint64_t lineAt = 0, wholeEnd = 0;
  std::string line;
  bool any = false;
  if (!LastLine(h, size, lineAt, line, wholeEnd, any)) return SettleResult::Failed;
  // With no newline in the log at all, wholeEnd is 0 and the whole file is cut.
  if (wholeEnd != size) {
    // A torn piece after the last whole line (a write cut short).
    if (!CutLog(h, wholeEnd)) return SettleResult::Failed;
    result = SettleResult::CutTorn;
    size = end = wholeEnd;
  }
  if (!any) return result;
  LogEntry e;
  if (ParseEntry(line, e) != ParseResult::Ok) {
    // A last line that fails its own hash was never made durable whole, so
    // its change was not made (the book changes only after the sync).
    if (!CutLog(h, lineAt)) return SettleResult::Failed;
    end = lineAt;
    haveLast = EntryBefore(h, lineAt, last);
    return SettleResult::CutTorn;
  }
  e.Offset = lineAt;
  e.Length = size - lineAt;
  // The book's own recovery first: a change left half done is put back.
  const uint32_t rs = BookRecordSizeOf(e.Book);
  // The recovery has to come before the state tests below, since it can change the bytes they
  // read. A name that is not a known book has size 0 and skips it.
  if (rs != 0 && !BookUsable(RecoverChange(e.Book, rs))) return SettleResult::Failed;
  const bool after = BookHoldsEntryState(e, true), before = BookHoldsEntryState(e, false);
  // An entry is cut only on evidence that its book is as before the change. If neither state
  // matches, it is kept.
  bool unmade = before && !after;
  // Only an edit-shaped change gets here: an insert or delete alone alters the record count, so
  // its two states cannot both match.
  if (before && after) {
    // Where the change wrote, both states read alike (a record put in
    // beside a copy of itself, the one removed elsewhere): the whole book's
    // digest decides, read only in this rare case.
    BookDigest was = e.Digest, now;
    // Works back from the digest after the change to the one before it: take out the new record,
    // put the old one back.
    if (!e.After.empty()) was.Remove(reinterpret_cast<const uint8_t*>(e.After.data()), e.RecordSize);
    if (!e.Before.empty()) was.Add(reinterpret_cast<const uint8_t*>(e.Before.data()), e.RecordSize);
    uint64_t count = 0;
    if (!DigestOfBook(e.Book, e.RecordSize, count, now)) return SettleResult::Failed;
    // If the old and new records have the same bytes, both digests are equal and the entry stays,
    // as the digest does not see order.
    unmade = now == was && !(now == e.Digest);
  }
  if (unmade) {
    if (!CutLog(h, lineAt)) return SettleResult::Failed;
    end = lineAt;
    haveLast = EntryBefore(h, lineAt, last);
    return SettleResult::CutUnmade;
  }
  last = e;
  haveLast = true;
  return result;
}

// The count and digest of the open book (one pass from the start).
bool DigestOfHandle(FileHandle h, uint32_t rs, uint64_t& count, BookDigest& digest) {
  // The division drops an incomplete record at the end: 250 bytes with records of 100 give a count
  // of 2, and the last 50 are not hashed. rs must not be 0.
  count = FileSize(h) / rs;
  digest = {};
  SequentialReader reader;
  reader.Start(h, 0);
  std::vector<uint8_t> r(rs);
  for (uint64_t i = 0; i < count; ++i) {
    if (!reader.Read(r.data(), rs)) return false;
    digest.Add(r.data(), rs);
  }
  return true;
}

}  // namespace

// These words are stored in the log. Changing one would make existing entries fail to parse.
std::string_view LogOperationName(LogOperation op) {
  switch (op) {
    case LogOperation::Insert: return "insert";
    case LogOperation::Delete: return "delete";
    case LogOperation::Edit: return "edit";
    case LogOperation::Undo: return "undo";
  }
  return "?";
}

void BookDigest::Add(const uint8_t* record, uint32_t size) {
  uint64_t a = 0, b = 0;
  RecordHashes(record, size, a, b);
  A += a;
  B += b;
}

void BookDigest::Remove(const uint8_t* record, uint32_t size) {
  uint64_t a = 0, b = 0;
  RecordHashes(record, size, a, b);
  // Unsigned subtraction wraps, so this undoes Add exactly for the same bytes and size, in any
  // order: with A at 3, taking away 5 wraps around, and adding 5 gives 3 again.
  A -= a;
  B -= b;
}

std::string DigestHex(const BookDigest& d) {
  // Fixed width with leading zeros, because ParseEntry wants exactly 32 digits: A in the first 16
  // and B in the rest, highest digit first.
  std::string out(32, '0');
  for (int i = 0; i < 16; ++i) {
    out[static_cast<size_t>(15 - i)] = HexDigit(static_cast<unsigned>(d.A >> (4 * i)));
    out[static_cast<size_t>(31 - i)] = HexDigit(static_cast<unsigned>(d.B >> (4 * i)));
  }
  return out;
}

LogSession MachineLogSession() {
  LogSession s;
  s.User = MachineUser();
  s.Terminal = MachineTerminal();
  s.Now = [] { return static_cast<int64_t>(std::time(nullptr)); };
  s.UtcOffset = [](int64_t t) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm local{};
    if (!localtime_r(&tt, &local)) return int32_t{0};
    return static_cast<int32_t>(local.tm_gmtoff);
  };
  return s;
}

LogSession& ChangeLogSession() {
  // Built at the first call and then shared. The user and terminal stay as found then, while the
  // clock functions run anew for each entry.
  static LogSession session = MachineLogSession();
  return session;
}

std::string FormatLogTime(int64_t seconds, int32_t offset) {
  const int64_t local = seconds + offset;
  int64_t days = local / 86400, rest = local % 86400;
  // Times before 1970 leave a negative remainder. For seconds -1 and offset 0, rest becomes 86399
  // and days -1, which prints 1969-12-31T23:59:59+00:00.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  int64_t y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(days, y, m, d);
  // The sign is printed apart from the digits, so hours and minutes come from the absolute value:
  // -12600 gives 12600 / 3600 = 3 and 210 % 60 = 30, printed as -03:30.
  const int32_t off = offset < 0 ? -offset : offset;
  char text[48];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02d:%02d:%02d%c%02d:%02d", static_cast<long long>(y), m, d,
                static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60),
                offset < 0 ? '-' : '+', off / 3600, off / 60 % 60);
  return text;
}

std::string HexOf(const void* bytes, size_t n) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  std::string out(2 * n, '0');
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = HexDigit(p[i] >> 4);
    out[2 * i + 1] = HexDigit(p[i]);
  }
  return out;
}

Sha256 HashBody(std::string_view body) {
  Sha256 out{};
  unsigned int n = 0;
  EVP_Digest(body.data(), body.size(), out.data(), &n, EVP_sha256(), nullptr);
  return out;
}

std::string EntryBody(const LogEntry& e) {
  std::string s;
  s.reserve(256 + 2 * (e.Before.size() + e.After.size()));
  // Each field ends with a TAB, the last one too, so the body already contains the TAB before the
  // hash and the hash covers it. The order of the calls below is the order of the indexes in
  // ParseEntry.
  auto field = [&s](std::string_view v) {
    s += v;
    s += '\t';
  };
  field(std::to_string(e.Seq));
  field(e.Time);
  field(Escape(e.User));
  field(Escape(e.Terminal));
  field(Escape(e.Book));
  field(LogOperationName(e.Operation));
  field(e.Operation == LogOperation::Undo ? std::to_string(e.Target) : "-");
  field(std::to_string(e.RecordSize));
  field(IndexText(e.DeleteAt));
  field(IndexText(e.InsertAt));
  field(std::to_string(e.Count));
  field(DigestHex(e.Digest));
  field(RecordHex(e.Before));
  field(RecordHex(e.After));
  field(HexOf(e.Prev.data(), e.Prev.size()));
  return s;
}

std::string EntryLine(const LogEntry& e) {
  std::string line = EntryBody(e);
  line += HexOf(e.Hash.data(), e.Hash.size());
  line += '\n';
  return line;
}

ParseResult ParseEntry(std::string_view line, LogEntry& e) {
  std::string_view f[kFields];
  size_t n = 0, start = 0;
  // Runs one step past the end, so the last field is closed without a TAB after it.
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == '\t') {
      // A seventeenth field is refused before it could be stored beyond the array.
      if (n == kFields) return ParseResult::Malformed;
      f[n++] = line.substr(start, i - start);
      start = i + 1;
    }
  }
  if (n != kFields) return ParseResult::Malformed;
  // Clears what an earlier entry left in e, Offset and Length included; the callers set those two
  // after a success. On Malformed, e may be partly filled.
  e = LogEntry{};
  uint64_t rs = 0, target = 0;
  // Of the time only the length is checked; the text is kept as it stands.
  if (!ParseUnsigned(f[0], e.Seq) || e.Seq == 0 || f[1].size() < 20 || !Unescape(f[2], e.User) ||
      !Unescape(f[3], e.Terminal) || !Unescape(f[4], e.Book) || e.Book.empty() || !ParseOperation(f[5], e.Operation) ||
      !ParseUnsigned(f[7], rs) || rs == 0 || rs > 65535 || !ParseIndex(f[8], e.DeleteAt) ||
      !ParseIndex(f[9], e.InsertAt) || !ParseUnsigned(f[10], e.Count) || f[11].size() != 32 ||
      !FromHex64(f[11].substr(0, 16), e.Digest.A) || !FromHex64(f[11].substr(16), e.Digest.B) ||
      !ParseRecord(f[12], e.Before) || !ParseRecord(f[13], e.After) || !ParseSha(f[14], e.Prev) ||
      !ParseSha(f[15], e.Hash))
    return ParseResult::Malformed;
  e.Time = std::string(f[1]);
  e.RecordSize = static_cast<uint32_t>(rs);
  if (e.Operation == LogOperation::Undo) {
    // An undo can only name an earlier entry, so a target equal to or above its own number is
    // malformed.
    if (!ParseUnsigned(f[6], target) || target == 0 || target >= e.Seq) return ParseResult::Malformed;
    e.Target = target;
  } else if (f[6] != "-") {
    return ParseResult::Malformed;
  }
  // The shape of the change: a removed record with its index, a new one with its own.
  if ((e.DeleteAt >= 0) != !e.Before.empty() || (e.InsertAt >= 0) != !e.After.empty() ||
      (!e.Before.empty() && e.Before.size() != rs) || (!e.After.empty() && e.After.size() != rs) ||
      (e.DeleteAt < 0 && e.InsertAt < 0))
    return ParseResult::Malformed;
  // Everything but the 64 hash digits, so the TAB before them is included, as in EntryBody.
  const size_t bodyLength = line.size() - f[15].size();
  // Checked last, so BadHash means a well-formed line whose contents do not match its hash. Prev
  // is not compared with the entry before; that takes a caller who has both.
  if (HashBody(line.substr(0, bodyLength)) != e.Hash) return ParseResult::BadHash;
  return ParseResult::Ok;
}

// --- LogReader ---

LogReader::~LogReader() { FileClose(handle_); }

bool LogReader::Open() {
  FileClose(handle_);
  buffer_.clear();
  next_ = 0;
  bufferAt_ = 0;
  eof_ = failed_ = false;
  if (!FileOpenRead(handle_, kChangeLogName)) {
    handle_ = kNoFile;
    return false;
  }
  size_ = FileSize(handle_);
  FileSeek(handle_, 0);
  return true;
}

bool LogReader::Fill() {
  if (eof_) return false;
  // Drops the lines already given. bufferAt_ grows by as much as next_ shrinks, so their sum, the
  // file offset of the next line, stays the same.
  if (next_ > 0) {
    buffer_.erase(0, next_);
    bufferAt_ += next_;
    next_ = 0;
  }
  const size_t had = buffer_.size();
  buffer_.resize(had + kBlock);
  uint32_t got = FileReadSome(handle_, static_cast<uint32_t>(kBlock), buffer_.data() + had);
  buffer_.resize(had + got);
  if (got == 0) {
    // The end of the file, or a read that failed before it.
    if (bufferAt_ + buffer_.size() < size_) failed_ = true;
    eof_ = true;
  }
  return got > 0;
}

LogReader::Status LogReader::Next(LogEntry& e) {
  if (handle_ == kNoFile || failed_) return ReadError;
  for (;;) {
    size_t nl = buffer_.find('\n', next_);
    if (nl != std::string::npos) {
      lineOffset_ = bufferAt_ + next_;
      std::string_view line(buffer_.data() + next_, nl - next_);
      // Moves on before parsing, so after Damaged the caller can call Next again and get the
      // following line.
      next_ = nl + 1;
      if (ParseEntry(line, e) != ParseResult::Ok) return Damaged;
      e.Offset = lineOffset_;
      e.Length = line.size() + 1;
      return Entry;
    }
    if (!Fill()) {
      // A read error sticks: later calls return ReadError at once and do not pass the rest off as
      // the end.
      if (failed_ || !eof_) {
        failed_ = true;
        return ReadError;
      }
      if (next_ < buffer_.size()) {
        lineOffset_ = bufferAt_ + next_;
        // The piece is given once; the next call finds nothing left and returns End.
        next_ = buffer_.size();
        return Torn;
      }
      return End;
    }
  }
}

// --- LogTail ---

LogTail::~LogTail() { FileClose(handle_); }

bool LogTail::Open() {
  FileClose(handle_);
  failed_ = false;
  buffer_.clear();
  if (!FileOpenRead(handle_, kChangeLogName)) {
    handle_ = kNoFile;
    return false;
  }
  // The empty buffer stands at the end of the file, so the first PreviousLine reads the last
  // block.
  bufferAt_ = FileSize(handle_);
  end_ = 0;
  return true;
}

bool LogTail::PreviousLine(std::string& line, uint64_t& offset) {
  if (handle_ == kNoFile || failed_) return false;
  for (;;) {
    // A line ends at buffer_[end_ - 1] == '\n'; it starts after the newline before.
    // (A torn piece without newline at the very end is passed over.)
    size_t stop = end_;
    if (stop > 0 && buffer_[stop - 1] == '\n') {
      // Searches from before the line's own newline. With "ab\ncd\n" and end_ 6, it finds 2, so
      // the line starts at 3 and has 6 - 1 - 3 = 2 bytes; end_ becomes 3 for the next call.
      size_t begin = stop >= 2 ? buffer_.rfind('\n', stop - 2) : std::string::npos;
      // Without an earlier newline the line's start is known only if the buffer begins at the
      // file's start; otherwise the block before is needed.
      if (begin != std::string::npos || bufferAt_ == 0) {
        size_t from = begin == std::string::npos ? 0 : begin + 1;
        line.assign(buffer_, from, stop - 1 - from);
        offset = bufferAt_ + from;
        end_ = from;
        return true;
      }
    } else if (stop > 0) {
      size_t nl = buffer_.rfind('\n', stop - 1);
      if (nl != std::string::npos) {  // drop the piece after the last newline
        end_ = nl + 1;
        continue;
      }
    }
    if (bufferAt_ == 0) return false;
    // Read the block before.
    uint64_t take = std::min<uint64_t>(bufferAt_, kBlock);
    std::string block(take, '\0');
    if (!ReadAt(handle_, bufferAt_ - take, static_cast<uint32_t>(take), reinterpret_cast<uint8_t*>(block.data()))) {
      failed_ = true;
      return false;
    }
    bufferAt_ -= take;
    // Lets go of lines already given, so the buffer keeps only the unfinished part, and end_ then
    // moves by the bytes put in front of it.
    buffer_.resize(end_);
    buffer_.insert(0, block);
    end_ += take;
  }
}

bool LogTail::Previous(LogEntry& e) {
  std::string line;
  uint64_t offset = 0;
  while (PreviousLine(line, offset)) {
    // A failed parse has already overwritten e, so e means something only when this returns true.
    if (ParseEntry(line, e) == ParseResult::Ok) {
      e.Offset = offset;
      e.Length = line.size() + 1;
      return true;
    }
  }
  return false;
}

// --- the change ---

uint32_t BookRecordSizeOf(std::string_view book) {
  for (const KnownFile& known : kKnownFiles) {
    if (NamesEqualIgnoringCase(known.Name, book)) return BookRecordSize(known.Role);
  }
  return 0;
}

bool DigestOfBook(std::string_view book, uint32_t rs, uint64_t& count, BookDigest& digest) {
  count = 0;
  digest = {};
  FileHandle h = kNoFile;
  // A failed open counts as an empty book only when there is no such file.
  if (!FileOpenRead(h, book)) return !FileExists(book);
  bool ok = DigestOfHandle(h, rs, count, digest);
  FileClose(h);
  return ok;
}

bool BookHoldsEntryState(const LogEntry& e, bool after) {
  const uint32_t rs = e.RecordSize;
  FileHandle h = kNoFile;
  uint64_t size = 0;
  if (FileOpenRead(h, e.Book)) {
    size = FileSize(h);
  } else if (FileExists(e.Book)) {
    return false;
  }
  // The record count before the change is Count + removed - added: for a Count of 10 that is 9 for
  // an insert, 11 for a delete and 10 for an edit. The test below that Count + removed is at least
  // added keeps the unsigned subtraction from wrapping.
  const uint64_t removed = e.DeleteAt >= 0 ? 1 : 0, added = e.InsertAt >= 0 ? 1 : 0;
  bool holds;
  std::vector<uint8_t> r(rs);
  if (after) {
    // The size must match exactly here. Beyond that one record at most is read, so the check costs
    // the same for a book of any length; after a plain delete the size alone decides.
    holds = size == e.Count * rs;
    if (holds && e.InsertAt >= 0)
      holds = h != kNoFile && ReadAt(h, static_cast<uint64_t>(e.InsertAt) * rs, rs, r.data()) &&
              std::memcmp(r.data(), e.After.data(), rs) == 0;
  } else {
    // (before the change the book may have had a trailing fragment)
    holds = e.Count + removed >= added && size / rs == e.Count + removed - added;
    if (holds && e.DeleteAt >= 0)
      holds = h != kNoFile && ReadAt(h, static_cast<uint64_t>(e.DeleteAt) * rs, rs, r.data()) &&
              std::memcmp(r.data(), e.Before.data(), rs) == 0;
  }
  FileClose(h);
  return holds;
}

SettleResult SettleChangeLog() {
  FileHandle h = kNoFile;
  if (!FileOpen(h, kChangeLogName)) return FileExists(kChangeLogName) ? SettleResult::Failed : SettleResult::Clean;
  LogEntry last;
  bool haveLast = false;
  uint64_t end = 0;
  SettleResult r = Settle(h, last, haveLast, end);
  FileClose(h);
  return r;
}

ChangeResult ChangeBook(FileHandle handle, std::string_view book, const RecordChange& change, uint64_t undoes) {
  // A nonzero `undoes` wins over the shape of the change, so undoing a delete, which inserts, is
  // logged as an undo.
  const LogOperation op = undoes != 0                                       ? LogOperation::Undo
                          : change.deleteAt >= 0 && change.insertAt >= 0 ? LogOperation::Edit
                          : change.deleteAt >= 0                         ? LogOperation::Delete
                                                                         : LogOperation::Insert;
  const uint32_t rs = change.recordSize;
  if (handle == kNoFile || rs == 0) return ChangeResult::Failed;
  // A change left half done in this book: put back, and the caller starts
  // again (as ChangeRecords does), with the log settled to it.
  if (FileExists(SafetyCopyName(book))) {
    // The book is put back first, because settling compares the last entry with the book.
    RecoverChange(book, rs);
    SettleChangeLog();
    return ChangeResult::Failed;
  }
  // The book's change lock from before its entry is written (the change
  // itself takes it again on the same open file): a reader beside us never
  // sees an entry whose change is still in progress.
  BookChangeLock lock;
  if (!lock.Take(handle)) return ChangeResult::Failed;
  OpenLog log;
  if (!OpenForAppend(log)) return ChangeResult::Failed;
  LogEntry last;
  bool haveLast = false;
  uint64_t end = 0;
  // Has to run before anything is taken from the log: it gives the last entry to chain to and the
  // offset where the new line goes, after any cut.
  if (Settle(log.handle, last, haveLast, end) == SettleResult::Failed) return ChangeResult::Failed;

  LogEntry e;
  e.Seq = haveLast ? last.Seq + 1 : 1;
  if (haveLast) e.Prev = last.Hash;
  // The book's digest before the change: from its last entry, or one pass
  // over it when the log has none yet.
  uint64_t count = FileSize(handle) / rs;
  BookDigest digest;
  bool found = false;
  // Each entry carries its book's digest, so the latest entry for this book saves reading the
  // whole book. When the last entry is for another book, the log is searched backward.
  if (haveLast && NamesEqualIgnoringCase(last.Book, book)) {
    digest = last.Digest;
    found = true;
  } else if (haveLast) {
    LogTail tail;
    LogEntry earlier;
    if (tail.Open()) {
      while (tail.Previous(earlier)) {
        if (NamesEqualIgnoringCase(earlier.Book, book)) {
          digest = earlier.Digest;
          found = true;
          break;
        }
      }
    }
    // Previous returns false for a read error as well as for the start of the log; only the second
    // means that the book has no entry yet.
    if (tail.ReadFailed()) return ChangeResult::Failed;
  }
  if (!found) {
    uint64_t ignored = 0;
    if (!DigestOfHandle(handle, rs, ignored, digest)) return ChangeResult::Failed;
  }
  // The removal comes first, as insertAt is an index among the records left after it. The removed
  // bytes are read from the book itself, so the entry holds what was really there.
  if (change.deleteAt >= 0) {
    if (static_cast<uint64_t>(change.deleteAt) >= count) return ChangeResult::Failed;
    e.Before.resize(rs);
    if (!ReadAt(handle, static_cast<uint64_t>(change.deleteAt) * rs, rs, reinterpret_cast<uint8_t*>(e.Before.data())))
      return ChangeResult::Failed;
    digest.Remove(reinterpret_cast<const uint8_t*>(e.Before.data()), rs);
    --count;
  }
  if (change.insertAt >= 0) {
    if (change.record == nullptr) return ChangeResult::Failed;
    e.After.assign(static_cast<const char*>(change.record), rs);
    digest.Add(static_cast<const uint8_t*>(change.record), rs);
    ++count;
  }
  // Neither a delete nor an insert: ParseEntry would refuse such an entry, so none is written.
  if (change.deleteAt < 0 && change.insertAt < 0) return ChangeRecords(handle, book, change);

  const LogSession& session = ChangeLogSession();
  // The clock is read once, so the UTC offset belongs to the same moment as the time.
  const int64_t now = session.Now ? session.Now() : 0;
  e.Time = FormatLogTime(now, session.UtcOffset ? session.UtcOffset(now) : 0);
  e.User = session.User;
  e.Terminal = session.Terminal;
  e.Book = std::string(book);
  e.Operation = op;
  e.Target = undoes;
  e.RecordSize = rs;
  e.DeleteAt = change.deleteAt;
  e.InsertAt = change.insertAt;
  e.Count = count;
  e.Digest = digest;
  const std::string body = EntryBody(e);
  // Every field, Prev included, must be set before this, since the hash covers the finished body.
  // The line reuses that body and has the same form as EntryLine gives.
  e.Hash = HashBody(body);
  std::string line = body + HexOf(e.Hash.data(), e.Hash.size()) + '\n';

  // The entry, durable (and a new log's name with it) before the book is touched.
  FileSeek(log.handle, end);
  if (!FileWriteBlock(log.handle, static_cast<uint32_t>(line.size()), line.data()) || !FileSync(log.handle) ||
      (log.created && !FileSyncDirectory())) {
    CutLog(log.handle, end);  // (when even this fails, the next settle cuts it)
    return ChangeResult::Failed;
  }
  ChangeResult r = ChangeRecords(handle, book, change);
  // Any result other than Done takes the entry off again, back to the length that Settle reported.
  if (r != ChangeResult::Done) CutLog(log.handle, end);
  return r;
}

}  // namespace debitor
