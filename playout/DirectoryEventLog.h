// The event log of the users directory: one dated line per event, appended.
#pragma once

#include <memory>
#include <string>

class DirectoryEventLog;
using DirectoryEventLogPtr = std::shared_ptr<DirectoryEventLog>;

class DirectoryEventLog {
public:
    explicit DirectoryEventLog(const std::string& file) : m_file(file) {}

    const std::string& File() const { return m_file; }
    // Appends "yyyy-mm-dd hh:nn:ss", a tab and the text as one whole line. False when it
    // could not be written.
    bool AddEntry(const std::string& text);

private:
    std::string m_file;
};
