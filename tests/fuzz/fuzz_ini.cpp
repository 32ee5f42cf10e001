// Fuzzes INI files and the registry store: any file parses and reads back as itself once
// written; every value read, written back, reads the same and leaves every other entry as
// it was; a registry string reads back exactly.
#include "FuzzSupport.h"

#include "platform/IniFile.h"
#include "platform/IniRegistryHelper.h"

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
            std::string raw;
            if (!document.RawValue(section, key, raw)) {
                continue;
            }
            IniFile edited = reread;
            edited.SetValue(section, key, raw);
            const IniFile back = IniFile::Parse(edited.Serialise());
            std::string readBack;
            Check(back.RawValue(section, key, readBack) && readBack == raw, "a value read is written back whole");
            Check(SameEntries(document, back), "writing a value read back changes no entry");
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
