// Edits of one INI file gathered on the playout thread without touching the disk, and made
// later on any thread: the file read, every edit made to its document in order, and the file
// replaced whole through a temporary file, durably, only when an edit changed something. So a
// write that a busy or stalled disk would hold runs beside the playout thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

class IniFile;

class IniEdits {
public:
    // An edit of the document; True when it changed it.
    using Edit = std::function<bool(IniFile&)>;

    IniEdits() = default;
    explicit IniEdits(std::string file);

    const std::string& File() const { return m_file; }
    bool Empty() const { return m_edits.empty(); }
    void Add(Edit edit);
    // The edits of another gathering of the same file, after this one's.
    void Append(IniEdits&& more);

    // Reads the file (a missing one is empty), makes the edits and, when they changed it,
    // replaces it whole; the file is created when missing, its folder never. False, with the
    // file and the reason in problem, when it could not be read or written: the old file then
    // stays as it was. Touches nothing but the file, so it may run on any thread.
    bool Apply(std::string& problem) const;

private:
    std::string m_file;
    std::vector<Edit> m_edits;
};
