// A support-file generator that notes every call in order and answers from queues the test
// fills; a test can also have it raise events in the middle of Create and Upload.
#pragma once

#include "auxiliary/ISupportFileGenerator.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

// Each noted call is one string, the call's word followed by its arguments, so a test can compare
// order and arguments together. SetEvents is the one override that leaves no entry.
class RecordingGenerator : public ISupportFileGenerator {
public:
    std::vector<std::string> Calls;
    std::deque<int32_t> CreateResults; // default 0
    std::deque<int32_t> UploadResults; // default 0
    std::deque<bool> DetailsAnswers;   // default cancelled
    std::function<void(ISupportFileGeneratorEvents&)> DuringCreate;
    std::function<void(ISupportFileGeneratorEvents&)> DuringUpload;
    // The pointer is not owned. While it is null, the DuringCreate and DuringUpload hooks are
    // skipped even if they are set.
    ISupportFileGeneratorEvents* Events = nullptr;

    void SetEvents(ISupportFileGeneratorEvents* events) override { Events = events; }
    void SetLineBreak(const std::string& text) override { Calls.push_back("LineBreak " + Visible(text)); }
    void SetCfgFileSection(const std::string& text) override { Calls.push_back("cfgfilesection " + text); }
    void Initialise() override { Calls.push_back("Initialise"); }
    void Begin() override { Calls.push_back("Begin"); }
    void SetSupportTag(const std::string& text) override { Calls.push_back("SupportTag " + text); }
    void SetTitle(const std::string& text) override { Calls.push_back("Title " + text); }
    void SetReason(const std::string& text) override { Calls.push_back("Reason " + text); }
    void AddRegistryKey(IniRegistryHelper::Hive hive, const std::string& key) override {
        // A hive other than LocalMachine is noted as HKCU.
        Calls.push_back(std::string("AddRegistryKey ") +
                        (hive == IniRegistryHelper::Hive::LocalMachine ? "HKLM " : "HKCU ") + key);
    }
    void AddFile(const std::string& file) override { Calls.push_back("AddFile " + file); }
    int32_t Create(bool flag) override {
        Calls.push_back(std::string("Create ") + (flag ? "True" : "False"));
        // The hook runs after the call is noted and before the result is taken. Calls it brings
        // about therefore stand after "Create" in the list, and it can still queue the result for
        // this very call.
        if (DuringCreate && Events != nullptr) {
            DuringCreate(*Events);
        }
        return Take(CreateResults, 0);
    }
    bool EditPersonalDetails(bool, uint32_t) override {
        // The two arguments are not noted, so a test cannot check them here.
        Calls.push_back("EditPersonalDetails");
        if (DetailsAnswers.empty()) {
            return false;
        }
        const bool answer = DetailsAnswers.front();
        DetailsAnswers.pop_front();
        return answer;
    }
    std::string SupportFileName() override {
        Calls.push_back("SupportFileName");
        return "made.zip";
    }
    int32_t Upload(const std::string& file, const std::string& station) override {
        Calls.push_back("Upload " + file + " " + station);
        if (DuringUpload && Events != nullptr) {
            DuringUpload(*Events);
        }
        return Take(UploadResults, 0);
    }
    void Save() override { Calls.push_back("Save"); }
    void Finish() override { Calls.push_back("Finish"); }

    // The calls from the first one starting with the prefix on.
    std::vector<std::string> From(const std::string& prefix) const {
        // The match is on the start of an entry. With "Begin", "Create True" and "Save" noted,
        // From("Create") returns the last two; without a match the result is empty.
        for (size_t i = 0; i < Calls.size(); ++i) {
            if (Calls[i].rfind(prefix, 0) == 0) {
                return {Calls.begin() + static_cast<std::ptrdiff_t>(i), Calls.end()};
            }
        }
        return {};
    }

private:
    // Results are used up oldest first. With 5 and 7 queued, three calls give 5, 7 and then the
    // fallback.
    static int32_t Take(std::deque<int32_t>& queue, int32_t fallback) {
        if (queue.empty()) {
            return fallback;
        }
        const int32_t value = queue.front();
        queue.pop_front();
        return value;
    }
    static std::string Visible(const std::string& text) {
        std::string result;
        for (const char c : text) {
            // Line breaks are spelled out, so CR LF is noted as the four characters \r\n and stays
            // readable in a failed comparison.
            result += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
        }
        return result;
    }
};
