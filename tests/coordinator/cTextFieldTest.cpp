/*
 * Checks how a text field is cut out of a source, cleaned, saved as INI keys and written back into
 * text. Most tests set up a fresh field, run one call and compare the result. Reading first
 * locates the field by cell, line, start column and prefix, then ends it by length and suffix,
 * then replaces, strips markup and changes case. Writing goes the other way, formatting a value
 * and laying it over a destination string. The INI tests store the same settings in a profile
 * file, and a smaller prefix and suffix pair is tested at the end.
 */
#include "coordinator/cTextField.h"
#include "coordinator/cTextFieldModifier.h"

#include "platform/DateTimeHelper.h"
#include "platform/IniRegistryHelper.h"

#include "support/TestDataRoot.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One row of the reading table. Configure changes a newly made field, so a row names only the
// settings that matter to it and the rest keep their initial values.
struct FieldCase {
    std::string Name;
    std::function<void(cTextField&)> Configure;
    std::string Source;
    std::string Expected;
    // Positions of the field in the source; not checked when the default comes back.
    int32_t Start = 0;
    // Positions count from 1 and End is one past the last character. In "abc\ndefgh\nijk" the
    // field "fgh\nijk" starts at 7 and ends at 14, though the source has 13 characters.
    int32_t End = 0;
};

// Handed to GetField as the answer for a field that is missing or empty. The table loop also uses
// it to tell failed rows from found ones, so no row may expect this text as a real field.
const std::string kDefault = "<none>";

} // namespace

// Rows without positions either expect the default or look only at the returned text. Adding
// positions to a row also demands that the raw slice of the source equals the expected text.
TEST(cTextFieldGetField, LocatesCutsAndCleansAsTheRulesSay) {
    const std::vector<FieldCase> cases = {
        {"line 2 and start 3 run to the end of the whole source",
         [](cTextField& f) {
             f.LineNumber = 2;
             f.Start = 3;
         },
         "abc\ndefgh\nijk", "fgh\nijk", 7, 14},
        {"line 1 starts at the first character", [](cTextField& f) { f.LineNumber = 1; }, "abc\ndef",
         "abc\ndef", 1, 8},
        {"a fourth line of three without a final line end", [](cTextField& f) { f.LineNumber = 4; },
         "one\ntwo\nthree", kDefault},
        {"an empty last line", [](cTextField& f) { f.LineNumber = 3; }, "one\ntwo\n", kDefault},
        {"an escaped prefix of a colon and a blank", [](cTextField& f) { f.SetRawPrefix("{3A}{20}"); },
         "Now: Hello", "Hello", 6, 11},
        {"the prefix matches without regard to case", [](cTextField& f) { f.SetRawPrefix("title="); },
         "x TITLE=Song", "Song", 9, 13},
        {"a prefix that is not there", [](cTextField& f) { f.SetRawPrefix("Artist:"); }, "Title: A",
         kDefault},
        {"nothing after the prefix", [](cTextField& f) { f.SetRawPrefix("Now:"); }, "Now:", kDefault},
        {"line, start and prefix together",
         [](cTextField& f) {
             f.LineNumber = 2;
             f.Start = 2;
             f.SetRawPrefix("=");
         },
         "skip\nxT=Song|rest", "Song|rest", 9, 18},
        {"start beyond the text", [](cTextField& f) { f.Start = 9; }, "short", kDefault},
        {"start and length",
         [](cTextField& f) {
             // A length counts characters from the start column, so 2 + 3 gives the end position
             // 5.
             f.Start = 2;
             f.Length = 3;
         },
         "abcdef", "bcd", 2, 5},
        {"a suffix ends the field",
         [](cTextField& f) {
             // The field stops before the first suffix, here at position 4, and the suffix itself
             // is not part of it. The second "|" plays no role.
             f.Start = 1;
             f.SetRawSuffix("|");
         },
         "abc|def|", "abc", 1, 4},
        {"the suffix matches without regard to case",
         [](cTextField& f) {
             // The blank before "end" belongs to the field, as only the suffix itself is left out.
             f.SetRawPrefix("<");
             f.SetRawSuffix("END");
         },
         "<abc end", "abc ", 2, 6},
        {"a suffix that is not in the text",
         [](cTextField& f) {
             // A suffix is required unless SetSuffixOptional says otherwise, so a missing one
             // loses the whole field instead of letting it run to the end.
             f.Start = 1;
             f.SetRawSuffix("|");
         },
         "abc", kDefault},
        {"a suffix found at the first character",
         [](cTextField& f) {
             // The suffix was found, but the field before it is empty, and an empty field gives
             // the default, not an empty string.
             f.Start = 1;
             f.SetRawSuffix("|");
         },
         "|abc", kDefault},
        {"the suffix is looked for only within the length",
         [](cTextField& f) {
             // The length first limits the text to "abc". The "|" at position 4 lies outside that,
             // so the suffix counts as missing.
             f.Start = 1;
             f.Length = 3;
             f.SetRawSuffix("|");
         },
         "abc|", kDefault},
        {"only a length never locates a field", [](cTextField& f) { f.Length = 3; }, "abcdef", kDefault},
        {"only a suffix never locates a field", [](cTextField& f) { f.SetRawSuffix("|"); }, "ab|cd",
         kDefault},
        {"no settings at all", [](cTextField&) {}, "abc", kDefault},
        {"an empty source", [](cTextField& f) { f.Start = 1; }, "", kDefault},
        {"the second of three cells", [](cTextField& f) { f.HTMLCellNumber = 2; },
         "<tr><td>one</td><TD class=\"x\">two</td><td>three</td></tr>", "two", 31, 34},
        {"a nested cell counts as the next cell", [](cTextField& f) { f.HTMLCellNumber = 2; },
         "<td>A<td>B</td>C</td><td>D</td>", "B", 10, 11},
        {"the cell after a nested one", [](cTextField& f) { f.HTMLCellNumber = 3; },
         "<td>A<td>B</td>C</td><td>D</td>", "D", 26, 27},
        {"a cell that is not there", [](cTextField& f) { f.HTMLCellNumber = 4; },
         "<td>1</td><td>2</td><td>3</td>", kDefault},
        {"an empty cell", [](cTextField& f) { f.HTMLCellNumber = 1; }, "<td></td>", kDefault},
        {"an unclosed cell", [](cTextField& f) { f.HTMLCellNumber = 1; }, "<td>open", kDefault},
        {"a cell and a prefix inside it",
         [](cTextField& f) {
             // The second cell's text begins at 15. The prefix is looked for inside the cell,
             // found at 20, and the field runs from 23 to the cell's closing tag at 27.
             f.HTMLCellNumber = 2;
             f.SetRawPrefix("by ");
         },
         "<td>x</td><td>Song by Band</td>", "Band", 23, 27},
        {"the tags of a bold word are stripped", [](cTextField& f) { f.Start = 1; }, "<b>Word</b>", "Word"},
        {"a lone line-break tag stays", [](cTextField& f) { f.Start = 1; }, "One<br>Two", "One<br>Two"},
        {"a cell's markup is stripped", [](cTextField& f) { f.HTMLCellNumber = 1; },
         "<td><font color=red>Tom &amp; Jerry</font></td>", "Tom & Jerry"},
        {"line ends replaced with blanks",
         [](cTextField& f) {
             // CR and LF are two entries, and each match becomes a blank of its own, so one line
             // end leaves two blanks.
             f.Start = 1;
             f.AddToReplaceWithSpaces("{0D}");
             f.AddToReplaceWithSpaces("{0A}");
         },
         "Line1\r\nLine2", "Line1  Line2"},
        {"replacements match without regard to case",
         [](cTextField& f) {
             f.Start = 1;
             f.AddToReplaceWithSpaces("x");
         },
         "aXbxc", "a b c"},
        {"replacements come before stripping",
         [](cTextField& f) {
             // A whole entry becomes a single blank, however long it is. With "</" gone the text
             // holds no closing tag, and without one the stripping leaves markup alone, so "<b>"
             // survives.
             f.Start = 1;
             f.AddToReplaceWithSpaces("</");
         },
         "<b>Word</b>", "<b>Word b>"},
        {"upper case",
         [](cTextField& f) {
             // Codes 1, 2 and 3 stand for upper, lower and proper case; the next rows cover the
             // other two and a code outside that range.
             f.Start = 1;
             f.CorrectCase = 1;
         },
         "Mixed case", "MIXED CASE"},
        {"lower case",
         [](cTextField& f) {
             f.Start = 1;
             f.CorrectCase = 2;
         },
         "Mixed CASE", "mixed case"},
        {"proper case",
         [](cTextField& f) {
             // Proper case also lowers the rest of each word; it does not just raise the first
             // letter.
             f.Start = 1;
             f.CorrectCase = 3;
         },
         "HELLO WORLD", "Hello World"},
        {"an unknown case code changes nothing",
         [](cTextField& f) {
             f.Start = 1;
             f.CorrectCase = 7;
         },
         "MiXed", "MiXed"},
        {"the default is never cased",
         [](cTextField& f) {
             // Start 9 lies beyond the five characters, so the default comes back. It would read
             // "<NONE>" if the case code were applied to it.
             f.Start = 9;
             f.CorrectCase = 1;
         },
         "short", kDefault},
        {"the field is not trimmed", [](cTextField& f) { f.SetRawPrefix(":"); }, "Title: Song ", " Song "},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new field for each row keeps settings and last positions from leaking into the next
        // one.
        cTextField field;
        c.Configure(field);
        // This call must come before the position checks, because LastStartPosition and
        // LastEndPosition describe the latest GetField.
        EXPECT_EQ(field.GetField(c.Source, kDefault), c.Expected);
        if (c.Expected == kDefault) {
            // An end position of 0 marks a field that was not found, which a caller can check
            // without comparing the text with its default.
            EXPECT_EQ(field.LastEndPosition(), 0);
        } else if (c.Start > 0) {
            // Rows whose text is changed by cleaning leave Start at 0, since the positions refer
            // to the untouched source and its slice would differ from the cleaned result.
            EXPECT_EQ(field.LastStartPosition(), c.Start);
            EXPECT_EQ(field.LastEndPosition(), c.End);
            // The positions name the field in the source.
            EXPECT_EQ(c.Source.substr(static_cast<std::size_t>(c.Start - 1),
                                      static_cast<std::size_t>(c.End - c.Start)),
                      c.Expected);
        }
    }
}

TEST(cTextFieldGetField, SwitchesKeepTheMarkupAndMakeTheSuffixOptional) {
    cTextField field;
    field.Start = 1;
    field.SetRawSuffix("|");
    // The text has no "|", so the required suffix fails first and the markup never matters.
    EXPECT_EQ(field.GetField("<i>Song</i>", kDefault), kDefault);
    field.SetSuffixOptional(true);
    EXPECT_EQ(field.GetField("<i>Song</i>", kDefault), "Song");
    field.SetKeepHTML(true);
    EXPECT_EQ(field.GetField("<i>Song</i>", kDefault), "<i>Song</i>");
    // An optional suffix still ends the field when it is present; only its absence is forgiven.
    EXPECT_EQ(field.GetField("<i>Song</i>|x", kDefault), "<i>Song</i>");
}

TEST(cTextFieldGetField, HasSettingsNamesWhatLocatesOrEndsAField) {
    cTextField field;
    EXPECT_FALSE(field.HasSettings());
    // Type and case only shape a field that was already found, so they do not count as settings.
    field.FieldType = "number";
    field.CorrectCase = 1;
    EXPECT_FALSE(field.HasSettings());
    // A length counts here even though GetField cannot locate a field from a length alone. A true
    // HasSettings is thus no promise that reading will find something.
    field.Length = 3;
    EXPECT_TRUE(field.HasSettings());

    cTextField suffixOnly;
    // Escapes are two hex digits in braces, and 7C is the code of "|".
    suffixOnly.SetRawSuffix("{7C}");
    EXPECT_EQ(suffixOnly.Suffix(), "|");
    EXPECT_TRUE(suffixOnly.HasSettings());
    // An escape that decodes to nothing leaves no suffix.
    cTextField broken;
    broken.SetRawSuffix("{zz}");
    EXPECT_FALSE(broken.HasSettings());
}

TEST(cTextFieldGetField, ReplaceListIndexesCountFromZero) {
    cTextField field;
    // An empty text is not added: the next entry still receives index 0.
    EXPECT_EQ(field.AddToReplaceWithSpaces(""), 0);
    EXPECT_EQ(field.AddToReplaceWithSpaces("a"), 0);
    EXPECT_EQ(field.AddToReplaceWithSpaces("b"), 1);
    field.Start = 1;
    EXPECT_EQ(field.GetField("abc", kDefault), "  c");
    // Clearing drops only the replacement list. Start stays at 1, which is why the next read still
    // finds the field.
    field.ClearReplaceWithSpaces();
    EXPECT_EQ(field.GetField("abc", kDefault), "abc");
}

// ---- HTML to text ----

TEST(cTextFieldStripHTML, ShowsTheTextABrowserShowsWithoutRunningOrLoadingAnything) {
    // Many rows end in a stray closing tag because text without one comes back unchanged, as the
    // "a<br>b" row shows. Block tags break lines with CR LF, neighbouring cells are parted by a
    // tab, and line breaks at the very end are dropped. The expected bytes are Windows-1252:
    // &#8364; becomes 0x80, while &#x263A; has no place in that code page and becomes "?". The
    // literal is split after \x80 because the 5 behind it would be read as another hex digit.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<b>Word</b>", "Word"},
        {"a<br>b", "a<br>b"},
        {"a<br>b</b>", "a\r\nb"},
        {"a<br/><br>b</b>", "a\r\n\r\nb"},
        {"<p>One</p><p>Two</p>", "One\r\n\r\nTwo"},
        {"<div>A</div><div>B</div>Tail", "A\r\nB\r\nTail"},
        {"<h1>Head</h1>Body", "Head\r\nBody"},
        {"<ul><li>One</li><li>Two</li></ul>", "One\r\nTwo"},
        {"<tr><td>A</td><td>B</td></tr><tr><td>C</td></tr>", "A\tB\r\nC"},
        {"  many   blanks \r\n\t here </b>", "many blanks here"},
        {"<div> A </div> <div> B </div>", "A\r\nB"},
        {"Tom &amp; Jerry</b>", "Tom & Jerry"},
        {"&lt;tag&gt; &quot;q&quot; &apos;s&#39; &#65;&#x42;&#X43;</i>", "<tag> \"q\" 's' ABC"},
        {"caf&eacute; &euro;5 &ndash; &hellip;&trade;</b>", "caf\xE9 \x80"
                                                            "5 \x96 \x85\x99"},
        {"&#150;&#8364;&#x263A;</b>", "\x96\x80?"},
        {"x&nbsp;&nbsp;y</b>", "x  y"},
        {"AT&T &bogus; &amp</b>", "AT&T &bogus; &"},
        {"1 < 2 and 3 > 2</b>", "1 < 2 and 3 > 2"},
        {"<!-- hidden <b>x</b> -->Shown</b>", "Shown"},
        {"<!DOCTYPE html><?xml x?>Doc</b>", "Doc"},
        {"<script>document.write('<b>x</b>')</script>Safe</b>", "Safe"},
        {"<style>b { color: red }</style>Styled</b>", "Styled"},
        {"<head><title>T</title></head>Body</b>", "Body"},
        {"<img src=\"http://example.invalid/x.png\" onerror=\"alert(1)\">Pic</b>", "Pic"},
        {"<iframe src=\"http://example.invalid/\">inner</iframe>Frame</b>", "Frame"},
        {"<a href=\"x>y\" title='a>b'>link</a>", "link"},
        {"<pre>a  b\nc</pre>", "a  b\r\nc"},
        {"<b>unclosed</b> <i", "unclosed"},
        {"#.00</b>", "#.00"},
        {"</>plain</x>", "plain"},
    };
    for (const auto& [html, text] : cases) {
        SCOPED_TRACE(html);
        EXPECT_EQ(cTextField::StripHTML(html), text);
    }
}

// ---- The INI keys ----

class cTextFieldConfigTest : public PlatformTest {
protected:
    // The same name is passed to WriteFile, so both mean one file in the test's own folder. A test
    // has to write it before reading.
    std::string File() const { return Path("profile.sp4"); }
};

TEST_F(cTextFieldConfigTest, ReadsEveryKeyOfThePrefix) {
    // The Artist key in the same section checks that only keys of the asked prefix are read: Start
    // must come out as 3, not 9.
    WriteFile("profile.sp4", "[Item]\r\n"
                             "Title.LineNumber=2\r\n"
                             "Title.Start=3\r\n"
                             "Title.Length=10\r\n"
                             "Title.CorrectCase=3\r\n"
                             "Title.FieldType=number\r\n"
                             "Title.FieldFormat=0.00\r\n"
                             "Title.HTMLCellNumber=4\r\n"
                             "Title.Prefix=Now{3A}{20}\r\n"
                             "Title.Suffix={0D}\r\n"
                             "Title.PadChar={2E}\r\n"
                             "Title.ReplaceWithSpaces={0D},{0A}\r\n"
                             "Artist.Start=9\r\n");
    cTextField field;
    EXPECT_TRUE(field.ReadFromConfigFile(File(), "Item", "Title"));
    EXPECT_EQ(field.LineNumber, 2);
    EXPECT_EQ(field.Start, 3);
    EXPECT_EQ(field.Length, 10);
    EXPECT_EQ(field.CorrectCase, 3);
    EXPECT_EQ(field.FieldType, "number");
    EXPECT_EQ(field.FieldFormat, "0.00");
    EXPECT_EQ(field.HTMLCellNumber, 4);
    // The field keeps both forms: the raw text as it stands in the file, and the decoded one used
    // for matching, where {3A}{20} is a colon and a blank.
    EXPECT_EQ(field.RawPrefix(), "Now{3A}{20}");
    EXPECT_EQ(field.Prefix(), "Now: ");
    EXPECT_EQ(field.RawSuffix(), "{0D}");
    EXPECT_EQ(field.Suffix(), "\r");
    EXPECT_EQ(field.RawPadChar(), "{2E}");
    EXPECT_EQ(field.PadChar(), ".");
    // The list replaces CR and LF inside the field.
    cTextField lines;
    lines.ReadFromConfigFile(File(), "Item", "Title");
    // The settings just read would hide the replacement list, so they are set back to 0 or empty.
    // The suffix, a CR, stays set; it must be optional because "a\nb" holds none.
    lines.LineNumber = 0;
    lines.HTMLCellNumber = 0;
    lines.Start = 1;
    lines.Length = 0;
    lines.CorrectCase = 0;
    lines.SetRawPrefix("");
    lines.SetSuffixOptional(true);
    EXPECT_EQ(lines.GetField("a\nb", kDefault), "a b");
}

TEST_F(cTextFieldConfigTest, KeepsWhatTheFileDoesNotSay) {
    // Zero, a negative number and a text that is no number all leave the earlier value standing,
    // as do empty texts and an empty list.
    WriteFile("profile.sp4", "[Item]\r\n"
                             "Title.Start=0\r\n"
                             "Title.Length=-4\r\n"
                             "Title.LineNumber=x\r\n"
                             "Title.Prefix=\r\n"
                             "Title.ReplaceWithSpaces=\r\n");
    cTextField field;
    field.Start = 5;
    field.Length = 6;
    field.LineNumber = 7;
    field.CorrectCase = 2;
    field.HTMLCellNumber = 3;
    field.FieldType = "time";
    field.FieldFormat = "hh:nn";
    field.SetRawPrefix("p");
    field.SetRawSuffix("s");
    field.SetRawPadChar("_");
    field.AddToReplaceWithSpaces("q");
    // The result is true because the field has settings afterwards, although the file supplied no
    // usable one.
    EXPECT_TRUE(field.ReadFromConfigFile(File(), "Item", "Title"));
    EXPECT_EQ(field.Start, 5);
    EXPECT_EQ(field.Length, 6);
    EXPECT_EQ(field.LineNumber, 7);
    EXPECT_EQ(field.CorrectCase, 2);
    EXPECT_EQ(field.HTMLCellNumber, 3);
    EXPECT_EQ(field.FieldFormat, "hh:nn");
    EXPECT_EQ(field.RawPrefix(), "p");
    EXPECT_EQ(field.RawSuffix(), "s");
    // A missing type and pad character read their defaults, which are not empty.
    EXPECT_EQ(field.FieldType, "Text");
    EXPECT_EQ(field.RawPadChar(), " ");
    // These settings make the field readable again so that the list can be observed. The entry "q"
    // survived the empty key and turns the "Q" into a blank.
    field.HTMLCellNumber = 0;
    field.LineNumber = 0;
    field.Start = 1;
    field.Length = 0;
    field.SetSuffixOptional(true);
    field.SetRawPrefix("");
    EXPECT_EQ(field.GetField("aQb", kDefault), "a b");
}

TEST_F(cTextFieldConfigTest, TextValuesAreCutAt255Characters) {
    // 300 characters are well over the limit, so a value read in full would show.
    const std::string longPrefix(300, 'p');
    WriteFile("profile.sp4",
              "[Item]\r\nTitle.Prefix=" + longPrefix + "\r\nTitle.FieldFormat=" + longPrefix + "\r\n");
    cTextField field;
    field.ReadFromConfigFile(File(), "Item", "Title");
    EXPECT_EQ(field.RawPrefix(), std::string(255, 'p'));
    EXPECT_EQ(field.FieldFormat, std::string(255, 'p'));
}

TEST_F(cTextFieldConfigTest, ANewListReplacesTheOldOne) {
    // Commas separate the entries, so a comma to be replaced must be written as {2C}. The list is
    // split before the escapes are decoded.
    WriteFile("profile.sp4", "[Item]\r\nTitle.Start=1\r\nTitle.ReplaceWithSpaces=b,{2C}\r\n");
    cTextField field;
    field.AddToReplaceWithSpaces("a");
    field.ReadFromConfigFile(File(), "Item", "Title");
    // The old entry "a" no longer applies, while the comma and the "b" each become a blank.
    EXPECT_EQ(field.GetField("a,b", kDefault), "a  ");
}

TEST_F(cTextFieldConfigTest, ReadsNothingForAnEmptyArgumentOrAFieldWithoutSettings) {
    WriteFile("profile.sp4", "[Item]\r\nTitle.Start=4\r\nArtist.FieldType=date\r\n");
    cTextField field;
    EXPECT_FALSE(field.ReadFromConfigFile("", "Item", "Title"));
    EXPECT_FALSE(field.ReadFromConfigFile(File(), "", "Title"));
    EXPECT_FALSE(field.ReadFromConfigFile(File(), "Item", ""));
    // An empty argument returns before anything is read: even the type stays empty and does not
    // take its "Text" default.
    EXPECT_EQ(field.Start, 0);
    EXPECT_EQ(field.FieldType, "");
    // False here means that nothing locates or ends the field, not that nothing was read: the type
    // has changed to "date".
    EXPECT_FALSE(field.ReadFromConfigFile(File(), "Item", "Artist"));
    EXPECT_EQ(field.FieldType, "date");
    EXPECT_FALSE(field.ReadFromConfigFile(Path("missing.sp4"), "Item", "Title"));
}

TEST_F(cTextFieldConfigTest, WritesOnlyWhatDiffersFromNothingAndReadsItBack) {
    // Start and HTMLCellNumber are set in the file but not in the field below, so writing has to
    // remove those keys. The comment line and the foreign key must survive.
    WriteFile("profile.sp4", "; kept\r\n[Item]\r\nTitle.Start=5\r\nTitle.HTMLCellNumber=2\r\nOther=1\r\n");
    cTextField field;
    field.LineNumber = 3;
    field.Length = 12;
    field.FieldType = "number";
    field.SetRawPrefix("Now{3A}{20}");
    field.SetRawPadChar("{2E}");
    field.AddToReplaceWithSpaces("{0D}");
    field.AddToReplaceWithSpaces("{0A}");
    field.WriteToConfigFile(File(), "Item", "Title");

    const std::string text = ReadFile("profile.sp4");
    EXPECT_NE(text.find("; kept\r\n"), std::string::npos);
    EXPECT_NE(text.find("Other=1\r\n"), std::string::npos);
    // A setting equal to its empty value has its key deleted. Had the old Start=5 stayed, the
    // field read back would begin at the wrong column.
    EXPECT_EQ(text.find("Title.Start"), std::string::npos);
    EXPECT_EQ(text.find("Title.HTMLCellNumber"), std::string::npos);
    EXPECT_EQ(text.find("Title.Suffix"), std::string::npos);
    EXPECT_EQ(text.find("Title.FieldFormat"), std::string::npos);
    // The key is written as "padChar" but read elsewhere as "PadChar"; reading it back below works
    // because key names match without regard to case.
    EXPECT_NE(text.find("Title.padChar={2E}\r\n"), std::string::npos);
    EXPECT_NE(text.find("Title.ReplaceWithSpaces={0D},{0A}\r\n"), std::string::npos);

    cTextField back;
    EXPECT_TRUE(back.ReadFromConfigFile(File(), "Item", "Title"));
    EXPECT_EQ(back.LineNumber, 3);
    EXPECT_EQ(back.Length, 12);
    EXPECT_EQ(back.Start, 0);
    EXPECT_EQ(back.FieldType, "number");
    EXPECT_EQ(back.Prefix(), "Now: ");
    EXPECT_EQ(back.PadChar(), ".");

    // The default pad character is not written.
    cTextField plain;
    plain.WriteToConfigFile(File(), "Item", "Artist");
    EXPECT_EQ(ReadFile("profile.sp4").find("Artist."), std::string::npos);
    // Nothing is written for an empty argument.
    field.WriteToConfigFile(File(), "Item", "");
    field.WriteToConfigFile("", "Item", "Title");
}

// ---- Writing a value ----

TEST(cTextFieldSetField, WritesTheValueIntoTheFixedLayout) {
    // A row for writing. The value may hold nothing, a text, a number or an SDate record, and the
    // field's type decides how it is turned into text.
    struct SetCase {
        std::string Name;
        std::function<void(cTextField&)> Configure;
        std::string Destination;
        TextFieldValue Value;
        std::string Expected;
    };
    const std::vector<SetCase> cases = {
        {"appended to the first line", [](cTextField&) {}, "abc\r\ndef", std::string("XY"), "abcXY\r\ndef"},
        {"an empty destination", [](cTextField&) {}, "", std::string("XY"), "XY"},
        {"over the text from the column", [](cTextField& f) { f.Start = 2; }, "abcdef", std::string("XY"),
         "aXYdef"},
        {"beyond the line's end, padded", [](cTextField& f) { f.Start = 5; }, "ab", std::string("XY"),
         "ab  XY"},
        {"with the pad character",
         [](cTextField& f) {
             // Column 5 leaves columns 3 and 4 of "ab" open, and the pad character fills them.
             f.Start = 5;
             f.SetRawPadChar("{2E}");
         },
         "ab", std::string("XY"), "ab..XY"},
        {"on a missing line", [](cTextField& f) { f.LineNumber = 3; }, "one", std::string("XY"),
         "one\r\n\r\nXY"},
        {"made exactly the length wide",
         [](cTextField& f) {
             // The value is widened to the full length, so "XY" and two blanks cover "abcd". Old
             // text cannot show through behind a short value.
             f.Start = 1;
             f.Length = 4;
         },
         "abcdefgh", std::string("XY"), "XY  efgh"},
        {"cut to the length",
         [](cTextField& f) {
             f.Start = 1;
             f.Length = 2;
         },
         "abcd", std::string("WXYZ"), "WXcd"},
        {"between prefix and suffix",
         [](cTextField& f) {
             // Prefix and suffix are written around the value, so the same settings can find it
             // again with GetField.
             f.SetRawPrefix("[");
             f.SetRawSuffix("]");
         },
         "a", std::string("XY"), "a[XY]"},
        {"no value writes nothing", [](cTextField& f) { f.Start = 4; }, "ab", TextFieldValue(), "ab "},
        {"cased, then replaced",
         [](cTextField& f) {
             f.CorrectCase = 1;
             f.AddToReplaceWithSpaces("B");
         },
         "", std::string("abc"), "A C"},
        {"a number's plain text", [](cTextField&) {}, "", 2.5, "2.5"},
        {"a number with a picture",
         [](cTextField& f) {
             f.FieldType = "Number";
             f.FieldFormat = "0.00";
         },
         "", 3.14159, "3.14"},
        {"grouped thousands",
         [](cTextField& f) {
             // The picture has no decimals, so 1234567.4 is rounded to a whole number before it is
             // grouped.
             f.FieldType = "number";
             f.FieldFormat = "#,##0";
         },
         "", 1234567.4, "1,234,567"},
        {"leading zeros and text",
         [](cTextField& f) {
             // A text that reads as a number is formatted like one, and the picture's other
             // characters are copied as they are.
             f.FieldType = "number";
             f.FieldFormat = "No. 000";
         },
         "", std::string("7"), "No. 007"},
        {"a text that is no number stays",
         [](cTextField& f) {
             f.FieldType = "number";
             f.FieldFormat = "0.0";
         },
         "", std::string("n/a"), "n/a"},
        {"a text holding no finite number in range stays",
         [](cTextField& f) {
             // 1e300 is finite but beyond the range the formatting accepts, so the text is written
             // unformatted.
             f.FieldType = "number";
             f.FieldFormat = "0.0";
         },
         "", std::string("1e300"), "1e300"},
        {"nor does infinity",
         [](cTextField& f) {
             f.FieldType = "number";
             f.FieldFormat = "0.0";
         },
         "", std::string("-inf"), "-inf"},
        {"a date value with a picture",
         [](cTextField& f) {
             // Whole days count the date and the fraction is the time of day, so .5 is noon. "mm"
             // means the month after "dd/" but the minutes after "hh:".
             f.FieldType = "datetime";
             f.FieldFormat = "dd/mm/yyyy hh:mm";
         },
         "", 45730.5, "14/03/2025 12:00"},
        {"a time",
         [](cTextField& f) {
             f.FieldType = "TIME";
             f.FieldFormat = "h:nn:ss";
         },
         "", 45730.25 + 5.0 / 86400, "6:00:05"},
        {"an SDate record with a picture",
         [](cTextField& f) {
             // The record keeps the day and the seconds since midnight apart: 13 * 3600 + 7 * 60 =
             // 47220 seconds is 13:07.
             f.FieldType = "sdate";
             f.FieldFormat = "yyyy-mm-dd hh:nn";
         },
         "", SDate{45730, 3600.0f * 13 + 60 * 7}, "2025-03-14 13:07"},
        {"an SDate record without a picture is empty",
         [](cTextField& f) {
             f.FieldType = "sdate";
             f.Start = 1;
         },
         "abc", SDate{45730, 60.0f}, "abc"},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.Name);
        cTextField field;
        c.Configure(field);
        // SetField changes the string in place, so it gets a copy of the row's constant text.
        std::string destination = c.Destination;
        // True means the value was accepted, not that the text changed; some rows expect the
        // destination back as it was.
        EXPECT_TRUE(field.SetField(destination, c.Value));
        EXPECT_EQ(destination, c.Expected);
    }
}

TEST(cTextFieldSetField, RefusesHtmlTargetsAndSDateFieldsWithoutARecord) {
    cTextField html;
    // A cell number is enough to refuse the write, whatever the value is.
    html.HTMLCellNumber = 1;
    std::string destination = "unchanged";
    EXPECT_FALSE(html.SetField(destination, std::string("x")));
    EXPECT_EQ(destination, "unchanged");

    cTextField sdate;
    sdate.FieldType = "SDate";
    sdate.FieldFormat = "yyyy";
    // An SDate field accepts only the record itself. A date as text or as a day number is refused,
    // and the destination stays untouched.
    EXPECT_FALSE(sdate.SetField(destination, std::string("2025-03-14T10:00:00")));
    EXPECT_FALSE(sdate.SetField(destination, 45730.0));
    EXPECT_EQ(destination, "unchanged");
}

// ---- The prefix and suffix pair ----

TEST_F(cTextFieldConfigTest, ModifierWrapsAndRecognisesAValue) {
    WriteFile("profile.sp4", "[Mod]\r\nName.Prefix={5B}\r\nName.Suffix=END\r\nEmpty.Prefix=\r\n");
    cTextFieldModifier modifier;
    EXPECT_FALSE(modifier.ReadFromConfigFile(File(), "", "Name"));
    EXPECT_EQ(modifier.RawPrefix(), "");
    EXPECT_TRUE(modifier.ReadFromConfigFile(File(), "Mod", "Name"));
    EXPECT_EQ(modifier.RawPrefix(), "{5B}");
    EXPECT_EQ(modifier.Prefix(), "[");
    EXPECT_EQ(modifier.Suffix(), "END");
    EXPECT_EQ(modifier.ProcessField("x"), "[xEND");

    // Both ends must be there, compared without regard to case. "[END" matches because the value
    // between them may be empty, while "[EN" lacks the full suffix.
    const std::vector<std::pair<std::string, bool>> matches = {
        {"[valueEND", true}, {"[valueend", true}, {"[END", true}, {"valueEND", false},
        {"[value", false},   {"[EN", false},      {"", false},
    };
    for (const auto& [value, expected] : matches) {
        SCOPED_TRACE(value);
        EXPECT_EQ(modifier.MatchesField(value), expected);
    }
    // An empty key keeps the text read before.
    modifier.ReadFromConfigFile(File(), "Mod", "Empty");
    EXPECT_EQ(modifier.Prefix(), "[");

    // With neither prefix nor suffix set there is nothing to miss, so every text matches, even an
    // empty one.
    cTextFieldModifier open;
    EXPECT_TRUE(open.MatchesField(""));
    EXPECT_TRUE(open.MatchesField("anything"));

    // Writing an empty suffix must remove the key already in the file, or the old "END" would
    // return at the next read. The prefix is saved in its raw form, {5B}, not as the decoded
    // bracket.
    modifier.SetRawSuffix("");
    modifier.WriteToConfigFile(File(), "Mod", "Name");
    const std::string text = ReadFile("profile.sp4");
    EXPECT_NE(text.find("Name.Prefix={5B}"), std::string::npos);
    EXPECT_EQ(text.find("Name.Suffix"), std::string::npos);
}
