// Fuzzes language files: any file loads, and the tables take memory by what the file holds
// (no more text bytes than the file has), whatever its columns and ids.
#include "FuzzSupport.h"

#include "foundation/LocalisationFN.h"
#include "platform/AppInfo.h"

#include <cstdio>

using FuzzSupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzSupport::Initialise();
    FuzzSupport::Input input(data, size);
    const bool namedByCode = input.Byte() % 2 == 0;
    const std::string text = input.Rest();
    // A "lang-" file hides "language.txt", so only the one of this input is there.
    const std::string file = namedByCode ? "program/lang-44.txt" : "program/language.txt";
    std::remove(FuzzSupport::Path("program/lang-44.txt").c_str());
    std::remove(FuzzSupport::Path("program/language.txt").c_str());
    FuzzSupport::WriteFile(file, text);

    LocalisationFN::ResetForTests();
    AppInfo::SetProgramFolder(FuzzSupport::Path("program"));
    LocalisationFN::SetSystemLocaleName("en_GB.UTF-8");
    LocalisationFN::InitialiseLocalisation(true);

    std::size_t held = 0;
    std::size_t entries = 0;
    for (const LocalisationFN::LanguageTable& table : LocalisationFN::Languages()) {
        Check(table.Code >= 1, "a language code is at least 1");
        Check(table.TextCount >= 1 && table.TextCount <= 65535, "text ids stay in range");
        for (const auto& [id, value] : table.Texts) {
            Check(id >= 1 && id <= table.TextCount, "a text's id is within the table");
            held += value.size();
            ++entries;
        }
        Check(table.Text(table.TextCount + 1).empty(), "no text beyond the table");
    }
    Check(held <= text.size() && entries <= text.size(), "the tables hold no more than the file");
    LocalisationFN::LanguageText(1);
    return 0;
}
