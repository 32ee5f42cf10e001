// Files and folders: existence, lengths, times, path parts, special folders, copies.
// Paths are built with "/"; a "\" in a path read from a file or a peer counts as a
// separator too. Paths are in the system code page and converted at the OS boundary.
#pragma once

#include "platform/SDate.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace FileHelper {

// The data root: $LUMORA_HOME, else $XDG_DATA_HOME/lumora, else ~/.local/share/lumora.
std::string DataRoot();

// The path with every "\" turned into "/".
std::string NormalisePath(const std::string& path);
// folder + "/" + name, with exactly one separator between them.
std::string JoinPath(const std::string& folder, const std::string& name);
// A relative path from a settings file, a log line or a peer, resolved inside base.
// False (and an error text) for a drive letter, an absolute path or one that leaves base.
bool ResolveInside(const std::string& base, const std::string& relative, std::string& resolved,
                   std::string& error);

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
// Length in bytes, -1 when the file does not exist (an empty path counts as missing).
double FileLength(const std::string& path);

struct FileTimes {
    bool Valid = false;
    PlatformDate CreationTime = 0;   // UTC
    PlatformDate LastAccessTime = 0; // UTC
    PlatformDate LastWriteTime = 0;  // UTC
};
FileTimes FileTime(const std::string& path);

// Path parts cut at the last "/" or "\"; the separators stay as the path has them.
// The folder part without a closing separator ("" when the path has none, "/" for a file
// in the root). flags is kept for the callers' calls and ignored.
std::string FolderOf(const std::string& path, int32_t flags = 0);
std::string ParentFolderOf(const std::string& folder);
std::string FileNameOf(const std::string& path);
// The name without folder and extension.
std::string FileTitleOf(const std::string& path);
std::string StripExtension(const std::string& path);
// The text after the last point of the name, without the point; empty when none.
std::string FileExtension(const std::string& path);

// A shell folder without a closing separator: 35 the common application-data folder
// (<root>/ProgramData), 36 the Windows folder (<root>/Windows). Others give "".
std::string SpecialFolder(int32_t folderId);

// True when the folder exists afterwards; creates every missing folder of the path.
bool CreateFolderPath(const std::string& path);

// Copies every file matching the pattern (folder + "/" + wildcard name, * and ?) into the
// target folder (created when missing), replacing files of the same name, while the
// progress service shows the caption (Begin with the number of files, a Step after each,
// End). False when the source folder is missing or any copy failed.
bool CopyFolderWithProgress(const std::string& sourcePattern, const std::string& targetFolder,
                            const std::string& caption);

// The names (not paths) of the files in the folder matching the wildcard, sorted without
// regard to case. * and ? match without regard to case; "*.*" matches every name and
// "name.*" also matches "name", as on the platform the folders come from.
std::vector<std::string> ListFiles(const std::string& folder, const std::string& wildcard);
// The names of the sub-folders, sorted the same way.
std::vector<std::string> ListFolders(const std::string& folder);

// The errno of a name that holds something other than a regular file or a folder: a FIFO, a
// device or a socket.
constexpr int NotARegularFile = ENXIO;
// Opens the file as open(2) does with the flags given (O_RDONLY, O_WRONLY | O_APPEND | O_CREAT,
// ...; closed on exec), never waiting: a name that holds no regular file is refused without a
// byte read or written, since opening a FIFO waits for a peer that may never come and a device
// may wait for its hardware, and the playout thread opens the files it reads and writes. -1
// with errno set (NotARegularFile, or EISDIR for a folder) and, when asked, an error text
// naming the file. mode is a new file's, before the umask.
int OpenFile(const std::string& path, int flags, std::string* error = nullptr, unsigned mode = 0666);
// The same as a stream, for the modes "rb", "wb" and "ab" (binary: CR LF passes unchanged).
std::FILE* OpenStream(const std::string& path, const char* mode, std::string* error = nullptr);
// What a stat of the name says it holds: True when it holds something that is neither a
// regular file nor a folder, which no reader of ours opens.
bool HoldsNoRegularFile(const std::string& path);

// The whole file; False (errno set, ENOENT when the name holds nothing) with an error text
// when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& text, std::string* error = nullptr);
// Replaces the file with the text by writing a temporary file beside it and renaming
// it over the old one, so readers see the old or the new file and never half of one.
// On failure the old file stays as it was and no temporary file is left behind.
bool WriteWholeFile(const std::string& path, const std::string& text, std::string* error = nullptr);
// The same replace without waiting for the disk to make it durable: for state that means
// nothing after a power loss (a simulated card's output lines), written on paths that a busy
// disk must never hold up, as the playout's own. A reader still sees the old file or the new.
bool WriteWholeFileUnsynced(const std::string& path, const std::string& text, std::string* error = nullptr);

// Appends the bytes to the end of a file opened for appending as one record: either all of
// them land, or the file is cut back to the length it had, so that no reader ever finds part
// of a record. path names the file (for the error text and the injected failures). False
// with an error text (errno set) when the record is not in the file.
bool AppendRecord(int fd, const std::string& path, const std::string& bytes, std::string* error = nullptr);
// True when the file's last byte is not a line end, as a record cut short would leave it.
// A missing or empty file ends on no line.
bool EndsInsideLine(const std::string& path);

// Renames the file to the name given, never over a file that has that name: False (errno
// EEXIST) when one does.
bool RenameWithoutReplacing(const std::string& from, const std::string& to);
// Gives the file a second name beside its own, never over a file that has that name, and
// leaves it under its own name too: a reader of the first name finds the file there at every
// instant. A hard link, or where the file system has none (some shares) a whole copy made
// through a temporary file. False (errno set, EEXIST when the name is taken, and the error
// text) when the file does not have the second name.
bool KeepAlsoAs(const std::string& from, const std::string& to, std::string* error = nullptr);

// Makes what was written to the file durable (fsync), so that a rename that puts it in
// place can never bring back an empty or half file after a power loss. False (errno set)
// when the file cannot be flushed.
bool FlushFile(const std::string& path, std::string* error = nullptr);
// Makes the entries of the folder that holds the path durable: a rename into it survives
// a power loss. False when the folder cannot be flushed.
bool FlushFolderOf(const std::string& path);

// Tests only: every later write of a file whose path contains the text fails as on a full disk
// (the temporary file is made, then its write fails; an appended record is half written,
// then fails; a flush fails), whatever the user's rights, so the failure paths run as root
// too. An empty text ends it.
void FailWritesForTests(const std::string& pathContains);
// True when a write of this path must fail (see FailWritesForTests). Writers of their own,
// such as the line appenders, ask it before they write.
bool WriteFailureInjected(const std::string& path);
// Tests only: called before each step this module takes to change a folder's files (the step:
// "create" a temporary file, "write" it, "flush" it, "rename" it over its target, "flush
// folder", "link" a second name, "copy") with the path the step is for. A stop of the program
// there leaves the files as they are when it is called; an error number other than 0 makes the
// step fail with it (ENOSPC as on a full disk, EPERM for a link where the file system has
// none). An empty hook ends it.
using StepHook = std::function<int(std::string_view step, const std::string& path)>;
void SetStepHookForTests(StepHook hook);
void ResetForTests();

} // namespace FileHelper
