// Fuzzes INI files and the registry store: any file parses and reads back as itself once
// written; every value read, written back, reads the same and leaves every other entry as
// it was; any one-line value written reads back exactly; a registry string reads back exactly.
#include "FuzzSupport.h"

#include "platform/IniFile.h"
#include "platform/IniRegistryHelper.h"

#include <algorithm>

using FuzzSupport::Check;

namespace {

bool SameEntries(const IniFile& a, const IniFile& b) {
    const std::vector<std::string> names = a.SectionNames();
    if (names != b.SectionNames()) {
        return false;
    }
    for (const std::string& name : names) {
        if (a.SectionEntries(name) != b.SectionEntries(name)) {
            return false;
        }
    }
    return true;
}

// The entries as a reader sees them: the first copy of each key only, since a later copy is
// never read (and a write drops it).
std::vector<std::pair<std::string, std::string>> ReadEntries(const IniFile& file,
                                                             const std::string& section) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& entry : file.SectionEntries(section)) {
        const auto sameKey = [&entry](const std::pair<std::string, std::string>& kept) {
            return IniFile::SameName(kept.first, entry.first);
        };
        if (std::none_of(entries.begin(), entries.end(), sameKey)) {
            entries.push_back(entry);
        }
    }
    return entries;
}

bool SameReadEntries(const IniFile& a, const IniFile& b) {
    const std::vector<std::string> names = a.SectionNames();
    if (names != b.SectionNames()) {
        return false;
    }
    for (const std::string& name : names) {
        if (ReadEntries(a, name) != ReadEntries(b, name)) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzSupport::Initialise();
    FuzzSupport::Input input(data, size);
    const std::string registryValue = input.Text(64);
    const std::string bytes = input.Rest();

    const IniFile document = IniFile::Parse(bytes);
    const std::string written = document.Serialise();
    const IniFile reread = IniFile::Parse(written);
    Check(reread.Serialise() == written, "a written file reads back as itself");
    Check(SameEntries(document, reread), "a written file holds the entries read");

    int32_t edits = 0;
    for (const std::string& section : document.SectionNames()) {
        for (const auto& [key, value] : document.SectionEntries(section)) {
            if (++edits > 16) {
                break;
            }
            if (!IniFile::IsWritableSection(section) || !IniFile::IsWritableKey(key)) {
                continue;
            }
            std::string stored;
            if (!document.Value(section, key, stored)) {
                continue;
            }
            IniFile edited = reread;
            edited.SetValue(section, key, stored);
            const IniFile back = IniFile::Parse(edited.Serialise());
            std::string readBack;
            Check(back.Value(section, key, readBack) && readBack == stored,
                  "a value read is written back whole");
            Check(SameReadEntries(document, back),
                  "writing a value read back changes no entry a reader sees");
            const auto entries = back.SectionEntries(section);
            const std::string keyName = key;
            Check(std::count_if(
                      entries.begin(), entries.end(),
                      [&keyName](const auto& entry) { return IniFile::SameName(entry.first, keyName); }) == 1,
                  "a value written is held once in its section");

            // Any one-line text written reads back exactly, blanks and quotes included.
            const std::string text = registryValue.substr(0, registryValue.find_first_of("\r\n"));
            IniFile changed = reread;
            changed.SetValue(section, key, text);
            Check(IniFile::Parse(changed.Serialise()).Value(section, key, readBack) && readBack == text,
                  "a value written reads back exactly");
        }
    }

    using IniRegistryHelper::Hive;
    if (IniRegistryHelper::WriteRegistryString(Hive::CurrentUser, "Software\\Fuzz", "Value", registryValue)) {
        Check(IniRegistryHelper::ReadRegistryString(Hive::CurrentUser, "Software\\Fuzz", "Value", "") ==
                  registryValue,
              "a registry string reads back exactly");
    }
    return 0;
}
