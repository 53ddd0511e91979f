#include "files/safe_rewrite.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "common/strings.h"
#include "files/book_locks.h"
#include "files/known_files.h"

namespace debitor {

namespace {

// The buffer through which every pass moves its bytes.
constexpr uint32_t kBlock = 64 * 1024;
// Bytes before the first changed one that the copy keeps, to recognise the
// file it belongs to.
constexpr uint32_t kMaxAnchor = 256;
// Room the free-space check keeps beyond the bytes themselves (the copy's
// header and the blocks of the file system).
constexpr uint64_t kSpaceSlack = 16 * 1024;

// The copy's header, stored little-endian at offset 0; the anchor bytes follow
// it, then the saved part of the file.
constexpr char kMagic[8] = {'D', 'B', 'T', 'U', 'N', 'D', 'O', '1'};
constexpr uint32_t kNameField = 32;
constexpr uint32_t kHeaderSize = 104;

struct Header {
  uint32_t recordSize = 0;
  uint64_t originalSize = 0;  // the file's length before the change
  uint64_t changedSize = 0;   // its length after it
  uint64_t from = 0;          // offset of the first saved byte
  uint64_t length = 0;        // bytes saved
  uint32_t anchorLength = 0;  // bytes before `from` kept in the copy
  uint64_t dataChecksum = 0;  // over the anchor and the saved bytes
  char name[kNameField] = {};
};

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
uint64_t Get64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// A 64-bit checksum over a stream of bytes given in pieces of any length:
// four lanes over 8-byte words, then a final mix.  Not cryptographic: it
// tells a complete copy from a torn or damaged one.
class Checksum {
 public:
  void Update(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    total_ += n;
    while (n > 0) {
      if (pending_ == 0 && n >= 32) {
        size_t blocks = n / 32;
        for (size_t b = 0; b < blocks; ++b, p += 32) Block(p);
        n -= blocks * 32;
        continue;
      }
      size_t take = std::min(n, 32 - pending_);
      std::memcpy(buffer_ + pending_, p, take);
      pending_ += take;
      p += take;
      n -= take;
      if (pending_ == 32) {
        Block(buffer_);
        pending_ = 0;
      }
    }
  }

  uint64_t Value() const {
    uint64_t h = total_ * 0x9E3779B97F4A7C15ull;
    for (uint64_t lane : lanes_) h = Mix(h ^ Mix(lane));
    for (size_t i = 0; i < pending_; ++i) h = Mix(h ^ buffer_[i]);
    return h;
  }

 private:
  static uint64_t Mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    x ^= x >> 33;
    return x;
  }
  void Block(const uint8_t* p) {
    for (int i = 0; i < 4; ++i) {
      uint64_t w = Get64(p + 8 * i);
      lanes_[static_cast<size_t>(i)] = (lanes_[static_cast<size_t>(i)] ^ w) * 0x100000001B3ull + 0x2545F4914F6CDD1Dull;
    }
  }

  std::array<uint64_t, 4> lanes_{1, 2, 3, 4};
  uint8_t buffer_[32] = {};
  size_t pending_ = 0;
  uint64_t total_ = 0;
};

void EncodeHeader(const Header& h, uint8_t* out) {
  std::memset(out, 0, kHeaderSize);
  std::memcpy(out, kMagic, 8);
  Put32(out + 8, kHeaderSize);
  Put32(out + 12, h.recordSize);
  Put64(out + 16, h.originalSize);
  Put64(out + 24, h.changedSize);
  Put64(out + 32, h.from);
  Put64(out + 40, h.length);
  Put32(out + 48, h.anchorLength);
  Put64(out + 56, h.dataChecksum);
  std::memcpy(out + 64, h.name, kNameField);
  Checksum sum;
  sum.Update(out, 96);
  Put64(out + 96, sum.Value());
}

bool DecodeHeader(const uint8_t* in, Header& h) {
  if (std::memcmp(in, kMagic, 8) != 0 || Get32(in + 8) != kHeaderSize) return false;
  Checksum sum;
  sum.Update(in, 96);
  if (Get64(in + 96) != sum.Value()) return false;
  h.recordSize = Get32(in + 12);
  h.originalSize = Get64(in + 16);
  h.changedSize = Get64(in + 24);
  h.from = Get64(in + 32);
  h.length = Get64(in + 40);
  h.anchorLength = Get32(in + 48);
  h.dataChecksum = Get64(in + 56);
  std::memcpy(h.name, in + 64, kNameField);
  return h.recordSize > 0 && h.anchorLength <= kMaxAnchor && h.anchorLength <= h.from &&
         h.from + h.length <= h.originalSize && h.name[kNameField - 1] == '\0';
}

bool SameName(const char* stored, std::string_view name) {
  return NamesEqualIgnoringCase(stored, name);
}

// Reads exactly count bytes at the current position.
bool ReadExactly(FileHandle handle, uint64_t count, uint8_t* out) {
  return FileReadSome(handle, static_cast<uint32_t>(count), out) == count;
}

// Copies count bytes from `from` in one file to the current position of
// another through the buffer, adding them to the checksum when one is given.
bool CopyBytes(FileHandle source, uint64_t sourceAt, FileHandle target, uint64_t count, std::vector<uint8_t>& buffer,
               Checksum* sum) {
  FileSeek(source, sourceAt);
  while (count > 0) {
    uint64_t take = std::min<uint64_t>(count, buffer.size());
    if (!ReadExactly(source, take, buffer.data())) return false;
    if (sum) sum->Update(buffer.data(), take);
    if (!FileWriteBlock(target, static_cast<uint32_t>(take), buffer.data())) return false;
    count -= take;
  }
  return true;
}

// Puts the saved part back: the bytes at `from`, then the original length,
// made durable.  Writing the same bytes again is harmless, so this may be
// repeated after a crash in the middle of it.
bool PutBack(FileHandle file, FileHandle copy, const Header& h, std::vector<uint8_t>& buffer) {
  FileSeek(file, h.from);
  if (!CopyBytes(copy, kHeaderSize + uint64_t{h.anchorLength}, file, h.length, buffer, nullptr)) return false;
  return FileTruncate(file, h.originalSize) && FileSync(file);
}

// Writes the changed part from `from` on: pieces of the saved part and the
// new record, gathered in the buffer and written a block at a time.
class BlockWriter {
 public:
  BlockWriter(FileHandle file, std::vector<uint8_t>& buffer) : file_(file), buffer_(buffer) {}

  bool Record(const void* record, uint32_t size) {
    const auto* p = static_cast<const uint8_t*>(record);
    while (size > 0) {
      if (used_ == buffer_.size() && !Flush()) return false;
      uint32_t take = std::min<uint32_t>(size, static_cast<uint32_t>(buffer_.size() - used_));
      std::memcpy(buffer_.data() + used_, p, take);
      used_ += take;
      p += take;
      size -= take;
    }
    return true;
  }

  // count bytes of the copy from offset `at` (the copy's own offsets).
  bool Saved(FileHandle copy, uint64_t at, uint64_t count) {
    FileSeek(copy, at);
    while (count > 0) {
      if (used_ == buffer_.size() && !Flush()) return false;
      uint64_t take = std::min<uint64_t>(count, buffer_.size() - used_);
      if (!ReadExactly(copy, take, buffer_.data() + used_)) return false;
      used_ += static_cast<size_t>(take);
      count -= take;
    }
    return true;
  }

  bool Flush() {
    if (used_ == 0) return true;
    bool ok = FileWriteBlock(file_, static_cast<uint32_t>(used_), buffer_.data());
    used_ = 0;
    return ok;
  }

 private:
  FileHandle file_;
  std::vector<uint8_t>& buffer_;
  size_t used_ = 0;
};

// The shape of one change, worked out from the file's size.
struct Plan {
  uint64_t size = 0, count = 0, changedSize = 0;
  uint64_t from = 0, to = 0;  // the part of the file that the change rewrites
  uint32_t anchor = 0;
};

bool MakePlan(const RecordChange& c, uint64_t size, Plan& plan) {
  const uint64_t rs = c.recordSize;
  if (rs == 0) return false;
  const uint64_t n = size / rs;
  const bool del = c.deleteAt >= 0, ins = c.insertAt >= 0;
  if (del && static_cast<uint64_t>(c.deleteAt) >= n) return false;
  if (ins && (c.record == nullptr || static_cast<uint64_t>(c.insertAt) > n - (del ? 1 : 0))) return false;
  const uint64_t d = del ? static_cast<uint64_t>(c.deleteAt) : 0, j = ins ? static_cast<uint64_t>(c.insertAt) : 0;
  plan.size = size;
  plan.count = n;
  plan.changedSize = (n - (del ? 1 : 0) + (ins ? 1 : 0)) * rs;
  uint64_t first = n, last = n;  // records first .. last - 1 change
  if (del && ins) {
    first = std::min(d, j);
    last = std::max(d, j) + 1;
  } else if (del) {
    first = d;
  } else if (ins) {
    first = j;
  }
  plan.from = first * rs;
  // An edit rewrites only the records between its two places; everything
  // else, and every change of a file with a fragment, runs to the end.
  plan.to = (del && ins && size % rs == 0) ? last * rs : size;
  plan.anchor = static_cast<uint32_t>(std::min<uint64_t>(plan.from, kMaxAnchor));
  return true;
}

// Writes the changed records from plan.from on, from the copy and the new record.
bool Rewrite(FileHandle file, FileHandle copy, const RecordChange& c, const Plan& plan, std::vector<uint8_t>& buffer) {
  const uint64_t rs = c.recordSize;
  const uint64_t saved = kHeaderSize + uint64_t{plan.anchor};  // the copy's offset of record plan.from / rs
  BlockWriter out(file, buffer);
  FileSeek(file, plan.from);
  bool ok = true;
  if (c.deleteAt >= 0 && c.insertAt >= 0) {
    uint64_t d = static_cast<uint64_t>(c.deleteAt), j = static_cast<uint64_t>(c.insertAt);
    if (d < j)  // the records between move up one place, the record goes behind them
      ok = out.Saved(copy, saved + rs, (j - d) * rs) && out.Record(c.record, c.recordSize);
    else  // the record goes first, the records between move down one place
      ok = out.Record(c.record, c.recordSize) && out.Saved(copy, saved, (d - j) * rs);
  } else if (c.deleteAt >= 0) {
    uint64_t d = static_cast<uint64_t>(c.deleteAt);
    ok = out.Saved(copy, saved + rs, (plan.count - d - 1) * rs);
  } else if (c.insertAt >= 0) {
    uint64_t j = static_cast<uint64_t>(c.insertAt);
    ok = out.Record(c.record, c.recordSize) && out.Saved(copy, saved, (plan.count - j) * rs);
  }
  ok = ok && out.Flush();
  // What was written ends at the new length; a longer file is cut there.
  if (ok && plan.size > plan.changedSize) ok = FileTruncate(file, plan.changedSize);
  return ok && FileSync(file);
}

}  // namespace

std::string SafetyCopyName(std::string_view fileName) {
  std::string name(fileName);
  name += kSafetyCopySuffix;
  return name;
}

bool IsSafetyCopyName(std::string_view name) {
  const std::string_view s = kSafetyCopySuffix;
  return name.size() > s.size() && NamesEqualIgnoringCase(name.substr(name.size() - s.size()), s);
}

namespace {

// Finishes what a change left behind in the file, which is open as `file`
// (kNoFile: it could not be opened) and whose change lock the caller holds.
RecoveryResult Recover(std::string_view fileName, uint32_t recordSize, FileHandle file) {
  const std::string copyName = SafetyCopyName(fileName);
  ScopedFile copy;
  // A copy of no use: removed (the file is not touched).
  auto discard = [&] {
    copy.Close();
    return FileDelete(copyName) ? RecoveryResult::Discarded : RecoveryResult::Failed;
  };

  if (!FileOpen(copy.Ref(), copyName)) return RecoveryResult::Failed;
  const std::optional<uint64_t> copySize = FileLength(copy.Get());
  if (!copySize) return RecoveryResult::Failed;
  FileSeek(copy.Get(), 0);
  uint8_t header[kHeaderSize];
  Header h;
  if (*copySize < kHeaderSize) return discard();
  if (!FileRead(copy.Get(), kHeaderSize, header)) return RecoveryResult::Failed;
  if (!DecodeHeader(header, h) || *copySize != kHeaderSize + uint64_t{h.anchorLength} + h.length) return discard();
  // The whole copy must pass its checksum; the anchor is kept for the next check.
  std::vector<uint8_t> buffer(kBlock);
  std::vector<uint8_t> anchor(h.anchorLength);
  Checksum sum;
  for (uint64_t left = h.anchorLength + h.length, at = 0; left > 0;) {
    uint64_t take = std::min<uint64_t>(left, buffer.size());
    if (!ReadExactly(copy.Get(), take, buffer.data())) return RecoveryResult::Failed;
    sum.Update(buffer.data(), take);
    for (uint64_t i = 0; i < take && at + i < h.anchorLength; ++i) anchor[at + i] = buffer[i];
    at += take;
    left -= take;
  }
  if (sum.Value() != h.dataChecksum) return discard();

  // A complete copy of another kind of book: perhaps the only way back for
  // a file half rewritten.  Nothing is touched.
  if (h.recordSize != recordSize || !SameName(h.name, fileName)) return RecoveryResult::Foreign;
  if (file == kNoFile) return FileExists(fileName) ? RecoveryResult::Failed : discard();
  // Does it belong to the file as it stands?  The change never touches the
  // bytes before `from`, and leaves the length between the two it names.
  const std::optional<uint64_t> size = FileLength(file);
  if (!size) return RecoveryResult::Failed;
  bool fits = *size >= std::min(h.originalSize, h.changedSize) && *size <= std::max(h.originalSize, h.changedSize);
  if (fits && h.anchorLength > 0) {
    FileSeek(file, h.from - h.anchorLength);
    if (!ReadExactly(file, h.anchorLength, buffer.data())) return RecoveryResult::Failed;
    fits = std::memcmp(buffer.data(), anchor.data(), h.anchorLength) == 0;
  }
  if (!fits) return discard();
  const bool ok = PutBack(file, copy.Get(), h, buffer);
  copy.Close();
  if (!ok || !FileDelete(copyName)) return RecoveryResult::Failed;
  return RecoveryResult::Undone;
}

}  // namespace

ChangeResult ChangeRecords(FileHandle handle, std::string_view fileName, const RecordChange& change) {
  if (handle == kNoFile || fileName.size() >= kNameField) return ChangeResult::Failed;
  // The open file must be the one the name stands for: a book renamed away
  // and replaced under an open browser is not changed through its old handle.
  if (!FileIsNamed(handle, fileName)) return ChangeResult::Failed;
  // No reader reads the book while it changes, and no other writer changes it.
  BookChangeLock lock;
  if (!lock.Take(handle)) return ChangeResult::Failed;
  const std::string copyName = SafetyCopyName(fileName);
  // A copy left by an earlier change that could not be put back: the file is
  // not what the caller saw.  Put it back and let the caller start again.
  if (FileExists(copyName)) {
    Recover(fileName, change.recordSize, handle);
    return ChangeResult::Failed;
  }
  Plan plan;
  const std::optional<uint64_t> size = FileLength(handle);
  if (!size || !MakePlan(change, *size, plan)) return ChangeResult::Failed;
  const uint64_t saved = plan.to - plan.from;
  const uint64_t growth = plan.changedSize > plan.size ? plan.changedSize - plan.size : 0;
  if (FreeSpace() < kHeaderSize + plan.anchor + saved + growth + kSpaceSlack) return ChangeResult::NoSpace;

  std::vector<uint8_t> buffer(kBlock);
  Header h;
  h.recordSize = change.recordSize;
  h.originalSize = plan.size;
  h.changedSize = plan.changedSize;
  h.from = plan.from;
  h.length = saved;
  h.anchorLength = plan.anchor;
  std::memcpy(h.name, fileName.data(), fileName.size());

  // Steps 1-5: the safety copy (created, the anchor and the saved part, the
  // header), made durable with its name.
  ScopedFile copy;
  if (!FileCreateNew(copy.Ref(), copyName)) return ChangeResult::Failed;
  Checksum sum;
  uint8_t header[kHeaderSize];
  FileSeek(copy.Get(), kHeaderSize);
  bool ok = CopyBytes(handle, plan.from - plan.anchor, copy.Get(), plan.anchor + saved, buffer, &sum);
  if (ok) {
    h.dataChecksum = sum.Value();
    EncodeHeader(h, header);
    FileSeek(copy.Get(), 0);
    ok = FileWriteBlock(copy.Get(), kHeaderSize, header) && FileSync(copy.Get()) && FileSyncDirectory();
  }
  if (!ok) {
    // The file is untouched.  A copy that cannot be removed is either torn
    // (and will be discarded) or complete (and putting it back changes nothing).
    copy.Close();
    FileDelete(copyName);
    return ChangeResult::Failed;
  }

  // Steps 6-8: the rewrite in place, durable.  Steps 9-10: the copy removed,
  // and its removal durable; only then is the change done.  When any of them
  // fails, the saved part goes back at once (from the copy, still open even
  // once its name is gone), so that "failed" means "as before" whether or not
  // the copy's name comes back after a power cut.
  if (Rewrite(handle, copy.Get(), change, plan, buffer) && FileDelete(copyName) && FileSyncDirectory())
    return ChangeResult::Done;
  if (PutBack(handle, copy.Get(), h, buffer)) FileDelete(copyName);  // (left behind, it would only be put back again)
  return ChangeResult::Failed;
}

RecoveryResult RecoverChange(std::string_view fileName, uint32_t recordSize) {
  if (!FileExists(SafetyCopyName(fileName))) return RecoveryResult::Clean;
  ScopedFile file;
  if (!FileOpen(file.Ref(), fileName)) return Recover(fileName, recordSize, kNoFile);
  BookChangeLock lock;  // (released before the file closes)
  return lock.Take(file.Get()) ? Recover(fileName, recordSize, file.Get()) : RecoveryResult::Failed;
}

bool RecoverBooks(std::vector<std::string>* foreign) {
  bool ok = true;
  for (const KnownFile& book : kKnownFiles) {
    if (book.RecordSize == 0) continue;
    const RecoveryResult r = RecoverChange(book.Name, book.RecordSize);
    if (r == RecoveryResult::Foreign && foreign) foreign->emplace_back(book.Name);
    if (!BookUsable(r)) ok = false;
  }
  return ok;
}

}  // namespace debitor
