// The now-playing source file: a text or HTML file, kept up to date by another program, that
// shows what plays now and what comes next. The file is watched by its modification time and
// cut into now-playing items by the text fields of the serial profile.
#pragma once

#include "coordinator/cTextField.h"
#include "playout/ItemList.h"
#include "platform/SDate.h"

#include <string>
#include <vector>

// The six fields that cut one item out of the source.
struct KVTItemDefinition {
    cTextField Title;
    cTextField Artist;
    cTextField Type;
    cTextField Status;
    cTextField HDReference;
    cTextField Length;
};

class cKVTFileSource {
public:
    cKVTFileSource();
    cKVTFileSource(const cKVTFileSource&) = delete;
    cKVTFileSource& operator=(const cKVTFileSource&) = delete;

    // The watched file; "\" counts as a separator. Empty: no source.
    std::string SourceLocation;
    // The file's local modification time seen at the last read; the zero date when made, and
    // set to it again to make the next check read the file whatever its time.
    PlatformDate SourceLastModified = 0;

    // The items of the last successful check. One list object for the source's lifetime,
    // cleared and refilled in place, so a holder of it always sees the latest items.
    const ItemListPtr& LogItems() const { return m_logItems; }

    // Reads the item definitions from the serial profile: [KVTSourceSettings] LinePerItem
    // (default 1), [KVTItem.Current] and, with LinePerItem 0, [KVTItem.Next01], [KVTItem.Next02]
    // ... up to the first missing one. False, changing nothing, for a missing or empty file.
    bool ReadFromConfigFile(const std::string& path);
    // Reads the file when its time changed (or always with PreviewMode, which leaves the stored
    // time alone) and rebuilds LogItems. True when LogItems was rebuilt; False (the items as
    // they were) when there is no location, the file cannot be found or read, or has not changed.
    bool CheckSource(bool PreviewMode);

private:
    std::vector<KVTItemDefinition> m_fieldDefinitions;
    bool m_linePerItem = false;
    ItemListPtr m_logItems;
};
