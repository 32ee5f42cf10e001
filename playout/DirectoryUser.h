// One user of the users directory.
#pragma once

#include "playout/MediaRights.h"
#include "playout/UserSettings.h"

#include <memory>
#include <string>

class DirectoryUser;
using DirectoryUserPtr = std::shared_ptr<DirectoryUser>;

class DirectoryUser {
public:
    DirectoryUser(const std::string& guid, const std::string& name, const std::string& mediaRights,
                  const std::string& storeFile)
        : m_guid(guid), m_name(name), m_mediaRights(mediaRights), m_storeFile(storeFile) {}

    // The user's identifier: a credential, never written to a log.
    const std::string& Guid() const { return m_guid; }
    const std::string& Name() const { return m_name; }
    const ::MediaRights& MediaRights() const { return m_mediaRights; }
    // The user's personal settings ("[<GUID> Settings]" of the store).
    ::UserSettings Settings() const { return ::UserSettings(m_storeFile, m_guid + " Settings"); }

private:
    std::string m_guid;
    std::string m_name;
    ::MediaRights m_mediaRights;
    std::string m_storeFile;
};
