// cKVTFileSource: the watched now-playing source file and the items cut out of it.
#include "coordinator/cKVTFileSource.h"

#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace {

void KVTTrace(const std::string& text, int32_t indentCode) {
    twGeneral::DebugLog(text, 5, indentCode);
}

// Seconds of a length text. The text is first padded on the left with "0" to the eight
// characters of "hh:mm:ss", as a fixed-column reader expects it; the time parser here reads
// fields between the ":" instead, so a padded "m:ss" text ("00003:25") is read as minutes and
// seconds, which is what the padding makes it mean.
float LengthSeconds(const std::string& text) {
    const std::string padded = GeneralHelper::PadLeft(text, 8, '0');
    const auto fields = std::count(padded.begin(), padded.end(), ':') + 1;
    return static_cast<float>(GeneralHelper::ParseTimeText(padded, fields == 2 ? 3 : 2));
}

} // namespace

cKVTFileSource::cKVTFileSource() : m_fieldDefinitions(1), m_logItems(std::make_shared<ItemList>()) {}

bool cKVTFileSource::ReadFromConfigFile(const std::string& path) {
    if (!(FileHelper::FileLength(path) > 0)) {
        return false;
    }
    // Each profile brings its own definitions: none of an earlier profile stays in use.
    m_fieldDefinitions.assign(1, KVTItemDefinition());
    m_linePerItem = IniRegistryHelper::ReadIniInt("KVTSourceSettings", "LinePerItem", 1, path) != 0;
    for (std::size_t i = 1;; ++i) {
        const std::string section =
            i == 1
                ? std::string("KVTItem.Current")
                : "KVTItem.Next" +
                      GeneralHelper::PadLeft(GeneralHelper::LongToText(static_cast<int64_t>(i - 1)), 2, '0');
        if (IniRegistryHelper::ReadIniSection(section, path).empty()) {
            break;
        }
        if (m_fieldDefinitions.size() < i) {
            m_fieldDefinitions.emplace_back();
        }
        KVTItemDefinition& definition = m_fieldDefinitions[i - 1];
        definition.Title.ReadFromConfigFile(path, section, "Title");
        definition.Artist.ReadFromConfigFile(path, section, "Artist");
        definition.Type.ReadFromConfigFile(path, section, "Type");
        definition.Status.ReadFromConfigFile(path, section, "Status");
        definition.HDReference.ReadFromConfigFile(path, section, "HDReference");
        definition.Length.ReadFromConfigFile(path, section, "Length");
        if (m_linePerItem) {
            break;
        }
    }
    return true;
}

bool cKVTFileSource::CheckSource(bool PreviewMode) {
    KVTTrace(std::string("Start CheckSource PreviewMode=") + (PreviewMode ? "True" : "False"), 1);
    if (SourceLocation.empty()) {
        KVTTrace("Exit CheckSource as no SourceLocation", 2);
        return false;
    }
    KVTTrace("SourceLocation=" + SourceLocation, 0);

    // Every location is read as a file path ("\" a separator too); one that names no
    // readable file is not found, and the items stay as they were.
    if (!FileHelper::FileExists(SourceLocation)) {
        KVTTrace("Exit CheckSource as file not found", 2);
        return false;
    }
    KVTTrace("Reading FileDateTime of " + SourceLocation, 0);
    errno = 0;
    const FileHelper::FileTimes times = FileHelper::FileTime(SourceLocation);
    if (!times.Valid) {
        const int error = errno;
        KVTTrace("Exit CheckSource as failed to read FileDateTime of file. Error:" +
                     GeneralHelper::LongToText(error) + ", " + std::strerror(error),
                 2);
        return false;
    }
    const PlatformDate lastModified = DateTimeHelper::FileTimeToSD(times.LastWriteTime);
    KVTTrace("LastModified=" + DateTimeHelper::FormatDate(lastModified, 0), 0);
    if (!PreviewMode) {
        if (lastModified == SourceLastModified) {
            KVTTrace("Exit CheckSource as file has not changed", 2);
            return false;
        }
        // Stored before the contents are read: a file that cannot be read is not tried again
        // until its time changes.
        SourceLastModified = lastModified;
    }
    std::string contents;
    std::string description;
    errno = 0;
    if (!FileHelper::ReadWholeFile(SourceLocation, contents, &description)) {
        const int error = errno;
        KVTTrace("Exit CheckSource as failed to read contents of file. Error:" +
                     GeneralHelper::LongToText(error) + ", " + description,
                 2);
        return false;
    }

    // Item k is cut from text k with definition k.
    std::vector<std::string> texts;
    std::vector<KVTItemDefinition*> definitions;
    int64_t first = 0;
    if (m_linePerItem) {
        if (contents.empty()) {
            contents = " ";
        }
        std::string lines;
        lines.reserve(contents.size());
        for (std::size_t i = 0; i < contents.size(); ++i) {
            if (contents[i] == '\r' && i + 1 < contents.size() && contents[i + 1] == '\n') {
                continue;
            }
            lines += contents[i] == '\n' ? '\r' : contents[i];
        }
        std::size_t from = 0;
        for (;;) {
            const std::size_t end = lines.find('\r', from);
            texts.push_back(lines.substr(from, end - from));
            definitions.push_back(&m_fieldDefinitions.front());
            if (end == std::string::npos) {
                break;
            }
            from = end + 1;
        }
    } else {
        first = 1;
        for (KVTItemDefinition& definition : m_fieldDefinitions) {
            texts.push_back(contents);
            definitions.push_back(&definition);
        }
    }

    m_logItems->Clear();
    const int64_t last = first + static_cast<int64_t>(texts.size()) - 1;
    KVTTrace("Min=" + GeneralHelper::LongToText(first) + " Max=" + GeneralHelper::LongToText(last), 0);
    for (std::size_t index = 0; index < texts.size(); ++index) {
        KVTTrace("Process item " + GeneralHelper::LongToText(first + static_cast<int64_t>(index)), 0);
        const std::string& text = texts[index];
        KVTItemDefinition& definition = *definitions[index];
        const bool cued =
            definition.Status.HasSettings() &&
            twGeneral::UpperCase(twGeneral::TrimBlanks(definition.Status.GetField(text, ""))) == "C";

        auto item = std::make_shared<LogItem>();
        item->SetExtraText(2, twGeneral::TrimBlanks(definition.Type.GetField(text, "")));
        item->SetTitle(twGeneral::TrimBlanks(definition.Title.GetField(text, "")));
        item->SetArtist(1, twGeneral::TrimBlanks(definition.Artist.GetField(text, "")));
        item->SetHDReference(twGeneral::TrimBlanks(definition.HDReference.GetField(text, "")));
        const std::string length = definition.Length.GetField(text, "");
        // A length no item can hold (a damaged file's run of digits) is left out.
        if (!length.empty() && LogItem::IsUsableSeconds(LengthSeconds(length))) {
            item->SetAudioLength(LengthSeconds(length));
            item->SetLogLength(item->AudioLength());
        }

        // A cued first item means nothing is on air yet: the current place stays empty.
        if (index == 0 && cued) {
            m_logItems->Add(std::make_shared<LogItem>());
        }
        if (m_logItems->Add(item) == 0) {
            KVTTrace("CheckSource: the item list is full at " +
                         GeneralHelper::LongToText(ItemList::MaxItems) +
                         " items; the rest of the file is left out",
                     0);
            break;
        }
    }
    KVTTrace("Finished CheckSource", 2);
    return true;
}
