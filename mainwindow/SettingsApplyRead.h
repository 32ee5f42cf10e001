// What applying the general settings reads, read beside the playout thread: every split's
// settings file and day log (SplitSettingsRead), the registry that holds the splits' audio
// profiles, the split groups' files and Settings.ini. The apply takes it in whole between
// breaks: its files are then read from what was read (unless written here since) and each
// split's day log installed without reading it again.
#pragma once

#include "platform/IniRegistryHelper.h"
#include "split/SplitSettingsRead.h"

#include <cstdint>
#include <vector>

class SettingsApplyRead {
public:
    // What the work needs, gathered on the playout thread.
    struct Request {
        std::vector<SplitSettingsRead::Request> Splits;
        std::vector<IniRegistryHelper::IniRead> Files;
    };
    // The request for the splits the settings give (numberSplits) and the day whose logs they
    // open; splits above splitsNow are new, and their split-group files are read too.
    static Request Ask(int16_t numberSplits, int16_t splitsNow, int32_t day);
    // The reading; touches nothing but the files, so it runs on any thread.
    static SettingsApplyRead Run(Request request);

    // Split n's read, taken out; none where it was not read.
    std::optional<SplitSettingsRead> TakeSplit(int16_t splitNumber);
    // Every file's document, the splits' settings files included, taken out for the scope that
    // takes them in.
    std::vector<IniRegistryHelper::IniRead> TakeDocuments();
    // How many of the splits' day logs were read.
    int32_t DaysRead() const;

private:
    std::vector<SplitSettingsRead> m_splits;
    std::vector<IniRegistryHelper::IniRead> m_files;
};
