// File services: operations on operating-system handles, with no buffering
// and no text handling.  Every file of the system is a bare name in the
// current directory.  All file input and output passes through here, which is
// also where tests make the N-th read or write fail or come back short.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace debitor {

using FileHandle = int;  // an operating-system file descriptor
constexpr FileHandle kNoFile = -1;

// The one shared handle of the text file being written or shown.
FileHandle& ReportHandle();

// Every open and create takes only a regular file: anything else (a FIFO,
// a device, a directory) is refused without waiting, as a file that cannot
// be opened.

// Opens an existing file for reading and writing.  A file is found whatever
// the letter case of its name on disk.  The handle is stored only on success.
bool FileOpen(FileHandle& handle, std::string_view name);
// The same for reading only (the reports, which never write their inputs).
bool FileOpenRead(FileHandle& handle, std::string_view name);
// Creates a file (an existing one, found whatever its case, is cut to 0).
bool FileCreate(FileHandle& handle, std::string_view name);
// FileCreate for a work or output file: refused, with nothing cut, when the
// file is another name of a book or of another work file (known_files.h).
bool FileCreateOutput(FileHandle& handle, std::string_view name);
// FileCreateOutput for a file rewritten in place: an existing file keeps
// its bytes (the caller writes over them and sets the length at the end);
// a missing one is created.  Refused as FileCreateOutput refuses.
bool FileOpenOutput(FileHandle& handle, std::string_view name);
// Whether the file of that name is, through a link, the same file as one of
// the other files of known_files.h.  False when it does not exist.
bool IsAnotherNameOfAKnownFile(std::string_view name);
// True only when exactly count bytes were read / written.
bool FileRead(FileHandle handle, uint16_t count, void* buffer);
// A write of 0 bytes writes nothing and cuts the file at the current position.
bool FileWrite(FileHandle handle, uint16_t count, const void* buffer);
// Positions and sizes are 64-bit: files may pass 4 GiB.
void FileSeek(FileHandle handle, uint64_t position);
void FileSeekEnd(FileHandle& handle);
// The file's length; the position is left at the end.  0 when it cannot be
// told: FileLength tells that apart.
uint64_t FileSize(FileHandle handle);
std::optional<uint64_t> FileLength(FileHandle handle);
uint64_t FilePosition(FileHandle handle);
// Closes the file; the variable then holds kNoFile.
void FileClose(FileHandle& handle);

// An open file that is closed when the variable ends, whatever way the
// code leaves: one owner, never copied.
class ScopedFile {
 public:
  ScopedFile() = default;
  ~ScopedFile() { FileClose(handle_); }
  ScopedFile(const ScopedFile&) = delete;
  ScopedFile& operator=(const ScopedFile&) = delete;
  // For the calls that open into a variable: FileOpen(file.Ref(), name).
  FileHandle& Ref() { return handle_; }
  FileHandle Get() const { return handle_; }
  void Close() { FileClose(handle_); }

 private:
  FileHandle handle_ = kNoFile;
};

// Reads up to count bytes; gives the number read (0 at the end or on error).
// For the buffered sequential readers.
uint32_t FileReadSome(FileHandle handle, uint32_t count, void* buffer);

// --- for the changes that must survive a failure or a crash ---
// Each of these counts as one write of the test seam below.
//
// Writes count bytes (any number) at the current position; true only when
// all were written.  The position moves by the bytes written.
bool FileWriteBlock(FileHandle handle, uint32_t count, const void* buffer);
// Sets the file's length to size bytes (cut or extended with zeros); the
// position is not moved.
bool FileTruncate(FileHandle handle, uint64_t size);
// Makes the file's data and length durable (they survive a power loss).
bool FileSync(FileHandle handle);
// Makes the names created or removed in the current directory durable.
bool FileSyncDirectory();
// FileSyncDirectory in two halves, for a caller with other work to do while
// the disk makes the names durable (a sync of a directory waits for the
// file system's journal: milliseconds).  Begin is the seam's write (it
// fails or crashes as planned, and then nothing is begun) and has a thread
// of its own wait for the disk; End waits for that thread and gives the
// outcome (once: then it gives true, as with nothing begun), and must come
// before anything that needs the names durable.  The variable's end waits
// as End does.
class DirectorySync {
 public:
  DirectorySync() = default;
  ~DirectorySync() { End(); }
  DirectorySync(const DirectorySync&) = delete;
  DirectorySync& operator=(const DirectorySync&) = delete;
  bool Begin();
  bool End();

 private:
  std::thread thread_;
  bool running_ = false;
  int result_ = 0;  // the thread's fsync
};
// Creates a new empty file for reading and writing; false when a file (or a
// link, or anything else) of that name exists already, whatever the case of
// its name.  The handle is stored only on success.
bool FileCreateNew(FileHandle& handle, std::string_view name);
// Gives the file of the name `from` (any letter case) the name `to` (any
// letter case; a file of that name is replaced), as rename(2): an open
// handle keeps its file.  A name made durable only by FileSyncDirectory.
bool FileRename(std::string_view from, std::string_view to);
// Removes the file of that name (any letter case).  True when no such file
// is left: removed now or there was none.
bool FileDelete(std::string_view name);

// --- files written beside their final name, anywhere ---
// A file the operator names (an answer, an export) or a file in a folder of
// the data directory (a snapshot in backup/) is given by its path, taken
// exactly as it stands (no search for another letter case).  Such a file is
// written under the name AsideName() gives, beside its final name, and put
// in place by FileRenamePath and FileSyncDirectoryAt.
//
// The name a file of that path is written under before it takes the path:
// the same directory, "." + its name + ".new".
std::string AsideName(const std::string& path);
// The directory of a path: "." for a bare name.
std::string DirectoryOfPath(const std::string& path);
// Creates the file at path, or takes over the one there (left by a write
// cut off), for reading and writing, emptied, with the mode rw-r--r-- less
// the umask; it holds a lock for as long as it is open, and false is
// answered while another writer holds the file (or when it is not a
// regular file).  The handle is stored only on success.  One write.
bool FileCreateAside(FileHandle& handle, const std::string& path);
// Copies everything from the file open on `from` (from its start) to the
// file `to` at its position, in blocks: reads and writes of the seam.  For
// a file a library wrote in a private place, into the file written aside.
// False when a read or a write failed.
bool FileCopyFrom(FileHandle to, FileHandle from);
// Gives the file at path `from` the path `to` (a file there is replaced), as
// rename(2).  One write.
bool FileRenamePath(const std::string& from, const std::string& to);
// Removes the file at path; true when none is left.  One write when there
// was one.
bool FileDeletePath(const std::string& path);
// Makes the names created or removed in the directory at path durable.
// One write.
bool FileSyncDirectoryAt(const std::string& directory);
// Makes the directory (rwxr-xr-x less the umask) when it is missing; true
// when a directory is there.  One write when it is made.
bool FileMakeDirectory(const std::string& path);

// Whether the open file is the file that the name (any letter case, a link
// followed) stands for now: the same device and inode.
bool FileIsNamed(FileHandle handle, std::string_view name);

// Free bytes on the file system of the current directory.
uint64_t FreeSpace();

// Whether a file of that name (any letter case) exists in the current directory.
bool FileExists(std::string_view name);
// The name as it stands on disk: the exact name when it exists, else the
// first entry of the current directory that matches it in any letter case,
// else the name as given.  Empty for a name that is not a bare file name.
std::string FileNameOnDisk(std::string_view name);

// --- the test seam ---
// Reads are the calls of FileRead and FileReadSome, and the opens (FileOpen,
// FileOpenRead): a failed one opens nothing.  Writes are the calls that
// change what is on disk or make it durable: FileWrite (a zero-length write,
// a cut, included), FileWriteBlock, FileTruncate, FileSync,
// FileSyncDirectory, DirectorySync::Begin, FileCreateNew, FileDelete,
// FileRename, and FileCreate,
// FileCreateOutput and FileOpenOutput, whose creation and cut to 0 are one
// write (a failed one creates and cuts nothing), and the calls on paths
// above (FileCreateAside, FileRenamePath, FileDeletePath,
// FileSyncDirectoryAt, FileMakeDirectory).
// What the seam tells an observer before it carries out a change of the
// disk (or right after a sync): the tests' power-loss model keeps from these
// what the disk holds for certain and what only the page cache holds.
struct FileChange {
  enum Kind : uint8_t {
    Write,          // count bytes at offset of handle
    Cut,            // handle's length set to offset
    Created,        // handle is a new file (just created) or, when !fresh, an existing one cut to 0
    Synced,         // handle's data and length are durable
    DirectorySynced,  // the names of `directory` are durable
    NamesChanging,    // a name of `directory` is about to be made, replaced or removed
  };
  Kind kind = Write;
  FileHandle handle = kNoFile;
  uint64_t offset = 0;
  const void* bytes = nullptr;
  uint64_t count = 0;
  bool fresh = false;
  // For DirectorySynced and NamesChanging: the directory, null for the
  // current one.
  const char* directory = nullptr;
};

struct FileFaultPlan {
  // 1-based number of the read / write call (counted from the last reset)
  // that fails; 0 means none.
  long failReadAt = 0;
  long failWriteAt = 0;
  // The failing call transfers half of its bytes instead of none.
  bool shortTransfer = false;
  // Every call from the failing one on fails (a full disk), not only that
  // one; except the calls that take no room: a cut that shortens a file (or
  // keeps its length), the create of an existing file (a cut to 0), a
  // removal, the sync of the directory's names.  (A file's sync may need
  // room: its blocks may be placed only then.)
  bool sticky = false;
  // A crash: the N-th write is carried out (with shortTransfer, only half of
  // its bytes reach the file: a torn write), and from then on every read,
  // write, open, create, truncate, delete and sync fails, as if the process
  // had died there.  What was written stays, as in a page cache that
  // outlives the process.  ResetFileFaults() is the fresh start.
  long crashAfterWrite = 0;
  // Set when the crash has happened.
  bool crashed = false;
  // Syncs are counted, and fail or crash as planned, but do not wait for the
  // disk: for sweeps, whose crashes keep the page cache anyway.
  bool syncsFree = false;
  // Calls made since the last reset.
  long reads = 0;
  long writes = 0;
  // When set, FreeSpace() answers this instead of asking the file system.
  bool freeSpaceSet = false;
  uint64_t freeSpace = 0;
  // Told of every change of the disk the seam carries out (for the tests'
  // power-loss model); none when null.
  void (*observer)(const FileChange& change) = nullptr;
  // When above 0, how long a change waits for the readers of its book
  // (files/book_locks.h) instead of kChangeWaitMs.
  int changeWaitMs = 0;
};
FileFaultPlan& FileFaults();
void ResetFileFaults();

}  // namespace debitor
