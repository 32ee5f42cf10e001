// Gathered edits of one INI file, made on whatever thread runs Apply.
#include "platform/IniEdits.h"

#include "platform/FileHelper.h"
#include "platform/IniFile.h"

#include <cerrno>
#include <utility>

IniEdits::IniEdits(std::string file) : m_file(FileHelper::NormalisePath(file)) {}

void IniEdits::Add(Edit edit) {
    m_edits.push_back(std::move(edit));
}

void IniEdits::Append(IniEdits&& more) {
    for (Edit& edit : more.m_edits) {
        m_edits.push_back(std::move(edit));
    }
    more.m_edits.clear();
}

bool IniEdits::Apply(std::string& problem) const {
    problem.clear();
    if (m_edits.empty()) {
        return true;
    }
    // As the INI store reads and writes the file: a missing file is an empty document, but one
    // that holds something and cannot be read is never replaced by what the edits would leave.
    std::string bytes;
    IniFile document;
    if (FileHelper::ReadWholeFile(m_file, bytes, &problem)) {
        document = IniFile::Parse(bytes);
    } else if (errno != ENOENT) {
        return false;
    }
    problem.clear();
    bool changed = false;
    for (const Edit& edit : m_edits) {
        changed = edit(document) || changed;
    }
    if (!changed) {
        return true;
    }
    const std::string folder = FileHelper::FolderOf(m_file);
    if (!folder.empty() && !FileHelper::FolderExists(folder)) {
        problem = "Cannot write \"" + m_file + "\": its folder does not exist";
        return false;
    }
    return FileHelper::WriteWholeFile(m_file, document.Serialise(), &problem);
}
