// The files of a general settings apply, read beside the playout thread.
#include "mainwindow/SettingsApplyRead.h"

#include "foundation/FoundationGlobals.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"

#include <utility>

// Gathers what a settings apply will read, reads it in one pass and hands the results out by move.
// Ask only builds the list; Run does the reading into m_splits and m_files. TakeDocuments must
// come before TakeSplit, because a split taken out carries its settings document away with it.
SettingsApplyRead::Request SettingsApplyRead::Ask(int16_t numberSplits, int16_t splitsNow, int32_t day) {
    Request request;
    for (int16_t n = 1; n <= numberSplits; ++n) {
        request.Splits.push_back(SplitSettingsRead::Ask(n, day));
        // With numberSplits 4 and splitsNow 2, only the files of splits 3 and 4 are added.
        if (n > splitsNow) {
            request.Files.push_back(IniRegistryHelper::AskRead(FileHelper::JoinPath(
                ToolDataFolder, "SplitCartGroups" + GeneralHelper::LongToText(n) + ".ini")));
        }
    }
    using IniRegistryHelper::Hive;
    for (const std::string& file : {IniRegistryHelper::HiveFilePath(Hive::LocalMachine),
                                    IniRegistryHelper::HiveFilePath(Hive::CurrentUser),
                                    FileHelper::JoinPath(ToolDataFolder, "CartGroups.ini"),
                                    FileHelper::JoinPath(ToolDataFolder, "Settings.ini")}) {
        request.Files.push_back(IniRegistryHelper::AskRead(file));
    }
    return request;
}

SettingsApplyRead SettingsApplyRead::Run(Request request) {
    SettingsApplyRead read;
    for (SplitSettingsRead::Request& split : request.Splits) {
        read.m_splits.push_back(SplitSettingsRead::Run(std::move(split)));
    }
    for (IniRegistryHelper::IniRead& file : request.Files) {
        // Fills the entry in place, so it must come before the move into m_files.
        IniRegistryHelper::ReadBeside(file);
        read.m_files.push_back(std::move(file));
    }
    return read;
}

std::optional<SplitSettingsRead> SettingsApplyRead::TakeSplit(int16_t splitNumber) {
    for (SplitSettingsRead& split : m_splits) {
        if (split.SplitNumber == splitNumber) {
            std::optional<SplitSettingsRead> taken = std::move(split);
            // Ask numbers splits from 1, so 0 marks this entry as taken and a second call for the
            // same split finds nothing.
            split.SplitNumber = 0;
            // Keeps DaysRead from counting a day log that has left this object.
            split.Day.reset();
            return taken;
        }
    }
    return std::nullopt;
}

std::vector<IniRegistryHelper::IniRead> SettingsApplyRead::TakeDocuments() {
    std::vector<IniRegistryHelper::IniRead> documents = std::move(m_files);
    m_files.clear();
    for (SplitSettingsRead& split : m_splits) {
        if (!split.Settings.File.empty()) {
            documents.push_back(std::move(split.Settings));
            // Only the settings leave: the number and day log stay for TakeSplit, and the blank
            // document is skipped by a later call.
            split.Settings = IniRegistryHelper::IniRead();
        }
    }
    return documents;
}

int32_t SettingsApplyRead::DaysRead() const {
    int32_t count = 0;
    for (const SplitSettingsRead& split : m_splits) {
        count += split.Day && split.Day->Read ? 1 : 0;
    }
    return count;
}
