/*
 * Turns a list of names into catalogue segments and holds the result for the whole program. Set
 * loads the catalogue, flattens it with Everything, looks names up with Resolve and stores the
 * outcome in the one record Current returns. Segments and Catalogue read that record, and Clear
 * empties it.
 */
#include "game/level/chosen_track.h"

#include <filesystem>
#include <optional>

#include "engine/content/assets.h"
#include "game/level/segment_level.h"

namespace game {

namespace {

struct Chosen {
    std::shared_ptr<LevelSegmentsConfig> catalogue;
    // An empty optional means no track was chosen, while an empty list inside it is a choice of no
    // segments, as Set makes from no names.
    std::optional<SegmentList> segments;
};

Chosen& Current() {
    static Chosen chosen;
    return chosen;
}

std::string FileName(const SegmentTemplate& t) { return std::filesystem::path(t->Path()).stem().string(); }

// Every segment the catalogue can lay, starts and connector included, in catalogue order.
SegmentList Everything(LevelSegmentsConfig& c) {
    SegmentList all;
    for (const StartSegmentInfo& s : c.StartSegment())
        if (s.SegmentLevelStart) all.push_back(s.SegmentLevelStart);
    for (const SegmentTemplate& t : c.SegmentsFull())
        if (t) all.push_back(t);
    if (c.FinishConnect()) all.push_back(c.FinishConnect());
    return all;
}

SegmentTemplate Resolve(const SegmentList& all, const std::string& name) {
    // File names are tried over the whole list before kinds, so a file that shares its name with a
    // kind wins even when it stands later.
    for (const SegmentTemplate& t : all)
        if (FileName(t) == name) return t;
    for (const SegmentTemplate& t : all)
        if (const SegmentInfo* info = SegmentLevel::Of(t); info && engine::EnumName(info->_segmentType) == name) return t;
    return nullptr;
}

}  // namespace

bool ChosenTrack::Set(const std::vector<std::string>& names, std::string* error, const std::string& cataloguePath) {
    std::string loadError;
    auto record = std::dynamic_pointer_cast<LevelSegmentsConfig>(engine::Assets::LoadRecord(cataloguePath, &loadError));
    if (!record) {
        if (error) *error = loadError.empty() ? cataloguePath + " is not a segment catalogue" : loadError;
        return false;
    }
    const SegmentList all = Everything(*record);
    SegmentList segments;
    for (const std::string& name : names) {
        SegmentTemplate t = Resolve(all, name);
        if (!t) {
            if (error) {
                std::string known;
                for (const SegmentTemplate& s : all) known += (known.empty() ? "" : ", ") + FileName(s);
                *error = "unknown segment \"" + name + "\" (the catalogue has: " + known + ")";
            }
            return false;
        }
        segments.push_back(std::move(t));
    }
    // The shared record changes only once all names are resolved, so a failed call keeps the
    // earlier choice.
    Current().catalogue = std::move(record);
    Current().segments = std::move(segments);
    return true;
}

void ChosenTrack::Clear() { Current() = {}; }

// The pointer leads into the shared record and must not be used after Clear.
const SegmentList* ChosenTrack::Segments() { return Current().segments ? &*Current().segments : nullptr; }

const std::shared_ptr<LevelSegmentsConfig>& ChosenTrack::Catalogue() { return Current().catalogue; }

}  // namespace game
