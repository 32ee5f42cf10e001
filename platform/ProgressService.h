// Progress windows and status notes shown while logic code works. The program installs a
// Qt backend from a window folder; tests install a recording backend. Without a backend
// (a headless run) nothing is shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ProgressService {

class Backend {
public:
    virtual ~Backend() = default;
    virtual void Begin(const std::string& caption, int64_t maximum) = 0;
    virtual void Step(int64_t value) = 0;
    virtual void End() = 0;
    virtual void StatusNote(const std::string& note) = 0;
};

void SetBackend(Backend* backend);

// Opens the progress window with the caption; Step values run from 0 up to maximum.
void Begin(const std::string& caption, int64_t maximum);
void Step(int64_t value);
void End();
void StatusNote(const std::string& note);

void ResetForTests();

class RecordingBackend : public Backend {
public:
    std::vector<std::string> Captions;
    std::vector<int64_t> Maximums; // one for each caption
    std::vector<int64_t> Steps;
    std::vector<std::string> Notes;
    int32_t Ended = 0;

    void Begin(const std::string& caption, int64_t maximum) override;
    void Step(int64_t value) override;
    void End() override;
    void StatusNote(const std::string& note) override;
};

} // namespace ProgressService
