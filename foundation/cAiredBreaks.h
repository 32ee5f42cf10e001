// What this station's splits aired of their breaks, by the break each play belonged to: a note
// of its own that each split's log player adds to as it plays (the break's day and time when
// its play begins, and the place of each item that played to its end), so that a program
// started again knows exactly which breaks aired and which were cut, whenever they started and
// whatever carts they share with their neighbours. One file a day of the breaks' log, read once
// and kept up to date in memory as the splits play. A file that cannot be read whole is named
// once and set aside under a name that says so, and the day's note goes on in a new file that
// holds all this run knows (the damaged file keeps the day's name until the new one is renamed
// over it, so that a stop in between leaves the day a note a start reads; a FIFO or a device
// under the name is no note, and is set aside without being opened); so does a file replaced,
// removed or changed under its name while the program writes it, so that no note goes where no
// start will read it. Every write of the note is made beside the playout thread by the note's
// writer (BackgroundWriter), in the order the notes were made: a note never waits for the disk,
// and one the disk does not take now is held and written, before any later one, once it does.
#pragma once

#include "foundation/BreakReferences.h"
#include "platform/SDate.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct stat;

class cAiredBreaks {
public:
    // The first line of every file of the note. A file that does not begin with it was damaged
    // (or is another's): the lines of it that are exactly notes still count.
    static constexpr const char* FileHeader = "#Lumora Network aired breaks 1";
    // What the name of a day's file that could not be read whole becomes when it is set aside
    // ("2026-12-14.damaged.txt", then "2026-12-14.damaged-2.txt", ...): kept for the engineer,
    // never written over.
    static constexpr const char* SetAsideMark = ".damaged";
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
    // Who gave the command, as the application log names them ("the network master", ...).
    static std::string ByText(By by);

    // folder holds the files ("yyyy-mm-dd.txt", the day of the breaks' log); with an empty
    // folder nothing is kept on disk, and only what this run aired is known.
    explicit cAiredBreaks(std::string folder = "");
    // Waits for the notes not yet written, at most the bound a stop waits with
    // (BackgroundWriter::StopBoundMs): those a disk that does not answer has still not taken then
    // are named, and lost.
    ~cAiredBreaks();
    cAiredBreaks(const cAiredBreaks&) = delete;
    cAiredBreaks& operator=(const cAiredBreaks&) = delete;

    const std::string& Folder() const { return m_folder; }
    // Another folder: what was read of the old one is forgotten (lines held for a file of the
    // old one are still written there, where they belong).
    void SetFolder(const std::string& folder);
    // The file of a day of breaks; "" without a folder.
    std::string FileForDay(int32_t day) const;

    // ---- What the splits note as they play ----
    // Each split's part of a break is noted on its own: what one split aired, or had left out or
    // named, says nothing of another split's part at that time.
    // The split's play of the break began (its first item started); references are what the
    // split's part of the break is apart from its time (NoteReferences). Every item of the part
    // that has a reference of its own is, from then on, an item that aired on that split that day
    // (KeyAired), wherever the scheduler puts it next.
    void NoteBegan(int16_t split, const SDate& breakDate, const BreakReferences::Set& references = {});
    // The item at place (from 1, among the items of the break the split's log player can play,
    // whether or not this play gave it all of them) played to its end; key is the item's own
    // reference (BreakReferences::HashOf), 0 when it has none.
    void NotePlayed(int16_t split, const SDate& breakDate, int32_t place, uint64_t key = 0);
    // The split's parts of the breaks were named as not aired whole (or as skipped), by a start-up
    // or by the automation as it dropped them: no later start names them again.
    void NoteNamed(int16_t split, const std::vector<SDate>& breakDates);
    void NoteNamed(int16_t split, const SDate& breakDate) { NoteNamed(split, std::vector<SDate>{breakDate}); }
    // A command of by left the split's part of the break out: it stopped it on air, or moved the
    // station past it after its time had come and before it began. A play of the part that
    // begins later makes it a part like any other again, as it also makes a named one.
    void NoteLeftOut(int16_t split, const SDate& breakDate, By by);
    // A command cued the split's part of the break back before its time, after a play of it that
    // began early: that play no longer counts (its items are not items that aired), nor does
    // anything noted of the part before; it airs at its time.
    void NoteCuedBack(int16_t split, const SDate& breakDate);
    // What the split's part of the break is apart from its time: the scheduler references that
    // name it alone in its log. Kept with the break's other lines, so that where the scheduler
    // moves a break that aired or was left out, this run and a later start still know it there.
    // Nothing is written when the part has none, or the same were kept already.
    void NoteReferences(int16_t split, const SDate& breakDate, const BreakReferences::Set& references);

    // ---- What was aired, from the note of the break's day (read the first time it is asked) ----
    // Some split began the break.
    bool Began(const SDate& breakDate);
    // The split began its part of the break.
    bool Began(int16_t split, const SDate& breakDate);
    // The places of the split's items of the break that played to their end, in order.
    std::vector<int32_t> Played(int16_t split, const SDate& breakDate);
    // The split's part of the break was named before.
    bool Named(int16_t split, const SDate& breakDate);
    // Who left the split's part of the break out (None: nobody did, or it began again since).
    By LeftOutBy(int16_t split, const SDate& breakDate);
    // The item with that reference (BreakReferences::HashOf) aired on the split that day: a play of
    // a part that held it began there (and was not cued back), whatever the part's time is now.
    bool KeyAired(int16_t split, int32_t day, uint64_t key);
    // The item with that reference played to its end on the split that day.
    bool KeyPlayed(int16_t split, int32_t day, uint64_t key);
    // The scheduler moved the split's part of the break from one time to another: what is known of
    // it (its play begun, the places that played, what it is, named, left out by whom) is noted at
    // its new time too, so that the new time is that part whatever comes to stand at the old one,
    // in this run and after a start. Nothing when the new time has notes of the split's own already.
    void NoteMoved(int16_t split, const SDate& from, const SDate& to);
    // The split's part of the break at that time is another break from now on (the scheduler moved
    // the one noted there away, NoteMoved, and put another at its time): what was noted of the part
    // is forgotten, and so is whether it was named or left out; its items that aired stay so.
    void NoteOtherBreak(int16_t split, const SDate& breakDate);
    // The references kept of the split's part of the break (none when none were kept).
    BreakReferences::Set References(int16_t split, const SDate& breakDate);
    // The times of the day's breaks whose kept references of the split's part include every one
    // of references (none for no references), in no order.
    std::vector<float> TimesKeeping(int16_t split, int32_t day, const BreakReferences::Set& references);
    // Whether the day has a note: its file was there when read, or a split noted a play of it.
    bool DayKept(int32_t day);
    // What went wrong reading the day's file ("" when it was read whole or is missing). Such a
    // file is named in the application log and to the operator when read; what could be read
    // of it counts, and it is set aside for a new file that holds the whole note.
    std::string DayProblem(int32_t day);

    // What is known of one split's part of a break.
    struct SplitPart {
        bool Began = false;
        // The places that played to their end, in order.
        std::vector<int32_t> Played;
        // What the part is apart from its time (NoteReferences).
        BreakReferences::Set References;
        // The references of the items its plays began with, and of those that played to their
        // end: items that aired on the split. Kept when another break takes the part's time.
        BreakReferences::Set BeganKeys;
        BreakReferences::Set PlayedKeys;
        bool Named = false;
        By LeftOutBy = By::None;
    };
    struct Break {
        std::array<SplitPart, MostSplits + 1> Splits;
        bool AnyBegan = false;
        bool AnyNamed() const;
        // Who left some split's part out (the first split's that was), None where none was.
        By AnyLeftOutBy() const;
    };
    // One line of the note, as it is read and written (cAiredBreaks.cpp).
    struct NoteLine;

    // All of it at once, for a caller that asks much of many breaks; null when nothing is known
    // of the break. Valid until the next note or question.
    const Break* NoteOf(const SDate& breakDate) { return Find(breakDate); }

    // Tests: the days read or noted are forgotten, so the next question reads the files again.
    // The notes not yet written are written first, as a program stopped and started again has them.
    void ForgetForTests();

private:
    // What the note's writer knows of the files it writes (cAiredBreaks.cpp).
    struct Disk;
    // A file as this run last read or wrote it: one that is not so any more was replaced,
    // removed or changed by someone else.
    struct FileSeen {
        bool Exists = false;
        uint64_t Device = 0;
        uint64_t Inode = 0;
        int64_t Size = 0;
        bool operator==(const FileSeen&) const = default;
    };
    struct Day {
        bool Kept = false;
        std::string Problem;
        // Keyed by the bits of the break's time: the note names the very single the log gives.
        std::unordered_map<uint32_t, Break> Breaks;
        // Where each reference kept names a break: (split, reference) to the breaks' time keys.
        std::unordered_multimap<uint64_t, uint32_t> Naming;
        // How many of the split's parts hold each reference among their BeganKeys, and among their
        // PlayedKeys: (split, reference) to the count.
        std::unordered_map<uint64_t, uint32_t> AiredCount;
        std::unordered_map<uint64_t, uint32_t> PlayedCount;
        // The first note (by its number) that is in memory since the day was read: one made
        // before it (held for the writer while the day was read again) is not.
        uint64_t FirstNote = 0;
    };
    // What the note's writer is given to write the day's note whole (see Disk::WriteWhole).
    struct WholeWrite;

    Day& DayOf(int32_t day);
    // What the line says, taken into the day's break at key: the one place the meaning of each
    // kind of line is kept, for the notes made and for the files read.
    static void Apply(Day& day, uint32_t key, Break& entry, const NoteLine& line);
    // The lines taken into memory and queued for the day's file, in one write.
    void Note(int32_t day, const std::vector<NoteLine>& lines);
    // Keeps the references of the split's part in the break and in the day's index.
    static void KeepReferences(Day& day, uint32_t key, Break& entry, int16_t split,
                               BreakReferences::Set references);
    Break* Find(const SDate& breakDate);
    Break& Entry(const SDate& breakDate);
    // Reads the notes of the file into the day (what is known already stays): what went wrong
    // ("" when it was read whole or is missing), and the file as read in seen.
    std::string ReadFile(const std::string& path, Day& into, FileSeen& seen) const;
    // The bytes of the file (what could be read of it), and the file as read in seen: what went
    // wrong ("" when it was read whole or is missing). A FIFO or a device is not opened.
    static std::string ReadText(const std::string& path, std::string& text, FileSeen& seen);
    // Takes the notes of the text into the day, adding to problem what is wrong with it.
    void ReadNotes(const std::string& text, Day& into, std::string& problem) const;
    void ReportProblem(int32_t day, const std::string& path, const std::string& problem,
                       const std::string& outcome) const;
    // Queues the lines (each without its line end) for the day's file; a line held keeps the
    // file it was meant for.
    void Append(int32_t day, const std::vector<std::string>& lines);
    // Reads the day's file at path into the day, the first time the day is asked about: one
    // that cannot be read whole is named (once the writer has tried its new file) and set aside,
    // and the whole note is written in its place.
    void TakeInFile(int32_t day, Day& known, const std::string& path);
    // The writer found the day's file replaced, removed or changed under its name: what it holds
    // counts (bytes, as read), and the whole note is written in its place.
    void TakeInChanged(int32_t day, const std::string& path, const std::string& bytes, std::string problem,
                       const FileSeen& read);
    // Has the writer set aside the file that could not be read whole (setAside) and write the
    // whole note of the day in its place, through a temporary file; problem (what was wrong
    // with the file, "" when it was only replaced) is named with what came of the first try.
    void WriteWholeLater(int32_t day, const Day& known, const std::string& path, bool setAside,
                         const std::string& problem, bool existed);
    // The whole note of the day as a new file holds it.
    static std::string WholeText(const Day& known);
    // Queues a write for the note's writer (text: what it puts in the file, for the reports);
    // False (the text written whole to standard error) past the bound of what the writer holds.
    bool QueueWrite(const std::string& path, const std::string& text, std::function<bool(Disk&)> write);
    static FileSeen Look(const std::string& path);
    // The file as a stat of it gives it.
    static FileSeen SeenOf(const struct stat& info);

    std::string m_folder;
    std::map<int32_t, Day> m_days;
    // The number of the next note, counted over the run.
    uint64_t m_nextNote = 1;
    std::shared_ptr<Disk> m_disk;
    // Gone with this object: what the writer hands back after it finds nothing to take it.
    std::shared_ptr<bool> m_alive;
};
