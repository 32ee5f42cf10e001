// Fuzzes the now-playing source: any settings file and any source text give items without
// harm, each length one an item can hold; and one text field, set up from the input, cuts
// and writes any text within its bounds.
#include "FuzzSupport.h"

#include "coordinator/cKVTFileSource.h"
#include "coordinator/cTextField.h"
#include "foundation/FoundationState.h"

using FuzzSupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool reset = (FuzzSupport::Initialise(), FoundationState::ResetForTests(), true);
    (void)reset;
    FuzzSupport::Input input(data, size);
    const std::string settings = input.Text(255) + input.Text(255);

    // One field straight from the input.
    cTextField field;
    field.Start = input.Number(0, 40);
    field.Length = input.Number(0, 40);
    field.LineNumber = input.Number(0, 5);
    field.HTMLCellNumber = input.Number(0, 3);
    field.CorrectCase = input.Number(0, 4);
    field.SetRawPrefix(input.Text(6));
    field.SetRawSuffix(input.Text(6));
    field.SetRawPadChar(input.Text(4));
    field.AddToReplaceWithSpaces(input.Text(4));
    const char* const types[] = {"text", "number", "time", "date", "datetime", "sdate"};
    field.FieldType = types[input.Number(0, 5)];
    field.FieldFormat = input.Text(12);
    field.SetSuffixOptional(input.Byte() % 2 == 0);
    field.SetKeepHTML(input.Byte() % 2 == 0);
    const std::string value = input.Text(32);
    const std::string source = input.Rest();

    const std::string cut = field.GetField(source, "<none>");
    if (cut != "<none>") {
        Check(field.LastStartPosition() >= 1 &&
                  field.LastEndPosition() <= static_cast<int32_t>(source.size()) + 1 &&
                  field.LastStartPosition() <= field.LastEndPosition(),
              "a field found lies within its source");
    }
    std::string destination = source.substr(0, 200);
    field.SetField(destination, value);
    cTextField::StripHTML(source);

    // The source file read with the settings.
    FuzzSupport::WriteFile("kvt.ini", settings);
    FuzzSupport::WriteFile("nowplaying.txt", source);
    cKVTFileSource file;
    file.ReadFromConfigFile(FuzzSupport::Path("kvt.ini"));
    file.SourceLocation = FuzzSupport::Path("nowplaying.txt");
    file.CheckSource(true);
    const ItemListPtr& items = file.LogItems();
    Check(items->Count() <= ItemList::MaxItems, "the item list stays within its positions");
    for (int32_t position = 1; position <= items->Count(); ++position) {
        if (const LogItemPtr& item = items->Item(position)) {
            Check(LogItem::IsUsableSeconds(item->AudioLength()) && LogItem::IsUsableSeconds(item->LogLength()),
                  "an item's lengths are ones it can hold");
        }
    }
    return 0;
}
