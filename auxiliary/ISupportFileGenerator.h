// The support-file generator as the support-file window drives it, and the events it raises
// back to the window. The program uses SupportFileGenerator; tests record the calls.
#pragma once

#include "platform/IniRegistryHelper.h"

#include <cstdint>
#include <string>

class ISupportFileGeneratorEvents {
public:
    virtual ~ISupportFileGeneratorEvents() = default;
    virtual void CreateStarted() = 0;
    virtual void CreateProgress(float Value, bool& Cancel) = 0;
    virtual void CreateFinished() = 0;
    virtual void CreateError(int32_t Number, const std::string& Description) = 0;
    virtual void UploadStarted() = 0;
    virtual void UploadProgress(float Value, bool& Cancel) = 0;
    virtual void UploadFinished() = 0;
    virtual void UploadError(int32_t Number, const std::string& Description) = 0;
    virtual void UploadWarning(int32_t Code, bool& Cancel) = 0;
    virtual void SaveFinished(const std::string& Path) = 0;
    virtual void SaveError(const std::string& Path, const std::string& Description) = 0;
};

class ISupportFileGenerator {
public:
    // Create's answers.
    static constexpr int32_t CreateMade = 0;
    static constexpr int32_t CreateNeedsPersonalDetails = 1;
    static constexpr int32_t CreateFailed = 2;
    // The upload warning that asks before a large file is sent.
    static constexpr int32_t WarningLargeFile = static_cast<int32_t>(0x80040001u);

    virtual ~ISupportFileGenerator() = default;
    virtual void SetEvents(ISupportFileGeneratorEvents* Events) = 0;

    virtual void SetLineBreak(const std::string& LineBreak) = 0;
    virtual void SetCfgFileSection(const std::string& Section) = 0;
    virtual void Initialise() = 0;
    virtual void Begin() = 0;
    virtual void SetSupportTag(const std::string& Tag) = 0;
    virtual void SetTitle(const std::string& Title) = 0;
    virtual void SetReason(const std::string& Reason) = 0;
    virtual void AddRegistryKey(IniRegistryHelper::Hive Hive, const std::string& Key) = 0;
    virtual void AddFile(const std::string& FileName) = 0;
    // 0 made, 1 the personal details must be completed first, anything else not made.
    virtual int32_t Create(bool Flag) = 0;
    // The personal-details dialog; True when the user confirmed it.
    virtual bool EditPersonalDetails(bool Flag, uint32_t BackColour) = 0;
    virtual std::string SupportFileName() = 0;
    // The upload result codes of the support-file window's table.
    virtual int32_t Upload(const std::string& FileName, const std::string& StationName) = 0;
    virtual void Save() = 0;
    virtual void Finish() = 0;
};
