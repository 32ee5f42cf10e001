// What this station's splits aired of their breaks, by the break each play belonged to: a note
// of its own that each split's log player adds to as it plays (the break's day and time when
// its play begins, and the place of each item that played to its end), so that a program
// started again knows exactly which breaks aired and which were cut, whenever they started and
// whatever carts they share with their neighbours. One file a day of the breaks' log, read once
// and kept up to date in memory as the splits play.
#pragma once

#include "foundation/cHeldRecords.h"
#include "platform/SDate.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class cAiredBreaks {
public:
    // The first line of every file of the note; a file that does not begin with it is none of
    // ours and is not read.
    static constexpr const char* FileHeader = "#Lumora Network aired breaks 1";
    // A file larger than this is not read past it: a full day of twelve splits playing items of
    // a second back to back stays well below it, and reading more would hold the playout.
    static constexpr std::size_t MostBytesRead = 32u * 1024u * 1024u;
    // The cause of the operator's notice of a file that could not be read whole.
    static constexpr const char* NoticeCause = "aired breaks note";
    static constexpr int16_t MostSplits = 12;

    // Who gave a command that left a break out, stopping it on air or moving the station past it
    // before it began: a break left out on purpose is no break the station missed.
    enum class By : uint8_t {
        None,
        Operator,
        Master,
        Slave,
        StationPlayout,
        SerialMaster,
        RemoteControl,
        InputLine
    };
    // The word of the note's line for who left a break out ("" for None), and back.
    static const char* ByWord(By by);
    static bool ByFromWord(std::string_view word, By& by);

    // folder holds the files ("yyyy-mm-dd.txt", the day of the breaks' log); with an empty
    // folder nothing is kept on disk, and only what this run aired is known.
    explicit cAiredBreaks(std::string folder = "");
    cAiredBreaks(const cAiredBreaks&) = delete;
    cAiredBreaks& operator=(const cAiredBreaks&) = delete;

    const std::string& Folder() const { return m_folder; }
    // Another folder: what was read of the old one is forgotten (its held lines are still
    // written there).
    void SetFolder(const std::string& folder);
    // The file of a day of breaks; "" without a folder.
    std::string FileForDay(int32_t day) const;

    // ---- What the splits note as they play ----
    // The split's play of the break began (its first item started).
    void NoteBegan(int16_t split, const SDate& breakDate);
    // The item at place (from 1, among the items the split's log player plays of the break)
    // played to its end.
    void NotePlayed(int16_t split, const SDate& breakDate, int32_t place);
    // The breaks were named as not aired whole (or as skipped), by a start-up or by the
    // automation as it dropped them: no later start names them again.
    void NoteNamed(const std::vector<SDate>& breakDates);
    void NoteNamed(const SDate& breakDate) { NoteNamed(std::vector<SDate>{breakDate}); }
    // A command of by left the break out: it stopped the break on air, or moved the station past
    // it after its time had come and before it began. A play of the break that begins later
    // makes it a break like any other again, as it also makes a named one.
    void NoteLeftOut(const SDate& breakDate, By by);

    // ---- What was aired, from the note of the break's day (read the first time it is asked) ----
    // Some split began the break.
    bool Began(const SDate& breakDate);
    // The split began the break.
    bool Began(int16_t split, const SDate& breakDate);
    // The places of the split's items of the break that played to their end, in order.
    std::vector<int32_t> Played(int16_t split, const SDate& breakDate);
    // The break was named before.
    bool Named(const SDate& breakDate);
    // Who left the break out (None: nobody did, or it began again since).
    By LeftOutBy(const SDate& breakDate);
    // Whether the day has a note: its file was there when read, or a split noted a play of it.
    bool DayKept(int32_t day);
    // What went wrong reading the day's file ("" when it was read whole or is missing). Such a
    // file is named in the application log and to the operator when first read; what could be
    // read of it counts.
    std::string DayProblem(int32_t day);

    // What is known of one break, by split (index 1..MostSplits).
    struct SplitPart {
        bool Began = false;
        // The places that played to their end, in order.
        std::vector<int32_t> Played;
    };
    struct Break {
        std::array<SplitPart, MostSplits + 1> Splits;
        bool AnyBegan = false;
        bool Named = false;
        By LeftOutBy = By::None;
    };
    // All of it at once, for a caller that asks much of many breaks; null when nothing is known
    // of the break. Valid until the next note or question.
    const Break* NoteOf(const SDate& breakDate) { return Find(breakDate); }

    // Tests: the days read or noted are forgotten, so the next question reads the files again.
    void ForgetForTests() { m_days.clear(); }

private:
    struct Day {
        bool Kept = false;
        std::string Problem;
        // Keyed by the bits of the break's time: the note names the very single the log gives.
        std::unordered_map<uint32_t, Break> Breaks;
    };

    // The note's line of a break left out (without its line end): "L", its time, who left it out.
    static std::string LeftOutLine(float seconds, By by);

    Day& DayOf(int32_t day);
    Break* Find(const SDate& breakDate);
    Break& Entry(const SDate& breakDate);
    void ReadDay(int32_t day, Day& into) const;
    void ReportProblem(int32_t day, const Day& read) const;
    // Writes the lines (each without its line end) into the day's file, or holds them until
    // the file takes lines again.
    void Append(int32_t day, const std::vector<std::string>& lines);
    // Appends the lines to the day's file, its header first when the file is new: all of them
    // or none. False (errno set) when the file did not take them.
    bool AppendNow(int32_t day, const std::string& text);

    // The file written last, kept open: a note costs one write, which a break's start on twelve
    // splits makes twelve times.
    struct OpenFile {
        OpenFile() = default;
        OpenFile(const OpenFile&) = delete;
        OpenFile& operator=(const OpenFile&) = delete;
        ~OpenFile() { Close(); }
        void Close();
        int Fd = -1;
        std::string Path;
        // The file ends inside a line.
        bool LineOwed = false;
    };

    std::string m_folder;
    std::map<int32_t, Day> m_days;
    // Before m_held, which writes what it still holds when it goes.
    OpenFile m_open;
    cHeldRecords m_held;
};
