#pragma once
// A settings record: an authored asset (`"type": "PlayerSettings"`) loaded once and shared.
#include <string>

#include "engine/content/fields.h"

namespace engine {

class Record {
public:
    virtual ~Record() = default;
    virtual void Reflect(Fields& fields) {}
    const std::string& AssetPath() const { return assetPath_; }
    const std::string& TypeName() const;

private:
    friend struct RecordAccess;
    std::string assetPath_;
};

struct RecordAccess {
    static void SetPath(Record& r, std::string p) { r.assetPath_ = std::move(p); }
};

}  // namespace engine
