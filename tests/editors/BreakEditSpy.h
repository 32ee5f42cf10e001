// A spy of the splits the break editor works on: each split's name, loaded day and breaks, a
// small media library, and a journal of every change the editor asks for, in order.
#pragma once

#include "editors/IBreakEditSplits.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

class BreakEditSpy : public IBreakEditSplits {
public:
    struct SpySplit {
        std::string Name;
        int32_t Day = 0;
        // The breaks in time order.
        std::vector<ItemListPtr> Breaks;
        bool SaveResult = true;
        std::string SaveProblem = "its log is playing";
        // Changes with every change of the breaks, as a split's BreaksStamp does; a test that
        // delivers a new log changes it too.
        uint64_t Stamp = 1;
    };
    std::vector<SpySplit> SplitList;
    bool Stretch = true;
    std::map<std::string, HDItemPtr> Media;
    // "AddBreak <split> <carts>", "RemoveBreak <split> <carts>", "Save <split> <time> <carts>",
    // "LOG EDITED"; carts joined by ",", the stretch as "TSTRETCH=<target>".
    std::vector<std::string> Journal;

    static std::string Carts(const ItemListPtr& items) {
        std::string text;
        for (int32_t k = 1; items != nullptr && k <= items->Count(); ++k) {
            const LogItemPtr item = items->Item(k);
            text += (k > 1 ? "," : "") + item->HDReference();
            if (item->HDReference() == "TSTRETCH") {
                text += "=" + std::to_string(static_cast<int>(item->TargetLength()));
            }
        }
        return text;
    }

    int16_t NumberSplits() const override { return static_cast<int16_t>(SplitList.size()); }
    bool TimeStretchLogItems() const override { return Stretch; }
    std::string SplitName(int16_t Split) const override { return At(Split).Name; }
    int32_t LoadedLogDay(int16_t Split) const override { return At(Split).Day; }
    int16_t GetFirstBreakIndexByTime(int16_t Split, float& EarliestTime) const override {
        const SpySplit& split = At(Split);
        for (std::size_t k = 0; k < split.Breaks.size(); ++k) {
            const float time = split.Breaks[k]->Item(1)->BreakTime();
            if (time >= EarliestTime) {
                EarliestTime = time;
                return static_cast<int16_t>(k + 1);
            }
        }
        return 0;
    }
    ItemListPtr GetBreakCopy(int16_t Split, int16_t Index) override {
        auto copy = std::make_shared<ItemList>();
        const ItemListPtr& original = At(Split).Breaks.at(static_cast<std::size_t>(Index - 1));
        for (int32_t k = 1; k <= original->Count(); ++k) {
            auto item = std::make_shared<LogItem>(*original->Item(k));
            copy->Add(item);
        }
        return copy;
    }
    int16_t GetBreakIndexByTime(int16_t Split, float BreakTime) const override {
        const SpySplit& split = At(Split);
        for (std::size_t k = 0; k < split.Breaks.size(); ++k) {
            if (split.Breaks[k]->Item(1)->BreakTime() == BreakTime) {
                return static_cast<int16_t>(k + 1);
            }
        }
        return 0;
    }
    void AddBreak(int16_t Split, const ItemListPtr& LogItems) override {
        Journal.push_back("AddBreak " + std::to_string(Split) + " " + Carts(LogItems));
        At(Split).Breaks.push_back(LogItems);
        ++At(Split).Stamp;
    }
    void RemoveBreak(int16_t Split, const ItemListPtr& LogItems) override {
        Journal.push_back("RemoveBreak " + std::to_string(Split) + " " + Carts(LogItems));
        auto& breaks = At(Split).Breaks;
        breaks.erase(std::remove(breaks.begin(), breaks.end(), LogItems), breaks.end());
        ++At(Split).Stamp;
    }
    bool SaveBreakIntoLog(int16_t Split, float BreakTime, const ItemListPtr& BreakItems) override {
        Journal.push_back("Save " + std::to_string(Split) + " " +
                          std::to_string(static_cast<int>(BreakTime)) + " " + Carts(BreakItems));
        // A split reads its log again after a save.
        if (At(Split).SaveResult) {
            ++At(Split).Stamp;
        }
        if (WhileSaving) {
            WhileSaving(Split);
        }
        return At(Split).SaveResult;
    }
    // Runs inside each save, after its journal line (a box its failure shows, in which a
    // delivery may be taken in).
    std::function<void(int16_t Split)> WhileSaving;
    uint64_t BreaksStamp(int16_t Split) const override { return At(Split).Stamp; }
    BreakReferences::Set GetBreakReferences(int16_t Split, int16_t Index) const override {
        return BreakReferences::Of(*At(Split).Breaks.at(static_cast<std::size_t>(Index - 1)));
    }
    // The split's rule in short: the break at the time sharing a reference (or either without
    // one), else one elsewhere whose references are all among those given, else the time's.
    int16_t FindBreakLike(int16_t Split, float BreakTime,
                          const BreakReferences::Set& References) const override {
        const SpySplit& split = At(Split);
        int16_t atTime = 0;
        for (std::size_t k = 0; k < split.Breaks.size(); ++k) {
            const BreakReferences::Set own = BreakReferences::Of(*split.Breaks[k]);
            if (split.Breaks[k]->Item(1)->BreakTime() != BreakTime) {
                continue;
            }
            if (own.empty() || References.empty() || BreakReferences::Share(own, References)) {
                return static_cast<int16_t>(k + 1);
            }
            atTime = static_cast<int16_t>(k + 1);
        }
        for (std::size_t k = 0; k < split.Breaks.size(); ++k) {
            if (split.Breaks[k]->Item(1)->BreakTime() != BreakTime &&
                BreakReferences::AllAmong(BreakReferences::Of(*split.Breaks[k]), References)) {
                return static_cast<int16_t>(k + 1);
            }
        }
        return atTime;
    }
    float GetBreakTime(int16_t Split, int16_t Index) const override {
        const SpySplit& split = At(Split);
        return Index >= 1 && static_cast<std::size_t>(Index) <= split.Breaks.size()
                   ? split.Breaks[static_cast<std::size_t>(Index - 1)]->Item(1)->BreakTime()
                   : -1.0f;
    }
    std::string SaveProblem(int16_t Split) const override { return At(Split).SaveProblem; }
    void NotifyMasterBreaksChanged() override { Journal.push_back("LOG EDITED"); }
    HDItemPtr LookUpCart(const std::string& Reference) const override {
        const auto found = Media.find(Reference);
        return found != Media.end() ? found->second : nullptr;
    }

    // ---- Building the fixture ----
    SpySplit& Add(const std::string& name, int32_t day) {
        SplitList.push_back({name, day, {}, true, "its log is playing", 1});
        return SplitList.back();
    }
    // The scheduler's new log of the split taken in: its breaks in time order.
    void Deliver(int16_t Split, const std::vector<ItemListPtr>& breaks) {
        At(Split).Breaks = breaks;
        ++At(Split).Stamp;
    }
    static LogItemPtr Item(float time, const std::string& cart, const std::string& title, float length,
                           float target = 0, const std::string& schedulerReference = "") {
        auto item = std::make_shared<LogItem>();
        item->SetSchedulerReference(schedulerReference);
        item->SetBreakTime(time);
        item->SetHDReference(cart);
        item->SetTitle(title);
        item->SetAudioLength(length);
        item->SetLogLength(length);
        item->SetTargetLength(target);
        return item;
    }
    static ItemListPtr Break(const std::vector<LogItemPtr>& items) {
        auto list = std::make_shared<ItemList>();
        for (const LogItemPtr& item : items) {
            list->Add(item);
        }
        return list;
    }
    void AddMedia(const std::string& reference, const std::string& title, double seconds) {
        auto media = std::make_shared<HDItem>();
        media->SetReference(reference);
        media->SetTitle(title);
        media->SetFileLength(seconds);
        Media[reference] = media;
    }

private:
    SpySplit& At(int16_t Split) { return SplitList.at(static_cast<std::size_t>(Split - 1)); }
    const SpySplit& At(int16_t Split) const { return SplitList.at(static_cast<std::size_t>(Split - 1)); }
};
